/*
 * Binds the core engine classes to Lua (reference counting, logging, streams and the file system),
 * along with the input event classes and gamepads. Most members map directly onto engine methods.
 * The members that take sizes or return several values are instead written against the Lua stack:
 * they check numbers through checkedSize and raise ArgumentError, which the results helpers turn
 * into the script's error. Stream reads are capped at the text-file maximum per call. readAll and
 * readFile use either that cap or a size the script passes. File-size caps, swipe directions and
 * gamepad limits are placed as plain fields of each class's table.
 */
#include "bindings/BindingHelpers.h"
#include "bindings/Bindings.h"
#include "bindings/CoreResults.h"
#include "core/FileSystem.h"
#include "core/Gesture.h"
#include "core/Keyboard.h"
#include "core/Mouse.h"
#include "core/Properties.h"
#include "core/Stream.h"
#include "core/Touch.h"
#include "foundation/Logger.h"
#include "foundation/Ref.h"
#include "math/Vector2.h"
#include "script/ScriptBinding.h"
#include "ui/Gamepad.h"

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace tessera
{
namespace
{

// The most a script reads from a stream in one call: the engine's cap on text files.
constexpr size_t MAX_SCRIPT_READ = FileSystem::MAX_TEXT_FILE_SIZE;

// A size argument: a whole number from 0 to the cap, else the script's error naming it.
size_t checkedSize(lua_Number value, size_t cap, const char* what)
{
    // !(value >= 0) also catches NaN, which fails every comparison. Infinity fails the cap test.
    // The round trip through long long catches fractions: 2.5 becomes 2, which no longer equals
    // 2.5.
    if (!(value >= 0) || value > static_cast<lua_Number>(cap) ||
        value != static_cast<lua_Number>(static_cast<long long>(value)))
    {
        char message[160];
        // %.17g prints enough digits to show a near-whole value such as 2.0000000000000004 as it
        // was passed.
        std::snprintf(message, sizeof(message), "%s must be a whole number from 0 to %zu, not %.17g.", what, cap,
                      value);
        throw binding::ArgumentError{message};
    }
    return static_cast<size_t>(value);
}

/**
 * The whole file and its length, as results. For C++ callers a file that cannot be read whole is
 * fatal; a script's path is the script's mistake, so it gets the same message as its error. A
 * table passed for the length gets it as its first element, as a C caller's output would.
 */
int readAllResults(lua_State* L)
{
    // A nil path, which acceptsReadAll lets through, becomes an empty string rather than a null
    // pointer handed to readFile.
    const char* path = lua_isstring(L, 1) ? lua_tostring(L, 1) : "";
    size_t maxSize = FileSystem::MAX_TEXT_FILE_SIZE;
    // Only a third argument replaces the text-file cap. It must be a whole number no larger than
    // half of size_t's maximum.
    if (lua_gettop(L) >= 3)
        maxSize = checkedSize(lua_tonumber(L, 3), std::numeric_limits<size_t>::max() / 2, "The largest size");
    std::string bytes;
    FileReadError error;
    if (!FileSystem::readFile(path, maxSize, bytes, &error))
    {
        // The engine's reason is appended in parentheses only when it is non-empty: "Failed to
        // load file: a.txt (reason)." or "Failed to load file: a.txt.".
        const std::string reason = error.reason();
        throw binding::ArgumentError{std::string("Failed to load file: ") + path +
                                     (reason.empty() ? std::string() : " (" + reason + ")") + "."};
    }
    // A table in the second slot receives the length at index 1. lua_rawseti bypasses any
    // metamethods of that table.
    if (lua_gettop(L) >= 2 && lua_istable(L, 2))
    {
        lua_pushinteger(L, static_cast<lua_Integer>(bytes.size()));
        lua_rawseti(L, 2, 1);
    }
    // lua_pushlstring keeps embedded zero bytes, so binary files come back whole; the length
    // follows as the second result.
    lua_pushlstring(L, bytes.data(), bytes.size());
    lua_pushunsigned(L, static_cast<lua_Unsigned>(bytes.size()));
    return 2;
}

// The second argument is not examined, so a table, nil or anything else may sit there. Combined
// with the arities registered below, this matches calls of one to three arguments.
bool acceptsReadAll(lua_State* L)
{
    const int type = lua_type(L, 1);
    return (type == LUA_TSTRING || type == LUA_TNIL) && (lua_gettop(L) < 3 || lua_type(L, 3) == LUA_TNUMBER);
}

// true and the bytes, or false, the kind of refusal and its reason.
int readFileResults(lua_State* L)
{
    // Unlike readAll, a failed read is not an error here. It returns false, the FileReadError kind
    // and its reason. Only an invalid size raises.
    const char* path = lua_tostring(L, 1);
    const size_t maxSize = checkedSize(lua_tonumber(L, 2), std::numeric_limits<size_t>::max() / 2, "The largest size");
    std::string bytes;
    FileReadError error;
    if (FileSystem::readFile(path ? path : "", maxSize, bytes, &error))
    {
        lua_pushboolean(L, 1);
        lua_pushlstring(L, bytes.data(), bytes.size());
        return 2;
    }
    return binding::pushResults(L, false, error.kind, error.reason());
}

// The size is required here: the second argument must be a number for this overload to match.
bool acceptsReadFile(lua_State* L)
{
    const int type = lua_type(L, 1);
    return (type == LUA_TSTRING || type == LUA_TNIL) && lua_type(L, 2) == LUA_TNUMBER;
}

// Script text is passed as the argument to "%s", so any % signs in it are printed, never read as
// format directives.
void bindLogger(lua_State* L)
{
    // A script's message is text, never a format.
    ClassBinding<Logger>(L, "Logger")
        .staticMethod("isEnabled", &Logger::isEnabled)
        .staticMethod("log", [](Logger::Level level, const char* message)
                      { Logger::log(level, "%s", message ? message : ""); })
        .staticMethod("set", [](Logger::Level level, const char* function) { Logger::set(level, function); })
        .staticMethod("setEnabled", &Logger::setEnabled)
        .staticMethod("getScriptFunction", &Logger::getScriptFunction)
        .staticMethod("report", [](Logger::Level level, const char* function, const char* message)
                      { Logger::report(level, function ? function : "", "%s", message ? message : ""); })
        .staticMethod("fatal", [](const char* function, const char* message)
                      { Logger::fatal(function ? function : "", "%s", message ? message : ""); })
        .staticMethod("qualifiedName", [](const char* name) { return Logger::qualifiedName(name ? name : ""); })
        .enumeration<Logger::Level>();
}

void bindRef(lua_State* L)
{
    ClassBinding<Ref>(L, "Ref").members(refMembers<Ref>);
}

void bindFileSystem(lua_State* L)
{
    ClassBinding<FileSystem>(L, "FileSystem")
        .staticMethod("setResourcePath", &FileSystem::setResourcePath)
        .staticMethod("getResourcePath", &FileSystem::getResourcePath)
        .staticMethod("resolvePath", &FileSystem::resolvePath)
        .staticMethod("fileExists", &FileSystem::fileExists)
        .staticMethod("getDirectoryName", &FileSystem::getDirectoryName)
        .staticMethod("getExtension", &FileSystem::getExtension)
        .staticMethod("isAbsolutePath", &FileSystem::isAbsolutePath)
        .staticMethod("createFileFromAsset", &FileSystem::createFileFromAsset)
        .staticMethod(
            "loadResourceAliases", [](const char* path) { FileSystem::loadResourceAliases(path); },
            [](Properties* aliases) { FileSystem::loadResourceAliases(aliases); })
        .staticMethod(
            "open", [](const char* path) { return owned(FileSystem::open(path ? path : "")); },
            [](const char* path, size_t mode) { return owned(FileSystem::open(path ? path : "", mode)); },
            [](const char* path, FileSystem::StreamMode mode)
            { return owned(FileSystem::open(path ? path : "", mode)); })
        .staticMethod("getMaxImageFileSize", []() { return FileSystem::MAX_IMAGE_FILE_SIZE; })
        .staticMethod("getMaxTextFileSize", []() { return FileSystem::MAX_TEXT_FILE_SIZE; })
        .enumeration<FileSystem::StreamMode>();
    // The caps are both getter methods and numeric fields of the FileSystem table.
    binding::setConstant(L, "FileSystem", "MAX_IMAGE_FILE_SIZE",
                         static_cast<lua_Number>(FileSystem::MAX_IMAGE_FILE_SIZE));
    binding::setConstant(L, "FileSystem", "MAX_TEXT_FILE_SIZE",
                         static_cast<lua_Number>(FileSystem::MAX_TEXT_FILE_SIZE));
    // Registered for arity 1 plus two extra arities, so the same entry and acceptsReadAll serve
    // calls of one, two and three arguments. readFile is registered for arity 2 only.
    binding::addStaticOverload(L, "FileSystem", "readAll", binding::resultsStatic<&readAllResults>(1, &acceptsReadAll),
                               2);
    binding::addStaticOverload(L, "FileSystem", "readFile",
                               binding::resultsStatic<&readFileResults>(2, &acceptsReadFile));
    // Bound only for its Kind enumeration, the type of the second result readFile returns on
    // failure.
    ClassBinding<FileReadError>(L, "FileReadError").enumeration<FileReadError::Kind>();
}

// Script forms of the buffer members: what is read comes back as a string, what is written is
// one. Every count is checked against the cap and the data given before the engine sees it.
// At most count - 1 characters up to and including a line end; nil at the end of the stream.
template <class T>
int readLineResult(lua_State* L, T* stream)
{
    // A length of 0 leaves no room for the terminating NUL. A length of 1 can only ever yield an
    // empty line.
    const size_t length = checkedSize(lua_tonumber(L, 2), MAX_SCRIPT_READ, "The line length");
    if (length == 0)
        throw binding::ArgumentError{"The line length must leave room for the terminating NUL."};
    // The buffer starts zero-filled, so lua_pushstring finds a terminator wherever readLine stops.
    std::vector<char> line(length, '\0');
    if (stream->readLine(line.data(), static_cast<int>(length)))
        lua_pushstring(L, line.data());
    else
        lua_pushnil(L);
    return 1;
}

template <class T>
void streamMembers(ClassBinding<T>& c)
{
    c.method("canRead", [](T* self) { return self->canRead(); })
        .method("canWrite", [](T* self) { return self->canWrite(); })
        .method("canSeek", [](T* self) { return self->canSeek(); })
        .method("close", [](T* self) { self->close(); })
        .method("read",
                [](T* self, lua_Number size, lua_Number count)
                {
                    // Each factor is checked alone first; dividing the cap by the item size then
                    // checks their product without overflow. For example, with a cap of 1000, a
                    // size of 4 and a count of 251 is refused because 251 > 250.
                    const size_t itemSize = checkedSize(size, MAX_SCRIPT_READ, "The item size");
                    const size_t items = checkedSize(count, MAX_SCRIPT_READ, "The item count");
                    if (itemSize && items > MAX_SCRIPT_READ / itemSize)
                        throw binding::ArgumentError{"Reading more than the largest text file at once."};
                    std::string bytes(itemSize * items, '\0');
                    // An item size of 0 reads nothing and never calls the engine.
                    const size_t read = itemSize ? self->read(bytes.data(), itemSize, items) : 0;
                    // Trimmed to the items actually read, so a short read near the end returns
                    // fewer bytes rather than trailing zeros.
                    bytes.resize(read * itemSize);
                    return bytes;
                })
        .overload("readLine", binding::resultsMember<T, &readLineResult<T>>(2, &binding::acceptsNumbersFrom<2>))
        .method(
            "write", [](T* self, const std::string& data) { return self->write(data.data(), 1, data.size()); },
            [](T* self, const std::string& data, lua_Number size, lua_Number count)
            {
                // The four-argument form may write only part of the string. For example, with 10
                // bytes of data, size 4 and count 3 is refused (3 > 10 / 4 = 2), while count 2
                // writes the first 8 bytes. The one-argument form writes the whole string as
                // single bytes.
                const size_t itemSize = checkedSize(size, data.size(), "The item size");
                const size_t items = checkedSize(count, data.size(), "The item count");
                if (itemSize && items > data.size() / itemSize)
                    throw binding::ArgumentError{"Writing more bytes than the data holds."};
                return itemSize ? self->write(data.data(), itemSize, items) : 0;
            })
        .method("eof", [](T* self) { return self->eof(); })
        .method("length", [](T* self) { return self->length(); })
        .method("position", [](T* self) { return self->position(); })
        .method("seek", [](T* self, long offset, int origin) { return self->seek(offset, origin); })
        .method("rewind", [](T* self) { return self->rewind(); });
}

void bindStreams(lua_State* L)
{
    // streamMembers is instantiated separately for Stream and FileStream. FileStream.create uses
    // mode "rb" when the script passes nil.
    ClassBinding<Stream>(L, "Stream").members(streamMembers<Stream>);
    ClassBinding<FileStream>(L, "FileStream")
        .base<Stream>()
        .members(streamMembers<FileStream>)
        .staticMethod("create", [](const char* path, const char* mode)
                      { return owned(FileStream::create(path ? path : "", mode ? mode : "rb")); });
}

} // namespace

void bindCoreClasses(lua_State* L)
{
    // Ref first: other classes name it as their base.
    bindRef(L);
    bindLogger(L);
    bindStreams(L);
    bindFileSystem(L);
}

// The input devices: keys, mouse, touch, gestures and gamepads.
namespace
{

// A name and integer value to be set as a field of a class table.
struct Constant
{
    const char* name;
    lua_Integer value;
};

// Plain numeric constants of a class (flags and limits, not enumerations) in its table.
template <size_t N>
void addConstants(lua_State* L, const char* qualifiedName, const Constant (&constants)[N])
{
    // The class table is pushed once, every constant is set on it, and it is popped, leaving the
    // stack as it was.
    ScriptUtil::pushClassTable(L, qualifiedName);
    for (const Constant& constant : constants)
    {
        lua_pushinteger(L, constant.value);
        lua_setfield(L, -2, constant.name);
    }
    lua_pop(L, 1);
}

// The stick's x and y as results; (0, 0) past the joystick count, where nothing is written. The
// index is converted as every unsigned parameter is.
int joystickValues(lua_State* L, Gamepad* gamepad)
{
    // Slot 1 holds the gamepad, so the index is in slot 2, reported as parameter 1 in conversion
    // messages.
    binding::Arg<unsigned int> index;
    ScriptUtil::CallError unused;
    index.load(L, 2, 1, unused);
    Vector2 values;
    gamepad->getJoystickValues(index.get(), &values);
    return binding::pushResults(L, values.x, values.y);
}

} // namespace

void bindInputClasses(lua_State* L)
{
    // The input devices contribute only their enumerations to scripts.
    ClassBinding<Keyboard>(L, "Keyboard").enumeration<Keyboard::KeyEvent>().enumeration<Keyboard::Key>();
    ClassBinding<Mouse>(L, "Mouse").enumeration<Mouse::MouseEvent>();
    ClassBinding<Touch>(L, "Touch").enumeration<Touch::TouchEvent>();
    ClassBinding<Gesture>(L, "Gesture").enumeration<Gesture::GestureEvent>();
    // Swipe directions are plain integer constants, not an enumeration, so they appear as numeric
    // fields of Gesture.
    const Constant swipeDirections[] = {{"SWIPE_DIRECTION_UP", Gesture::SWIPE_DIRECTION_UP},
                                        {"SWIPE_DIRECTION_DOWN", Gesture::SWIPE_DIRECTION_DOWN},
                                        {"SWIPE_DIRECTION_LEFT", Gesture::SWIPE_DIRECTION_LEFT},
                                        {"SWIPE_DIRECTION_RIGHT", Gesture::SWIPE_DIRECTION_RIGHT}};
    addConstants(L, "Gesture", swipeDirections);
}

void bindInputGamepadClasses(lua_State* L)
{
    // getJoystickValues is bound twice: once as the engine form, and once as an overload that
    // accepts only numbers after the gamepad and returns x and y as two results.
    ClassBinding<Gamepad>(L, "Gamepad")
        .staticMethod("create", [](const char* formUrl) { return owned(Gamepad::create(formUrl)); })
        .method("getJoystickValues", &Gamepad::getJoystickValues)
        .overload("getJoystickValues",
                  binding::resultsMember<Gamepad, &joystickValues>(2, &binding::acceptsNumbersFrom<2>));
    // The gamepad limits become integer fields of the Gamepad table.
    const Constant limits[] = {{"MAX_BUTTONS", Gamepad::MAX_BUTTONS},
                               {"MAX_JOYSTICKS", Gamepad::MAX_JOYSTICKS},
                               {"MAX_TRIGGERS", Gamepad::MAX_TRIGGERS}};
    addConstants(L, "Gamepad", limits);
}

} // namespace tessera

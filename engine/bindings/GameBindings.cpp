/*
 * Registers the script classes for the game object, time listeners, the screen displayer, the
 * platform and properties. Most members forward straight to engine methods. Small push functions
 * turn out-parameters into Lua results and are attached with binding::resultsMember or
 * resultsStatic, whose first number is how many script arguments the form takes, counting self: 1
 * for self alone, 3 for self and two output tables. The Properties numeric getters first parse the
 * stored text with strtol or strtof, so a bad value raises an ArgumentError instead of reaching
 * the engine's getter. bindCoreGameClasses runs every registration and then tracks the Properties
 * metatable.
 */
#include "bindings/Bindings.h"
#include "bindings/CoreResults.h"

#include "core/Properties.h"
#include "game/Game.h"
#include "math/Matrix.h"
#include "math/Quaternion.h"
#include "math/Vector2.h"
#include "math/Vector3.h"
#include "platform/Platform.h"
#include "platform/ScreenDisplayer.h"
#include "script/ScriptBinding.h"
#include "script/ScriptController.h"
#include "script/ScriptUtil.h"
#include "script/ScriptValues.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace tessera
{
namespace
{

// Both outputs start at 0, so any the game leaves unwritten come back as 0. They are pushed as two
// results, pitch then roll.
int accelerometerValues(lua_State* L, Game* game)
{
    float pitch = 0.0f, roll = 0.0f;
    game->getAccelerometerValues(&pitch, &roll);
    return binding::pushResults(L, pitch, roll);
}

int sensorValues(lua_State* L, Game* game)
{
    // All six slots start at 0, so any value the game does not write reaches the script as 0
    // rather than as garbage.
    float values[6] = {};
    game->getSensorValues(&values[0], &values[1], &values[2], &values[3], &values[4], &values[5]);
    return binding::pushResults(L, values[0], values[1], values[2], values[3], values[4], values[5]);
}

void bindGameQueries(ClassBinding<Game>& c)
{
    // Forms with one name are told apart by argument count, counting self: getGamepad with or
    // without preferPhysical, and clear with a Vector4 colour (5 arguments) or four separate
    // floats (8). The exit method ignores the instance and calls the static Game::exit, so
    // game:exit() and Game.exit() do the same thing.
    c.method("getState", &Game::getState)
        .method("isInitialized", &Game::isInitialized)
        .method("getWidth", &Game::getWidth)
        .method("getHeight", &Game::getHeight)
        .method("getAspectRatio", &Game::getAspectRatio)
        .method("getFrameRate", &Game::getFrameRate)
        .method("getViewport", &Game::getViewport)
        .method("setViewport", &Game::setViewport)
        .method("getConfig", &Game::getConfig)
        .method("getScriptController", &Game::getScriptController)
        .method("getAnimationController", &Game::getAnimationController)
        .method("getPhysicsController", &Game::getPhysicsController)
        .method("getAudioController", &Game::getAudioController)
        .method("getAudioListener", &Game::getAudioListener)
        .method("getAIController", &Game::getAIController)
        .method("getGamepadCount", &Game::getGamepadCount)
        .method(
            "getGamepad", [](const Game* self, unsigned int index) { return self->getGamepad(index); },
            [](const Game* self, unsigned int index, bool preferPhysical)
            { return self->getGamepad(index, preferPhysical); })
        .method("loadConfig", &Game::loadConfig)
        .method("run", &Game::run)
        .method("pause", &Game::pause)
        .method("resume", &Game::resume)
        .method("exit", [](Game*) { Game::exit(); })
        .method("schedule",
                [](Game* self, float timeOffset, const char* function) { self->schedule(timeOffset, function); })
        .method(
            "clear",
            [](Game* self, Game::ClearFlags flags, const Vector4& color, float depth, int stencil)
            { self->clear(flags, color, depth, stencil); },
            [](Game* self, Game::ClearFlags flags, float r, float g, float b, float a, float depth, int stencil)
            { self->clear(flags, r, g, b, a, depth, stencil); });
}

void bindGamePlatformServices(ClassBinding<Game>& c)
{
    // getAccelerometerValues and getSensorValues each get two forms that share one push function.
    // A count of 1 is self alone, while 3 and 7 are self plus the two or six output tables of the
    // older calls. acceptsAnything lets those tables through unchecked, and the push function
    // never reads or writes them.
    c.method("setMultiSampling", &Game::setMultiSampling)
        .method("isMultiSampling", &Game::isMultiSampling)
        .method("setCursorVisible", &Game::setCursorVisible)
        .method("isCursorVisible", &Game::isCursorVisible)
        .method("setMouseCaptured", &Game::setMouseCaptured)
        .method("isMouseCaptured", &Game::isMouseCaptured)
        .method("hasMouse", &Game::hasMouse)
        .method("canExit", &Game::canExit)
        .method("hasAccelerometer", &Game::hasAccelerometer)
        // The outputs come back as results (pitch, roll; then accelerometer x, y, z and gyroscope
        // x, y, z). The forms that still pass output tables get the same results.
        .overload("getAccelerometerValues",
                  binding::resultsMember<Game, &accelerometerValues>(1, &binding::acceptsAnything))
        .overload("getAccelerometerValues",
                  binding::resultsMember<Game, &accelerometerValues>(3, &binding::acceptsAnything))
        .overload("getSensorValues", binding::resultsMember<Game, &sensorValues>(1, &binding::acceptsAnything))
        .overload("getSensorValues", binding::resultsMember<Game, &sensorValues>(7, &binding::acceptsAnything))
        .method("isMultiTouch", &Game::isMultiTouch)
        .method("setMultiTouch", &Game::setMultiTouch)
        .method("isGestureSupported", &Game::isGestureSupported)
        .method("isGestureRegistered", &Game::isGestureRegistered)
        .method("registerGesture", &Game::registerGesture)
        .method("unregisterGesture", &Game::unregisterGesture)
        .method("displayKeyboard", &Game::displayKeyboard)
        .staticMethod("setVsync", &Game::setVsync)
        .staticMethod("isVsync", &Game::isVsync)
        .staticMethod("launchURL", &Game::launchURL)
        .staticMethod("exit", &Game::exit)
        .staticMethod("getAbsoluteTime", &Game::getAbsoluteTime)
        .staticMethod("getGameTime", &Game::getGameTime)
        .staticMethod("getInstance", &Game::getInstance);
}

// The script members call the game's own slots directly, past the forms and the script callbacks.
void bindGameEvents(ClassBinding<Game>& c)
{
    // Each name is bound straight to the matching Game member, with that member's own parameter
    // list as the script signature.
    c.method("keyEvent", &Game::keyEvent)
        .method("touchEvent", &Game::touchEvent)
        .method("mouseEvent", &Game::mouseEvent)
        .method("resizeEvent", &Game::resizeEvent)
        .method("gestureSwipeEvent", &Game::gestureSwipeEvent)
        .method("gesturePinchEvent", &Game::gesturePinchEvent)
        .method("gestureLongTapEvent", &Game::gestureLongTapEvent)
        .method("gestureTapEvent", &Game::gestureTapEvent)
        .method("gestureDragEvent", &Game::gestureDragEvent)
        .method("gestureDropEvent", &Game::gestureDropEvent)
        .method("gamepadEvent", &Game::gamepadEvent);
}

void bindGame(lua_State* L)
{
    // The helpers below each receive this binding by reference and add their members to the one
    // Game class, followed by the State and ClearFlags enumerations.
    ClassBinding<Game> game(L, "Game");
    game.members(bindGameQueries)
        .members(bindGamePlatformServices)
        .members(bindGameEvents)
        .enumeration<Game::State>()
        .enumeration<Game::ClearFlags>();
}

// A listener scripts may fire by hand; the cookie is the engine's own and stays null. The game's
// queue keeps plain pointers, so scripts schedule functions by name, never listener objects.
void bindTimeListeners(lua_State* L)
{
    ClassBinding<TimeListener>(L, "TimeListener")
        .method("timeEvent", [](TimeListener* self, long timeDiff) { self->timeEvent(timeDiff, nullptr); });
    // TimeListener is bound just above, before this class names it as a base. new turns a null URL
    // into an empty string before constructing. getFunction returns the name held by the
    // listener's function member.
    ClassBinding<Game::ScriptListener>(L, "Game::ScriptListener")
        .base<TimeListener>()
        .staticMethod("new", [](const char* url) { return owned(new Game::ScriptListener(url ? url : "")); })
        .method("timeEvent", [](Game::ScriptListener* self, long timeDiff) { self->timeEvent(timeDiff, nullptr); })
        .method("getFunction", [](const Game::ScriptListener* self) { return self->function.getName(); });
}

void bindScreenDisplayer(lua_State* L)
{
    // Scripts get a default constructor, and start and finish are bound as static members.
    ClassBinding<ScreenDisplayer>(L, "ScreenDisplayer")
        .constructor<>()
        .staticMethod("start", &ScreenDisplayer::start)
        .staticMethod("finish", &ScreenDisplayer::finish);
}

int clientSize(lua_State* L)
{
    // Both sizes start at 0 and are pushed after the boolean that getClientSize returns, as three
    // results.
    unsigned int width = 0, height = 0;
    const bool window = Platform::getClientSize(width, height);
    return binding::pushResults(L, window, width, height);
}

// The command line as a new table of strings, arg[0] first as in the global `arg`.
int arguments(lua_State* L)
{
    // Each string is copied into Lua with its explicit length, so embedded zero bytes are kept.
    const std::vector<std::string>& arguments = Platform::getArguments();
    lua_createtable(L, static_cast<int>(arguments.size()), 0);
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        lua_pushlstring(L, arguments[i].data(), arguments[i].size());
        // Keys start at 0, so the program name sits at key 0 outside the Lua sequence. For
        // {"game", "-v"} the table is {[0]="game", [1]="-v"}: # gives 1 and ipairs visits only
        // "-v".
        lua_rawseti(L, -2, static_cast<int>(i));
    }
    return 1;
}

void bindPlatform(lua_State* L)
{
    ClassBinding<Platform>(L, "Platform")
        .staticMethod("enterMessagePump", &Platform::enterMessagePump)
        .staticMethod("swapBuffers", &Platform::swapBuffers)
        .staticMethod("setMouseCaptured", &Platform::setMouseCaptured)
        .staticMethod("isMouseCaptured", &Platform::isMouseCaptured)
        .staticMethod("setVsync", &Platform::setVsync)
        .staticMethod("isVsync", &Platform::isVsync)
        .staticMethod("setMultiSampling", &Platform::setMultiSampling)
        .staticMethod("isMultiSampling", &Platform::isMultiSampling)
        .staticMethod("setCursorVisible", &Platform::setCursorVisible)
        .staticMethod("isCursorVisible", &Platform::isCursorVisible)
        .staticMethod("launchURL", &Platform::launchURL)
        // Counter ticks as Lua numbers: exact up to 2^53, years of a nanosecond counter.
        .staticMethod("getPerformanceCounter", []() { return static_cast<double>(Platform::getPerformanceCounter()); })
        .staticMethod("getPerformanceFrequency",
                      []() { return static_cast<double>(Platform::getPerformanceFrequency()); });
    // Whether there is a window, then its client width and height (0 and 0 without one).
    binding::addStaticOverload(L, "Platform", "getClientSize",
                               binding::resultsStatic<&clientSize>(0, &binding::acceptsAnything));
    // Both overloads take 0 script arguments. They are added by class name after the Platform
    // binding above.
    binding::addStaticOverload(L, "Platform", "getArguments",
                               binding::resultsStatic<&arguments>(0, &binding::acceptsAnything));
}

// The numeric getters end the process on a value that is no number; a script's property is
// checked first, by the getters' own rules, and a bad one is the script's error.
void refuseValue(const Properties* self, const char* name, const char* kind)
{
    (void)self;
    // A null name comes from the getters' no-name forms and is shown as 'under the cursor'. For
    // example, getInt() on the text abc reports "The property 'under the cursor' is not an
    // integer."
    throw binding::ArgumentError{std::string("The property '") + (name ? name : "under the cursor") + "' is not " +
                                 kind + "."};
}

long checkedLong(const Properties* self, const char* name, long low, long high, const char* kind)
{
    // A missing value returns 0 here without calling the engine's getter at all.
    const char* value = self->getString(name);
    if (!value)
        return 0;
    char* end = nullptr;
    // errno is cleared first because strtol sets it only on overflow, so a stale ERANGE would
    // otherwise refuse a good number.
    errno = 0;
    const long number = std::strtol(value, &end, 10);
    // The text is refused if it has no leading number, overflows long, or falls outside [low,
    // high]. With a 64-bit long, "3000000000" parses but exceeds INT_MAX, so getInt refuses it
    // while getLong returns it.
    if (end == value || errno == ERANGE || number < low || number > high)
        refuseValue(self, name, kind);
    return number;
}

// strtof's reading of a number and where it stopped; false for none or an overflow.
bool readFloat(const char* text, const char** end)
{
    char* stop = nullptr;
    errno = 0;
    const float value = std::strtof(text, &stop);
    *end = stop;
    // Overflow sets ERANGE and returns an infinite value, which is refused; for "1e999" this gives
    // false. Underflow also sets ERANGE but leaves a tiny finite value, which is accepted.
    return stop != text && !(errno == ERANGE && std::isinf(value));
}

void checkFloats(const Properties* self, const char* name, int count, const char* kind)
{
    const char* cursor = self->getString(name);
    // A missing value is not checked here and is left to the engine's getter.
    if (!cursor)
        return;
    for (int i = 0; i < count; ++i)
    {
        // Each number after the first must follow a comma directly. Because strtof skips leading
        // spaces, "1, 2" reads as two floats, but "1 ,2" fails at the space. A matrix needs 16
        // such numbers.
        if ((i > 0 && *cursor++ != ',') || !readFloat(cursor, &cursor))
            refuseValue(self, name, kind);
    }
}

void bindPropertiesChecked(ClassBinding<Properties>& c)
{
    // getInt parses through long and narrows only after the INT_MIN..INT_MAX check, so the cast
    // keeps the value unchanged.
    c.method(
         "getInt",
         [](Properties* self) { return static_cast<int>(checkedLong(self, nullptr, INT_MIN, INT_MAX, "an integer")); },
         [](Properties* self, const char* name)
         { return static_cast<int>(checkedLong(self, name, INT_MIN, INT_MAX, "an integer")); })
        .method(
            "getLong",
            [](Properties* self) { return checkedLong(self, nullptr, LONG_MIN, LONG_MAX, "a long integer"); },
            [](Properties* self, const char* name)
            { return checkedLong(self, name, LONG_MIN, LONG_MAX, "a long integer"); })
        .method(
            "getFloat",
            [](Properties* self)
            {
                // The check runs before the engine's getFloat, so a value that is not a float
                // raises the script's error first.
                checkFloats(self, nullptr, 1, "a float");
                return self->getFloat();
            },
            [](Properties* self, const char* name)
            {
                checkFloats(self, name, 1, "a float");
                return self->getFloat(name);
            })
        .method("getMatrix",
                [](Properties* self, const char* name, Matrix* out)
                {
                    // 16 comma-separated floats must be present before the engine reads the matrix
                    // into out.
                    checkFloats(self, name, 16, "a matrix");
                    return self->getMatrix(name, out);
                });
}

// The resolved path as a second result (nil when no file exists).
int pathResults(lua_State* L, Properties* self)
{
    std::string path;
    // Argument 2 is the name, a string or nil as acceptsName allows. For nil, lua_tostring gives a
    // null pointer, which is passed to getPath as is.
    const bool found = self->getPath(lua_tostring(L, 2), &path);
    lua_pushboolean(L, found);
    // There are two results either way: true and the path, or false and nil.
    found ? (void)lua_pushlstring(L, path.data(), path.size()) : lua_pushnil(L);
    return 2;
}

bool acceptsName(lua_State* L)
{
    // Only argument 2 is tested here; the count of 2 is fixed by the overload entry.
    const int type = lua_type(L, 2);
    return type == LUA_TSTRING || type == LUA_TNIL;
}

int splitUrlResults(lua_State* L)
{
    std::string file, id;
    // Because acceptsText admits only strings and nil, the empty-string branch is taken only for
    // nil.
    Properties::splitURL(lua_isstring(L, 1) ? lua_tostring(L, 1) : "", &file, &id);
    return binding::pushResults(L, file, id);
}

// The file, then a list of the namespace ids.
int splitNamespacePathResults(lua_State* L)
{
    std::string file;
    std::vector<std::string> path;
    Properties::splitNamespacePath(lua_isstring(L, 1) ? lua_tostring(L, 1) : "", &file, &path);
    lua_pushlstring(L, file.data(), file.size());
    lua_createtable(L, static_cast<int>(path.size()), 0);
    for (size_t i = 0; i < path.size(); ++i)
    {
        lua_pushlstring(L, path[i].data(), path[i].size());
        // Unlike getArguments this list starts at 1, so it is a normal Lua sequence: ids a and b
        // come back as {"a", "b"}.
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    return 2;
}

bool acceptsText(lua_State* L)
{
    const int type = lua_type(L, 1);
    return type == LUA_TSTRING || type == LUA_TNIL;
}

// A list of ids as the engine's vector; anything but strings in it is the script's error.
std::vector<std::string> idsOf(lua_State* L, int index)
{
    std::vector<std::string> ids;
    // lua_rawlen and lua_rawgeti bypass metamethods, so only the table's own entries from 1 to its
    // length are read.
    const size_t count = lua_rawlen(L, index);
    for (size_t i = 1; i <= count; ++i)
    {
        lua_rawgeti(L, index, static_cast<int>(i));
        if (lua_type(L, -1) != LUA_TSTRING)
        {
            // The bad entry is popped before throwing, so no stray value stays on the stack.
            lua_pop(L, 1);
            throw binding::ArgumentError{"Parameter 2 must be a list of namespace ids (strings)."};
        }
        // The text is copied into a std::string before the pop removes the entry from the stack.
        ids.emplace_back(lua_tostring(L, -1));
        lua_pop(L, 1);
    }
    return ids;
}

int namespaceFromPath(lua_State* L)
{
    bool success = false;
    // Argument 1 must convert to a Properties object, looked up through the key and metatable of
    // the registered Properties class.
    auto* root = static_cast<Properties*>(ScriptUtil::getObjectPointer(
        L, 1, binding::ClassInfo<Properties>::key(), binding::ClassInfo<Properties>::metatable(), true, &success, 1));
    if (!success)
        throw binding::ArgumentError{"Failed to convert parameter 1 to type 'Properties'."};
    // A namespace of the tree the first argument holds: lent by it.
    binding::pushResult(L, Properties::getPropertiesFromNamespacePath(root, idsOf(L, 2)), 1);
    return 1;
}

bool acceptsNamespacePath(lua_State* L)
{
    // Only the Lua types are tested here, a userdata and then a table. The object's class and the
    // list entries are checked when the call runs.
    return lua_type(L, 1) == LUA_TUSERDATA && lua_type(L, 2) == LUA_TTABLE;
}

// An empty URL is fatal to C++ callers and a malformed file too; for a script both are its error.
Properties* createChecked(const char* url)
{
    // Both a null URL and "" are refused before Properties::create is called.
    if (!url || !*url)
        throw binding::ArgumentError{"Attempting to create a Properties object from an empty URL."};
    std::string error;
    Properties* properties = Properties::create(url, &error);
    // A null result that comes with an empty error message does not raise an error; the null is
    // returned as is.
    if (!properties && !error.empty())
        throw binding::ArgumentError{"The properties of '" + std::string(url) + "' are malformed: " + error};
    return properties;
}

void bindPropertiesValues(ClassBinding<Properties>& c)
{
    // Forms are chosen by argument count: no name, a name, then a name with a fallback.
    // getVariable has only the last two, and getColor takes a Vector3 or a Vector4 to fill.
    c.method(
         "getString", [](Properties* self) { return self->getString(); },
         [](Properties* self, const char* name) { return self->getString(name); },
         [](Properties* self, const char* name, const char* fallback) { return self->getString(name, fallback); })
        .method(
            "getBool", [](Properties* self) { return self->getBool(); },
            [](Properties* self, const char* name) { return self->getBool(name); },
            [](Properties* self, const char* name, bool fallback) { return self->getBool(name, fallback); })
        .method(
            "getType", [](Properties* self) { return self->getType(); },
            [](Properties* self, const char* name) { return self->getType(name); })
        .method("getVector2", &Properties::getVector2)
        .method("getVector3", &Properties::getVector3)
        .method("getVector4", &Properties::getVector4)
        .method("getQuaternionFromAxisAngle", &Properties::getQuaternionFromAxisAngle)
        .method(
            "getColor", [](Properties* self, const char* name, Vector3* out) { return self->getColor(name, out); },
            [](Properties* self, const char* name, Vector4* out) { return self->getColor(name, out); })
        .method(
            "getVariable", [](Properties* self, const char* name) { return self->getVariable(name); },
            [](Properties* self, const char* name, const char* fallback) { return self->getVariable(name, fallback); })
        .method("setString", &Properties::setString)
        .method("setVariable", &Properties::setVariable)
        .method("exists", &Properties::exists);
}

void bindPropertiesStatics(ClassBinding<Properties>& c)
{
    // create goes through createChecked, so an empty URL or a malformed file raises the script's
    // error. A no-argument constructor is also exposed.
    c.staticMethod("create", [](const char* url) { return owned(createChecked(url)); })
        .constructor<>()

        .staticMethod("parseVector2", &Properties::parseVector2)
        .staticMethod("parseVector3", &Properties::parseVector3)
        .staticMethod("parseVector4", &Properties::parseVector4)
        .staticMethod("parseAxisAngle", &Properties::parseAxisAngle)
        .staticMethod(
            "parseColor", [](const char* text, Vector3* out) { return Properties::parseColor(text, out); },
            [](const char* text, Vector4* out) { return Properties::parseColor(text, out); });
}

void bindProperties(lua_State* L)
{
    ClassBinding<Properties> c(L, "Properties");
    // getNamespace has four forms, told apart by argument count. The checked numeric getters are
    // added by bindPropertiesChecked after the earlier members.
    c.members(bindPropertiesValues)
        .members(bindPropertiesStatics)
        .method(
            "getNamespace", [](Properties* self) { return self->getNamespace(); },
            [](Properties* self, const char* id) { return self->getNamespace(id); },
            [](Properties* self, const char* id, bool searchNames) { return self->getNamespace(id, searchNames); },
            [](Properties* self, const char* id, bool searchNames, bool recurse)
            { return self->getNamespace(id, searchNames, recurse); })
        .method("getId", &Properties::getId)
        .method("getNextProperty", &Properties::getNextProperty)
        .method("getNextNamespace", &Properties::getNextNamespace)
        .method("rewind", &Properties::rewind)
        .members(bindPropertiesChecked)
        .method("getParentId", &Properties::getParentId)
        .method("cloneNamespace", [](const Properties* self) { return owned(self->cloneNamespace()); })
        .method("clone", [](const Properties* self) { return owned(self->clone()); })
        .overload("getPath", binding::resultsMember<Properties, &pathResults>(2, &acceptsName))
        .method("getDirectoryPath", &Properties::getDirectoryPath)
        .method(
            "applyInheritance", [](Properties* self) { self->applyInheritance(); },
            [](Properties* self, const char* id) { self->applyInheritance(id); })
        // From a copy: a script may merge a namespace into its own ancestor or descendant, whose
        // lists the merge would grow while it walks them.
        .method("mergeFrom",
                [](Properties* self, const Properties& overrides)
                {
                    // The clone is freed when the lambda returns, after mergeFrom has finished
                    // with it.
                    std::unique_ptr<Properties> copy(overrides.cloneNamespace());
                    self->mergeFrom(copy.get());
                })
        .enumeration<Properties::Type>();
    // These three are attached by class name after the binding above. Each has its own argument
    // count and type test.
    binding::addStaticOverload(L, "Properties", "splitURL", binding::resultsStatic<&splitUrlResults>(1, &acceptsText));
    binding::addStaticOverload(L, "Properties", "splitNamespacePath",
                               binding::resultsStatic<&splitNamespacePathResults>(1, &acceptsText));
    binding::addStaticOverload(L, "Properties", "getPropertiesFromNamespacePath",
                               binding::resultsStatic<&namespaceFromPath>(2, &acceptsNamespacePath));
}

} // namespace

void bindCoreGameClasses(lua_State* L)
{
    // TimeListener and Game::ScriptListener are bound before Game itself.
    bindTimeListeners(L);
    bindGame(L);
    bindPlatform(L);
    bindScreenDisplayer(L);
    bindProperties(L);
    // Inheritance and merges rebuild namespaces below the one they are called on.
    scriptValues::track(L, binding::ClassInfo<Properties>::metatable());
}

} // namespace tessera

#include "script/ScriptController.h"

#include "core/Properties.h"

#include "core/FileSystem.h"
#include "foundation/Logger.h"
#include "foundation/Print.h"
#include "platform/Platform.h"
#include "script/CallSignature.h"
#include "script/ScriptBinding.h"
#include "script/ScriptValues.h"

#include <cstring>
#include <string_view>
#include <strings.h>

namespace tessera
{
namespace
{

// Reporter names are part of the log format that tests and log readers match, so they are fixed
// text rather than the name of whichever function happens to send the report.
const char* const SCRIPT_CONTROLLER_INITIALIZE_REPORTER = "tessera::ScriptController::initialize";

const char* const controllerKey = "tessera.ScriptController";

const char* const callbackNames[ScriptController::CALLBACK_COUNT] = {
    "initialize",      "update",      "render",     "finalize",          "resizeEvent",
    "keyEvent",        "mouseEvent",  "touchEvent", "gestureSwipeEvent", "gesturePinchEvent",
    "gestureTapEvent", "gamepadEvent"};

ScriptController* activeController = nullptr;

// Scripts see print() and file loading through the engine: print goes to the platform's
// print, and relative file names are taken from the resource path.
// print joins exactly as table.concat does: strings and numbers only, a nil or any other value is
// the script error table.concat raises. Every argument counts, so a nil never cuts the line short.
const char* const printChunk = "do local join, count = table.concat, select print = function(...) "
                               "ScriptController.print(join({...}, '\\t', 1, count('#', ...)), '\\n') end end";

const char* const loadfileChunk =
    "do local previous = loadfile loadfile = function(name, ...) "
    "if name ~= nil and not FileSystem.isAbsolutePath(name) then "
    "FileSystem.createFileFromAsset(name) name = FileSystem.getResourcePath() .. name end "
    "return previous(name, ...) end end";

const char* const dofileChunk = "do local previous = dofile dofile = function(name, ...) "
                                "if name ~= nil and not FileSystem.isAbsolutePath(name) then "
                                "FileSystem.createFileFromAsset(name) name = FileSystem.getResourcePath() .. name end "
                                "return previous(name, ...) end end";

// The error value of a name that leads to no function: told apart from the called function's
// own errors, which are messages.
const char LOOKUP_FAILED = 0;

// An interned name: the string itself for the name of a global (answered with -1); for a dotted
// name, a table of its parts (1..n) with the whole name at 0, and no parts when one of them is
// empty (answered with the number of parts).
int pushInterned(lua_State* L, const std::string& name)
{
    if (!name.empty() && name.find('.') == std::string::npos)
    {
        lua_pushlstring(L, name.data(), name.size());
        return -1;
    }
    lua_newtable(L);
    lua_pushlstring(L, name.data(), name.size());
    lua_rawseti(L, -2, 0);
    int part = 0;
    for (size_t start = 0;;)
    {
        const size_t dot = name.find('.', start);
        const size_t end = dot == std::string::npos ? name.size() : dot;
        if (end == start)
        {
            for (; part > 0; --part)
            {
                lua_pushnil(L);
                lua_rawseti(L, -2, part);
            }
            return 0;
        }
        lua_pushlstring(L, name.data() + start, end - start);
        lua_rawseti(L, -2, ++part);
        if (dot == std::string::npos)
            return part;
        start = dot + 1;
    }
}

/** The whole text of the interned name at `index`. */
const char* internedText(lua_State* L, int index)
{
    if (lua_type(L, index) == LUA_TSTRING)
        return lua_tostring(L, index);
    lua_rawgeti(L, index, 0);
    const char* text = lua_tostring(L, -1);
    lua_pop(L, 1);
    return text;
}

enum class Lookup
{
    FOUND,
    FAILED,
    GUARDED
};

// Walks the interned dotted name at `name` (of `parts` parts) from the globals, which are on
// top, with raw reads, pushing what each step finds: the function found is on top. A table's
// metatable can only change what a read finds when the raw read finds nothing (its __index,
// which may be script code that fails): such a step is left to the guarded walk of
// callGuarded, and the answer is then GUARDED. Every step but the last must yield a table. The
// caller restores the stack height.
inline Lookup lookUp(lua_State* L, int name, int parts)
{
    if (parts <= 0)
        return Lookup::FAILED;
    // A step leaves what it found and may read a metatable above it.
    if (name + 1 + parts + 1 > LUA_MINSTACK && !lua_checkstack(L, parts + 1))
        return Lookup::FAILED;
    for (int i = 1;; ++i)
    {
        lua_rawgeti(L, name, i);
        lua_rawget(L, -2);
        const int type = lua_type(L, -1);
        if (type == LUA_TNIL && lua_getmetatable(L, -2))
            return Lookup::GUARDED;
        if (i == parts)
            return Lookup::FOUND;
        if (type != LUA_TTABLE)
            return Lookup::FAILED;
    }
}

// The walk of lookUp where metatables take part (argument 1 is the interned name). A step that
// yields no table is an error, and so is a failing __index.
int walkGuarded(lua_State* L)
{
    const int name = 1;
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    if (lua_type(L, name) == LUA_TSTRING)
    {
        lua_pushvalue(L, name);
        lua_gettable(L, -2);
        return 1;
    }
    const int parts = static_cast<int>(lua_rawlen(L, name));
    int walked = 0;
    while (walked < parts && lua_istable(L, -1))
    {
        lua_rawgeti(L, name, ++walked);
        lua_gettable(L, -2);
        lua_remove(L, -2);
    }
    if (parts == 0 || walked < parts)
        return luaL_error(L, "no such function");
    return 1;
}

// Runs inside the caller's protected call: argument 1 is the interned name, the rest are the
// function's arguments. The walk runs protected of its own, so that its failure (LOOKUP_FAILED)
// is told from the function's; what it finds is called (nil fails in the call, as calling nil
// does).
int callGuarded(lua_State* L)
{
    lua_pushcfunction(L, &walkGuarded);
    lua_pushvalue(L, 1);
    if (lua_pcall(L, 1, 1, 0) != LUA_OK)
    {
        lua_pushlightuserdata(L, const_cast<char*>(&LOOKUP_FAILED));
        return lua_error(L);
    }
    lua_replace(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// Pushes arguments whose letters are all plain values (numbers, booleans, pointers, texts), as
// pushArguments does, above the `used` slots the call has taken, with one stack check for all
// of them (none while they fit in the slots Lua always grants): the frame loop's callbacks pass
// such lists. The number pushed, or -1 with nothing pushed for any other list; pushArguments
// then takes it.
inline int pushPlainArguments(lua_State* L, int used, const char* signature, va_list* args)
{
    if (!signature)
        return 0;
    int count = 0;
    for (const char* sig = signature; *sig; ++sig, ++count)
    {
        if (!callSignature::isPlainLetter(*sig))
            return -1;
    }
    if (used + count > LUA_MINSTACK && !lua_checkstack(L, count))
        return -1;
    for (const char* sig = signature; *sig; ++sig)
        callSignature::pushPlain(L, *sig, args);
    return count;
}

// The whole text of the interned name `ref` refers to, pushed above the stack.
const char* pushedName(lua_State* L, int ref)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    return internedText(L, lua_gettop(L));
}

// Calls the function an interned name (its registry reference and part count) leads to, with
// the arguments `push` puts above the slot it is given (answering how many, or -1 when it
// failed). Restores the stack height it found, except that the result (when asked for) is left
// above it for the caller, who then restores it. Nothing of the caller's function object is
// read once the script runs: a warning after the call reads the name through the reference,
// which the controller keeps until its outermost call returns.
template <class Push>
bool callInterned(lua_State* L, int ref, int parts, int results, Push push)
{
    const int base = lua_gettop(L);
    Lookup lookup = Lookup::FOUND;
    if (parts < 0)
    {
        // A global's name, read from the globals in its place: the globals' metatable can only
        // answer for a nil.
        lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        lua_rawget(L, -2);
        if (lua_isnil(L, -1) && lua_getmetatable(L, -2))
            lookup = Lookup::GUARDED;
    }
    else
    {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
        lookup = lookUp(L, base + 1, parts);
    }
    if (lookup == Lookup::FAILED)
    {
        Logger::report(Logger::LEVEL_WARN, callSignature::reporter, "Failed to call function '%s'", pushedName(L, ref));
        lua_settop(L, base);
        return false;
    }
    // The function (or the guarded walk that finds it, with the name as its first argument)
    // sits at `callee`, and the caller's arguments go above `last`: a global's is read in the
    // name's place above the globals, a dotted name's above the name, the globals and each
    // table on the way.
    int callee = parts < 0 ? base + 2 : base + 2 + parts;
    int last = callee;
    if (lookup == Lookup::GUARDED)
    {
        lua_settop(L, base);
        lua_pushcfunction(L, &callGuarded);
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        callee = base + 1;
        last = base + 2;
    }
    const int count = push(L, last);
    if (count < 0)
    {
        lua_settop(L, base);
        return false;
    }
    if (lua_pcall(L, count + (last - callee), results, 0) == LUA_OK)
    {
        if (results == 0)
            lua_settop(L, base);
        return true;
    }
    if (lua_touserdata(L, -1) == &LOOKUP_FAILED)
        Logger::report(Logger::LEVEL_WARN, callSignature::reporter, "Failed to call function '%s'", pushedName(L, ref));
    else
    {
        const char* text = lua_tostring(L, -1);
        if (!text)
            text = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, -1));
        Logger::report(Logger::LEVEL_WARN, callSignature::reporter, "Failed to call function '%s' with error '%s'.",
                       pushedName(L, ref), text);
    }
    lua_settop(L, base);
    return false;
}

// The frame loop's one argument, pushed as pushArguments pushes an "f".
struct PushNumber
{
    double value;

    int operator()(lua_State* L, int last) const
    {
        if (last + 1 > LUA_MINSTACK && !lua_checkstack(L, 1))
        {
            Logger::report(Logger::LEVEL_WARN, callSignature::reporter, "Too many arguments.");
            return -1;
        }
        lua_pushnumber(L, value);
        return 1;
    }
};

// Text interned for calls by name is kept up to this many names; later ones are interned per call.
const size_t NAMED_LIMIT = 1024;

// A fresh number per interpreter state, across controllers.
unsigned int generations = 0;

// The script view of the logger: a level's messages go to a named script function.
bool deliverToScript(Logger::Level level, const char* function, const char* message)
{
    ScriptController* controller = ScriptController::getActive();
    if (!controller)
        return false;
    return controller->callLogFunction(function, level, message);
}

// A script-side cast: only objects the binding layer made may change class, and only to a class
// it bound that the object is (its own, a base, or a derived class it really is). Anything else
// (an io file, the binding layer's own records, a class name nothing bound, a Vector3 made a
// Node) would hand engine code memory of another kind, or strip an object of its finaliser.
int convertObject(lua_State* L, const void*, ScriptUtil::CallError& error)
{
    if (!ScriptUtil::isBoundObject(L, 1))
    {
        ScriptUtil::fail(L, error, "lua_convert - Parameter 1 is not an object of a bound class.");
        return -1;
    }
    const char* name = lua_tostring(L, 2);
    if (!ScriptUtil::isClassRegistered(L, name))
    {
        ScriptUtil::fail(L, error, "lua_convert - '%s' is not a bound class.", name);
        return -1;
    }
    if (!ScriptUtil::recast(L, 1, name))
    {
        ScriptUtil::fail(L, error, "lua_convert - The object is not a '%s'.", name);
        return -1;
    }
    return 0;
}

bool convertAccepts(lua_State* L)
{
    return lua_type(L, 1) == LUA_TUSERDATA && lua_type(L, 2) == LUA_TSTRING;
}

// The library loader in upvalue 1, called with its mode argument (at the position upvalue 2
// names) set to text: a binary chunk is refused with the loader's own message, as malformed
// bytecode is not checked and would crash the interpreter.
int loadTextOnly(lua_State* L)
{
    const int mode = static_cast<int>(lua_tointeger(L, lua_upvalueindex(2)));
    if (lua_gettop(L) < mode)
        lua_settop(L, mode);
    lua_pushliteral(L, "t");
    lua_replace(L, mode);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

void replaceLoader(lua_State* L, int table, const char* name, int modeArgument)
{
    table = lua_absindex(L, table);
    lua_getfield(L, table, name);
    if (!lua_isfunction(L, -1))
    {
        lua_pop(L, 1);
        return;
    }
    lua_pushinteger(L, modeArgument);
    lua_pushcclosure(L, &loadTextOnly, 2);
    lua_setfield(L, table, name);
}

// dofile, reading text only.
int doTextFile(lua_State* L)
{
    const char* name = luaL_optstring(L, 1, nullptr);
    lua_settop(L, 1);
    if (luaL_loadfilex(L, name, "t") != LUA_OK)
        return lua_error(L);
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - 1;
}

// The searcher of Lua modules for require (package table in upvalue 1), reading text only.
int searchTextModule(lua_State* L)
{
    const char* name = luaL_checkstring(L, 1);
    lua_getfield(L, lua_upvalueindex(1), "searchpath");
    lua_pushvalue(L, 1);
    lua_getfield(L, lua_upvalueindex(1), "path");
    if (!lua_isstring(L, -1))
        return luaL_error(L, "'package.path' must be a string");
    lua_call(L, 2, 2);
    if (lua_isnil(L, -2))
        return 1;
    lua_pop(L, 1);
    const char* file = lua_tostring(L, -1);
    if (!file)
        return 0;
    if (luaL_loadfilex(L, file, "t") != LUA_OK)
        return luaL_error(L, "error loading module '%s' from file '%s':\n\t%s", name, file, lua_tostring(L, -1));
    lua_insert(L, -2);
    return 2;
}

// package.loadlib as Lua answers where it cannot load native libraries: it would call any symbol
// of any library as a Lua function.
int refuseNativeLibrary(lua_State* L)
{
    lua_pushnil(L);
    lua_pushliteral(L, "dynamic libraries not enabled; check your Lua installation");
    lua_pushliteral(L, "absent");
    return 3;
}

/**
 * Game scripts load script text only (every way the standard libraries offer: load, loadstring,
 * loadfile, dofile and require; no native library) and see a debug library that reads and does
 * not write: its other functions reach metatables, upvalues and the registry, where the binding
 * layer keeps what scripts must not change.
 */
void restrictLibraries(lua_State* L)
{
    lua_pushglobaltable(L);
    replaceLoader(L, -1, "load", 3);
    replaceLoader(L, -1, "loadstring", 3);
    replaceLoader(L, -1, "loadfile", 2);
    lua_pushcfunction(L, &doTextFile);
    lua_setfield(L, -2, "dofile");

    lua_getfield(L, -1, "package");
    if (lua_istable(L, -1))
    {
        lua_getfield(L, -1, "searchers");
        if (lua_istable(L, -1))
        {
            lua_pushvalue(L, -2);
            lua_pushcclosure(L, &searchTextModule, 1);
            lua_rawseti(L, -2, 2);
            // The searchers of native modules: their code is not script text.
            for (int searcher = static_cast<int>(lua_rawlen(L, -1)); searcher > 2; --searcher)
            {
                lua_pushnil(L);
                lua_rawseti(L, -2, searcher);
            }
        }
        lua_pop(L, 1);
        lua_pushcfunction(L, &refuseNativeLibrary);
        lua_setfield(L, -2, "loadlib");
    }

    lua_createtable(L, 0, 2);
    lua_getfield(L, -3, "debug");
    if (lua_istable(L, -1))
    {
        for (const char* kept : {"traceback", "getinfo"})
        {
            lua_getfield(L, -1, kept);
            lua_setfield(L, -3, kept);
        }
    }
    lua_pop(L, 1);
    lua_pushvalue(L, -1);
    lua_setfield(L, -4, "debug");
    if (lua_istable(L, -2))
    {
        lua_getfield(L, -2, "loaded");
        if (lua_istable(L, -1))
        {
            lua_pushvalue(L, -2);
            lua_setfield(L, -2, "debug");
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 3);
}

void registerGlobals(lua_State* L)
{
    ScriptUtil::Binding* compare = ScriptUtil::pushBinding(L, "lua_strcmpnocase");
    compare->overloads.push_back(
        binding::makeOverload<void>([](const char* a, const char* b) { return strcmpnocase(a ? a : "", b ? b : ""); }));
    lua_setglobal(L, "strcmpnocase");

    ScriptUtil::Binding* convert = ScriptUtil::pushBinding(L, "lua_convert");
    convert->overloads.push_back(ScriptUtil::Overload{2, &convertAccepts, &convertObject, nullptr});
    lua_setglobal(L, "convert");
}

} // namespace

ScriptFunction::ScriptFunction(ScriptFunction&& other) noexcept
    : _name(std::move(other._name)), _ref(other._ref), _parts(other._parts), _generation(other._generation)
{
    other._ref = LUA_NOREF;
}

ScriptFunction& ScriptFunction::operator=(ScriptFunction&& other) noexcept
{
    if (this != &other)
    {
        forget();
        _name = std::move(other._name);
        _ref = other._ref;
        _parts = other._parts;
        _generation = other._generation;
        other._ref = LUA_NOREF;
    }
    return *this;
}

ScriptFunction::~ScriptFunction()
{
    forget();
}

// Only the state that interned a name holds its reference; any other has long been closed.
void ScriptFunction::forget()
{
    static_assert(NO_REF == LUA_NOREF, "ScriptFunction's empty reference is Lua's");
    if (_ref == LUA_NOREF)
        return;
    if (ScriptController* controller = ScriptController::getActive())
        controller->forget(*this);
    _ref = LUA_NOREF;
}

ScriptController::ScriptController() = default;

ScriptController::~ScriptController()
{
    close();
}

ScriptController* ScriptController::fromState(lua_State* L)
{
    lua_getfield(L, LUA_REGISTRYINDEX, controllerKey);
    auto* controller = static_cast<ScriptController*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return controller;
}

ScriptController* ScriptController::getActive()
{
    return activeController;
}

void ScriptController::initialize()
{
    if (_lua)
        close();
    _lua = luaL_newstate();
    if (!_lua)
        TESSERA_ERROR("Failed to initialize Lua scripting engine.");
    _generation = ++generations;
    luaL_openlibs(_lua);
    restrictLibraries(_lua);
    lua_pushlightuserdata(_lua, this);
    lua_setfield(_lua, LUA_REGISTRYINDEX, controllerKey);
    activeController = this;

    if (_registerBindings)
        _registerBindings(_lua);
    registerGlobals(_lua);
    addEnumConverter(&ScriptUtil::stringFromEnumGlobal);

    lua_getglobal(_lua, "package");
    lua_getfield(_lua, -1, "path");
    lua_pushfstring(_lua, "%s;%s?.lua", lua_tostring(_lua, -1), FileSystem::getResourcePath());
    lua_setfield(_lua, -3, "path");
    lua_pop(_lua, 2);

    runStartupChunks();
    createArgTable();
    Logger::setScriptSink(&deliverToScript);
}

void ScriptController::runStartupChunks()
{
    const struct
    {
        const char* chunk;
        const char* message;
    } chunks[] = {{printChunk, "Failed to load custom print() function with error: '%s'."},
                  {loadfileChunk, "Failed to load custom loadfile() function with error: '%s'."},
                  {dofileChunk, "Failed to load custom dofile() function with error: '%s'."}};
    for (const auto& entry : chunks)
    {
        if (luaL_loadstring(_lua, entry.chunk) != LUA_OK || lua_pcall(_lua, 0, 0, 0) != LUA_OK)
            Logger::fatal(SCRIPT_CONTROLLER_INITIALIZE_REPORTER, entry.message, lua_tostring(_lua, -1));
    }
}

// The arguments are stored as string values: no argument text is ever compiled.
void ScriptController::createArgTable()
{
    const std::vector<std::string>& arguments = Platform::getArguments();
    lua_createtable(_lua, static_cast<int>(arguments.size()), 0);
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        lua_pushlstring(_lua, arguments[i].data(), arguments[i].size());
        lua_rawseti(_lua, -2, static_cast<int>(i));
    }
    lua_setglobal(_lua, "arg");
}

void ScriptController::finalize()
{
    std::vector<ScriptFunction> finalizers = std::move(_callbacks[FINALIZE]);
    for (std::vector<ScriptFunction>& list : _callbacks)
        list.clear();
    for (const ScriptFunction& function : finalizers)
        executeFunction<void>(function);
    finalizers.clear();
    collectGarbage();
}

void ScriptController::close()
{
    if (activeController == this)
    {
        activeController = nullptr;
        Logger::setScriptSink(nullptr);
    }
    if (_lua)
    {
        collectGarbage();
        lua_close(_lua);
        _lua = nullptr;
    }
    // Registered callbacks stay (their names are interned again in the next state); the names
    // called by text are only a cache.
    _lastNamed = nullptr;
    _heldRefs.clear();
    _lentForCalls = 0;
    _lastClassName.clear();
    _lastClassTag = nullptr;
    _named.clear();
    _uncached = ScriptFunction();
    _hierarchy.clear();
    _enumConverters.clear();
    _loadedScripts.clear();
}

// Finalisers (__gc) are script code: one that fails is reported, and the collection goes on
// with the others. Lua stops a collection at the first failing finaliser, so the collection is
// run again until one completes; every run settles at least one finaliser, and the pass is
// bounded all the same. What is still reachable when the state closes is finalised by
// lua_close, which runs every finaliser protected.
void ScriptController::collectGarbage()
{
    if (!_lua)
        return;
    const int top = lua_gettop(_lua);
    for (int attempt = 0; attempt < 1000; ++attempt)
    {
        lua_pushcfunction(_lua,
                          [](lua_State* L)
                          {
                              lua_gc(L, LUA_GCCOLLECT, 0);
                              return 0;
                          });
        if (lua_pcall(_lua, 0, 0, 0) == LUA_OK)
            break;
        TESSERA_WARN("A script finaliser failed: '%s'.", lua_isstring(_lua, -1) ? lua_tostring(_lua, -1) : "");
        lua_settop(_lua, top);
    }
    lua_settop(_lua, top);
}

void ScriptController::loadScript(const char* path, bool forceReload)
{
    if (!_lua || !path)
        return;
    bool added = false;
    if (_loadedScripts.count(path))
    {
        if (!forceReload)
            return;
    }
    else
    {
        _loadedScripts.insert(path);
        added = true;
    }

    // A script is a file like any other: read whole through the capped, checked path (a folder,
    // a pipe or an endless device is refused unread), then compiled under its own name.
    const std::string file =
        FileSystem::isAbsolutePath(path) ? std::string(path) : std::string(FileSystem::getResourcePath()) + path;
    const int top = lua_gettop(_lua);
    std::string source;
    FileReadError readError;
    bool ran = false;
    if (!readWholeFile(file, FileSystem::MAX_TEXT_FILE_SIZE, source, &readError))
    {
        const std::string reason = readError.reason();
        lua_pushfstring(_lua, "cannot read %s: %s", path, reason.c_str());
    }
    else
    {
        const std::string chunkName = std::string("@") + path;
        ran = luaL_loadbufferx(_lua, source.data(), source.size(), chunkName.c_str(), "t") == LUA_OK &&
              lua_pcall(_lua, 0, LUA_MULTRET, 0) == LUA_OK;
    }
    if (!ran)
    {
        TESSERA_WARN("Failed to run Lua script with error: '%s'.", lua_tostring(_lua, -1));
        if (added)
            _loadedScripts.erase(path);
    }
    lua_settop(_lua, top);
}

std::string ScriptController::loadUrl(const char* url)
{
    std::string file;
    std::string id;
    splitScriptUrl(url ? url : "", &file, &id);
    if (id.empty())
        return file;
    if (!file.empty())
        loadScript(file.c_str(), false);
    return id;
}

ScriptController::ScriptCallback ScriptController::toCallback(const char* name)
{
    for (int i = 0; i < CALLBACK_COUNT; ++i)
    {
        if (name && std::strcmp(name, callbackNames[i]) == 0)
            return static_cast<ScriptCallback>(i);
    }
    return INVALID_CALLBACK;
}

void ScriptController::registerCallback(const char* callback, const char* function)
{
    const ScriptCallback kind = toCallback(callback);
    if (kind == INVALID_CALLBACK)
    {
        TESSERA_WARN("Invalid script callback function specified: %s", callback ? callback : "");
        return;
    }
    _callbacks[kind].emplace_back(function ? function : "");
}

void ScriptController::unregisterCallback(const char* callback, const char* function)
{
    const ScriptCallback kind = toCallback(callback);
    if (kind == INVALID_CALLBACK)
    {
        TESSERA_WARN("Invalid script callback function specified: %s", callback ? callback : "");
        return;
    }
    std::vector<ScriptFunction>& list = _callbacks[kind];
    for (auto it = list.begin(); it != list.end(); ++it)
    {
        if (it->getName() == (function ? function : ""))
        {
            list.erase(it);
            return;
        }
    }
}

void ScriptController::addDerivedClass(const std::string& base, const DerivedClass& derived)
{
    std::vector<DerivedClass>& list = _hierarchy[base];
    for (const DerivedClass& existing : list)
    {
        if (existing.name == derived.name)
            return;
    }
    list.push_back(derived);
}

const std::vector<ScriptController::DerivedClass>* ScriptController::getDerivedClasses(const std::string& base) const
{
    auto found = _hierarchy.find(base);
    return found == _hierarchy.end() ? nullptr : &found->second;
}

void ScriptController::addEnumConverter(EnumConverter converter)
{
    _enumConverters.push_back(converter);
}

std::string ScriptController::enumToString(const std::string& type, int value) const
{
    for (EnumConverter converter : _enumConverters)
    {
        std::string name = converter(type, value);
        if (!name.empty())
            return name;
    }
    return std::string();
}

// --- Calling script functions -------------------------------------------------------------

void ScriptController::internNow(const ScriptFunction& function)
{
    function._parts = pushInterned(_lua, function._name);
    function._ref = luaL_ref(_lua, LUA_REGISTRYINDEX);
    function._generation = _generation;
}

void ScriptController::forget(ScriptFunction& function)
{
    if (_lua && function._generation == _generation && function._ref != LUA_NOREF)
    {
        // A call under way may still read its name through the reference.
        if (_calls > 0)
            _heldRefs.push_back(function._ref);
        else
            luaL_unref(_lua, LUA_REGISTRYINDEX, function._ref);
    }
    function._ref = LUA_NOREF;
}

void ScriptController::releaseHeldRefs()
{
    std::vector<int> refs;
    refs.swap(_heldRefs);
    for (int ref : refs)
        luaL_unref(_lua, LUA_REGISTRYINDEX, ref);
}

const ScriptFunction& ScriptController::named(const char* function)
{
    // Callers mostly call one name over and over: the last one found is tried first.
    if (_lastNamed && std::strcmp(_lastNamed->getName().c_str(), function) == 0)
        return *_lastNamed;
    auto found = _named.find(std::string_view(function));
    if (found != _named.end())
        return *(_lastNamed = &found->second);
    if (_named.size() < NAMED_LIMIT)
        return *(_lastNamed = &_named.emplace(function, ScriptFunction(function)).first->second);
    _uncached = ScriptFunction(function);
    return _uncached;
}

bool ScriptController::call(const ScriptFunction& function, const char* signature, va_list* args, int results)
{
    if (!_lua)
        return false;
    intern(function);
    // Every call reads the arguments afresh: a list shared by several callbacks is never used up.
    va_list copy;
    va_copy(copy, *args);
    const CallScope scope(*this);
    const int lent = _lentForCalls;
    const bool called =
        callInterned(_lua, function._ref, function._parts, results,
                     [&](lua_State* L, int last)
                     {
                         const int count = pushPlainArguments(L, last, signature, &copy);
                         if (count >= 0)
                             return count;
                         return callSignature::pushArguments(L, signature, &copy, *this) ? lua_gettop(L) - last : -1;
                     });
    va_end(copy);
    if (_lentForCalls != lent && _lua)
    {
        scriptValues::emptyCallLent(_lua, lent, _lentForCalls);
        _lentForCalls = lent;
    }
    return called;
}

const void* ScriptController::classTag(const char* joined) const
{
    if (!_lastClassTag || _lastClassName != joined)
    {
        _lastClassTag = _lua ? ScriptUtil::tagOf(_lua, joined) : nullptr;
        _lastClassName = joined;
    }
    return _lastClassTag;
}

void ScriptController::lendForCall(int index)
{
    if (_lua)
        scriptValues::keepCallLent(_lua, index, ++_lentForCalls);
}

bool ScriptController::executeFunctionV(const char* function, const char* signature, va_list* args)
{
    if (!_lua)
        return false;
    if (!function)
        Logger::fatal(callSignature::reporter, "Lua function name must be non-null.");
    return executeFunctionV(named(function), signature, args);
}

bool ScriptController::executeBoolFunctionV(const char* function, const char* signature, va_list* args)
{
    if (!_lua)
        return false;
    if (!function)
        Logger::fatal(callSignature::reporter, "Lua function name must be non-null.");
    return executeBoolFunctionV(named(function), signature, args);
}

bool ScriptController::executeFunctionV(const ScriptFunction& function, const char* signature, va_list* args)
{
    // Without results the call leaves the stack as it found it.
    return call(function, signature, args, 0);
}

// A callback that answers with anything but a boolean is a script fault, not an engine one:
// it is reported and counts as false.
bool ScriptController::executeBoolFunctionV(const ScriptFunction& function, const char* signature, va_list* args)
{
    const int top = _lua ? lua_gettop(_lua) : 0;
    bool result = false;
    if (call(function, signature, args, 1))
    {
        if (lua_isboolean(_lua, -1))
            result = lua_toboolean(_lua, -1) != 0;
        else
            Logger::report(Logger::LEVEL_WARN, callSignature::reporter, "%s expected, got %s",
                           lua_typename(_lua, LUA_TBOOLEAN), luaL_typename(_lua, -1));
    }
    if (_lua)
        lua_settop(_lua, top);
    return result;
}

template <>
void ScriptController::executeFunction<void>(const char* function, const char* signature, ...)
{
    va_list args;
    va_start(args, signature);
    executeFunctionV(function, signature, &args);
    va_end(args);
}

template <>
bool ScriptController::executeFunction<bool>(const char* function, const char* signature, ...)
{
    va_list args;
    va_start(args, signature);
    const bool result = executeBoolFunctionV(function, signature, &args);
    va_end(args);
    return result;
}

template <>
void ScriptController::executeFunction<void>(const ScriptFunction& function, const char* signature, ...)
{
    va_list args;
    va_start(args, signature);
    executeFunctionV(function, signature, &args);
    va_end(args);
}

template <>
bool ScriptController::executeFunction<bool>(const ScriptFunction& function, const char* signature, ...)
{
    va_list args;
    va_start(args, signature);
    const bool result = executeBoolFunctionV(function, signature, &args);
    va_end(args);
    return result;
}

bool ScriptController::callLogFunction(const char* function, int level, const char* message)
{
    return callWith(function, "[Logger::Level]s", level, message);
}

bool ScriptController::callWith(const char* function, const char* signature, ...)
{
    va_list args;
    va_start(args, signature);
    const bool called = executeFunctionV(function, signature, &args);
    va_end(args);
    return called;
}

// --- Dispatch ----------------------------------------------------------------------------------

// By index, re-reading the length: a callback may register or remove callbacks, and the call
// itself never touches its entry once the script runs.
void ScriptController::runCallbacks(ScriptCallback kind, const char* signature, ...)
{
    va_list args;
    va_start(args, signature);
    for (size_t i = 0; i < _callbacks[kind].size(); ++i)
        executeFunctionV(_callbacks[kind][i], signature, &args);
    va_end(args);
}

void ScriptController::initializeGame()
{
    runCallbacks(INITIALIZE, nullptr);
}

void ScriptController::update(float elapsedTime)
{
    // As runCallbacks with "f", without an argument list to read: this runs every frame.
    const CallScope scope(*this);
    for (size_t i = 0; _lua && i < _callbacks[UPDATE].size(); ++i)
    {
        const ScriptFunction& function = _callbacks[UPDATE][i];
        intern(function);
        callInterned(_lua, function._ref, function._parts, 0, PushNumber{elapsedTime});
    }
}

void ScriptController::render(float elapsedTime)
{
    // As runCallbacks with "f", without an argument list to read: this runs every frame.
    const CallScope scope(*this);
    for (size_t i = 0; _lua && i < _callbacks[RENDER].size(); ++i)
    {
        const ScriptFunction& function = _callbacks[RENDER][i];
        intern(function);
        callInterned(_lua, function._ref, function._parts, 0, PushNumber{elapsedTime});
    }
}

void ScriptController::resizeEvent(unsigned int width, unsigned int height)
{
    runCallbacks(RESIZE_EVENT, "uiui", width, height);
}

void ScriptController::keyEvent(int evt, int key)
{
    runCallbacks(KEY_EVENT, "[Keyboard::KeyEvent][Keyboard::Key]", evt, key);
}

void ScriptController::touchEvent(int evt, int x, int y, unsigned int contactIndex)
{
    runCallbacks(TOUCH_EVENT, "[Touch::TouchEvent]iiui", evt, x, y, contactIndex);
}

bool ScriptController::mouseEvent(int evt, int x, int y, int wheelDelta)
{
    for (size_t i = 0; i < _callbacks[MOUSE_EVENT].size(); ++i)
    {
        if (executeFunction<bool>(_callbacks[MOUSE_EVENT][i], "[Mouse::MouseEvent]iii", evt, x, y, wheelDelta))
            return true;
    }
    return false;
}

void ScriptController::print(const char* text)
{
    tessera::print("%s", text ? text : "");
}

void ScriptController::print(const char* text, const char* more)
{
    tessera::print("%s%s", text ? text : "", more ? more : "");
}

// --- Free helpers ---------------------------------------------------------------------------------

int strcmpnocase(const char* a, const char* b)
{
    return strcasecmp(a, b);
}

void splitScriptUrl(const std::string& url, std::string* file, std::string* id)
{
    Properties::splitURL(url, file, id);
}

namespace
{

const EnumName scriptCallbackNames[] = {
    {"INITIALIZE", ScriptController::INITIALIZE},
    {"UPDATE", ScriptController::UPDATE},
    {"RENDER", ScriptController::RENDER},
    {"FINALIZE", ScriptController::FINALIZE},
    {"RESIZE_EVENT", ScriptController::RESIZE_EVENT},
    {"KEY_EVENT", ScriptController::KEY_EVENT},
    {"MOUSE_EVENT", ScriptController::MOUSE_EVENT},
    {"TOUCH_EVENT", ScriptController::TOUCH_EVENT},
    {"GESTURE_SWIPE_EVENT", ScriptController::GESTURE_SWIPE_EVENT},
    {"GESTURE_PINCH_EVENT", ScriptController::GESTURE_PINCH_EVENT},
    {"GESTURE_TAP_EVENT", ScriptController::GESTURE_TAP_EVENT},
    {"GAMEPAD_EVENT", ScriptController::GAMEPAD_EVENT},
    // One value: the answer for a name of no kind reads as INVALID_CALLBACK.
    {"INVALID_CALLBACK", ScriptController::INVALID_CALLBACK},
    {"CALLBACK_COUNT", ScriptController::CALLBACK_COUNT},
};

} // namespace

template <>
const EnumTable& enumTable<ScriptController::ScriptCallback>()
{
    static const EnumTable table = makeEnumTable("ScriptController::ScriptCallback", scriptCallbackNames);
    return table;
}

} // namespace tessera

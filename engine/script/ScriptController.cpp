#include "script/ScriptController.h"

#include "core/FileSystem.h"
#include "foundation/Logger.h"
#include "foundation/Print.h"
#include "platform/Platform.h"
#include "script/CallSignature.h"
#include "script/ScriptBinding.h"

#include <cstring>
#include <strings.h>

namespace tessera
{
namespace
{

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

// Walks "a.b.c" from the globals. It runs protected, so that a table whose __index fails
// cannot take the process down; a step that yields no table, or an empty component, is an
// error. (No C++ objects live here: a Lua error must unwind nothing.)
int lookupFunction(lua_State* L)
{
    const char* name = lua_tostring(L, 1);
    lua_pushglobaltable(L);
    for (const char* part = name;;)
    {
        const char* dot = std::strchr(part, '.');
        const size_t length = dot ? static_cast<size_t>(dot - part) : std::strlen(part);
        if (length == 0 || !lua_istable(L, -1))
            return luaL_error(L, "no such function");
        lua_pushlstring(L, part, length);
        lua_gettable(L, -2);
        lua_remove(L, -2);
        if (!dot)
            return 1;
        part = dot + 1;
    }
}

// The script view of the logger: a level's messages go to a named script function.
bool deliverToScript(Logger::Level level, const char* function, const char* message)
{
    ScriptController* controller = ScriptController::getActive();
    if (!controller)
        return false;
    return controller->callLogFunction(function, level, message);
}

int convertObject(lua_State* L, const void*, ScriptUtil::CallError&)
{
    // A script-side cast: only objects of the binding layer may change class.
    if (ScriptUtil::isBoundObject(L, 1))
    {
        luaL_getmetatable(L, lua_tostring(L, 2));
        lua_setmetatable(L, 1);
    }
    return 0;
}

bool convertAccepts(lua_State* L)
{
    return lua_type(L, 1) == LUA_TUSERDATA && lua_type(L, 2) == LUA_TSTRING;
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
    luaL_openlibs(_lua);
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
            Logger::fatal("tessera::ScriptController::initialize", entry.message, lua_tostring(_lua, -1));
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
    const std::vector<std::string> finalizers = _callbacks[FINALIZE];
    for (std::vector<std::string>& list : _callbacks)
        list.clear();
    for (const std::string& function : finalizers)
        executeFunction<void>(function.c_str());
    if (_lua)
        lua_gc(_lua, LUA_GCCOLLECT, 0);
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
        lua_close(_lua);
        _lua = nullptr;
    }
    _hierarchy.clear();
    _enumConverters.clear();
    _loadedScripts.clear();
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

    const std::string file =
        FileSystem::isAbsolutePath(path) ? std::string(path) : std::string(FileSystem::getResourcePath()) + path;
    const int top = lua_gettop(_lua);
    if (luaL_loadfile(_lua, file.c_str()) != LUA_OK || lua_pcall(_lua, 0, LUA_MULTRET, 0) != LUA_OK)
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
    _callbacks[kind].push_back(function ? function : "");
}

void ScriptController::unregisterCallback(const char* callback, const char* function)
{
    const ScriptCallback kind = toCallback(callback);
    if (kind == INVALID_CALLBACK)
    {
        TESSERA_WARN("Invalid script callback function specified: %s", callback ? callback : "");
        return;
    }
    std::vector<std::string>& list = _callbacks[kind];
    for (auto it = list.begin(); it != list.end(); ++it)
    {
        if (*it == (function ? function : ""))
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

bool ScriptController::pushFunction(const char* function)
{
    lua_pushcfunction(_lua, &lookupFunction);
    lua_pushstring(_lua, function);
    if (lua_pcall(_lua, 1, 1, 0) != LUA_OK)
    {
        Logger::report(Logger::LEVEL_WARN, callSignature::reporter, "Failed to call function '%s'", function);
        return false;
    }
    return true;
}

// Leaves the result (when asked for) above the remembered height; the caller restores it.
bool ScriptController::call(const char* function, const char* signature, va_list* args, int results)
{
    if (!_lua)
        return false;
    if (!function)
        Logger::fatal(callSignature::reporter, "Lua function name must be non-null.");
    const int top = lua_gettop(_lua);
    if (!pushFunction(function))
        return false;
    // Every call reads the arguments afresh: a list shared by several callbacks is never used up.
    va_list copy;
    va_copy(copy, *args);
    const bool pushed = callSignature::pushArguments(_lua, signature, &copy, *this);
    va_end(copy);
    if (!pushed)
        return false;
    if (lua_pcall(_lua, lua_gettop(_lua) - top - 1, results, 0) != LUA_OK)
    {
        Logger::report(Logger::LEVEL_WARN, callSignature::reporter, "Failed to call function '%s' with error '%s'.",
                       function, lua_tostring(_lua, -1));
        return false;
    }
    return true;
}

bool ScriptController::executeFunctionV(const char* function, const char* signature, va_list* args)
{
    const int top = _lua ? lua_gettop(_lua) : 0;
    const bool called = call(function, signature, args, 0);
    if (_lua)
        lua_settop(_lua, top);
    return called;
}

// A callback that answers with anything but a boolean is a script fault, not an engine one:
// it is reported and counts as false.
bool ScriptController::executeBoolFunctionV(const char* function, const char* signature, va_list* args)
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

// By index, re-reading the length: a callback may register or remove callbacks. The name is
// copied because such a change may move the list.
void ScriptController::runCallbacks(ScriptCallback kind, const char* signature, ...)
{
    va_list args;
    va_start(args, signature);
    for (size_t i = 0; i < _callbacks[kind].size(); ++i)
    {
        const std::string function = _callbacks[kind][i];
        executeFunctionV(function.c_str(), signature, &args);
    }
    va_end(args);
}

void ScriptController::initializeGame()
{
    runCallbacks(INITIALIZE, nullptr);
}

void ScriptController::update(float elapsedTime)
{
    runCallbacks(UPDATE, "f", static_cast<double>(elapsedTime));
}

void ScriptController::render(float elapsedTime)
{
    runCallbacks(RENDER, "f", static_cast<double>(elapsedTime));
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
        const std::string function = _callbacks[MOUSE_EVENT][i];
        if (executeFunction<bool>(function.c_str(), "[Mouse::MouseEvent]iii", evt, x, y, wheelDelta))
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
    if (url.empty())
        return;
    if (url.find('.') == std::string::npos)
    {
        file->clear();
        *id = url;
        return;
    }
    const size_t hash = url.rfind('#');
    if (hash == std::string::npos)
    {
        *file = url;
        id->clear();
        return;
    }
    *file = url.substr(0, hash);
    *id = url.substr(hash + 1);
}

} // namespace tessera

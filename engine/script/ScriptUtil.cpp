#include "script/ScriptUtil.h"
#include "script/ScriptValues.h"

#include "foundation/Logger.h"
#include "foundation/Ref.h"
#include "script/ScriptController.h"

#include <cstdio>
#include <cxxabi.h>

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>

namespace tessera
{
namespace
{

// Reporter names are part of the log format that tests and log readers match, so they are fixed
// text rather than the name of whichever function happens to send the report.
const char* const LUA_STRING_FROM_ENUM_GLOBAL_REPORTER = "tessera::lua_stringFromEnumGlobal";
const char* const SCRIPT_UTIL_GET_OBJECT_POINTER_REPORTER = "tessera::ScriptUtil::getObjectPointer";
const char* const SCRIPT_UTIL_GET_STRING_REPORTER = "tessera::ScriptUtil::getString";

const char* const bindingMetatable = "tessera.Binding";

// A fixed log format: the reporter part of the unbound-base report.
const char* const UNBOUND_BASE_REPORTER = "tessera::ClassBinding::base";

// The registry key (its address) of the set of bound-class metatables. It tells the binding
// layer's own objects from foreign userdata (an io file, say), so that a script-side cast never
// turns one into an engine object; kept in the registry, scripts never see it in a metatable.
const char BOUND_CLASSES_KEY = 0;

// Every enumeration a script has been told about, for "[Type]" in signatures. Never freed:
// statics must stay trivially destructible.
std::vector<const EnumTable*>* enumTables = nullptr;

int dispatch(lua_State* L)
{
    auto* binding = static_cast<ScriptUtil::Binding*>(lua_touserdata(L, lua_upvalueindex(1)));
    ScriptUtil::CallError error;
    const int results = binding->call(L, error);
    if (results < 0)
        return ScriptUtil::raise(L, error);
    return results;
}

int destroyBinding(lua_State* L)
{
    static_cast<ScriptUtil::Binding*>(lua_touserdata(L, 1))->~Binding();
    return 0;
}

std::string expectedCounts(std::vector<int> counts)
{
    std::sort(counts.begin(), counts.end());
    counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
    std::string text;
    for (size_t i = 0; i < counts.size(); ++i)
    {
        if (i > 0)
            text += i + 1 == counts.size() ? " or " : ", ";
        text += std::to_string(counts[i]);
    }
    return text;
}

// Splits "A::B::C" into its scopes.
std::vector<std::string> scopesOf(const char* qualifiedName)
{
    std::vector<std::string> parts;
    std::string name = qualifiedName ? qualifiedName : "";
    size_t start = 0;
    for (size_t at; (at = name.find("::", start)) != std::string::npos; start = at + 2)
        parts.push_back(name.substr(start, at - start));
    parts.push_back(name.substr(start));
    return parts;
}

// Pushes the table at `parts[0..count)`, creating missing tables (globals at the top level).
void pushTablePath(lua_State* L, const std::vector<std::string>& parts, size_t count)
{
    lua_pushglobaltable(L);
    for (size_t i = 0; i < count; ++i)
    {
        lua_getfield(L, -1, parts[i].c_str());
        if (!lua_istable(L, -1))
        {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushvalue(L, -1);
            lua_setfield(L, -3, parts[i].c_str());
        }
        lua_remove(L, -2);
    }
}

// The set maps each metatable to its class's joined name.
void markBoundClass(lua_State* L, int metatable, const char* joined)
{
    metatable = lua_absindex(L, metatable);
    lua_rawgetp(L, LUA_REGISTRYINDEX, &BOUND_CLASSES_KEY);
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_rawsetp(L, LUA_REGISTRYINDEX, &BOUND_CLASSES_KEY);
    }
    lua_pushvalue(L, metatable);
    lua_pushstring(L, joined);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

// Raw lookups only: a foreign metatable's own handlers never run.
// The joined name of a bound class's metatable; empty for anything else.
std::string boundClassName(lua_State* L, int metatable)
{
    metatable = lua_absindex(L, metatable);
    std::string name;
    if (!lua_istable(L, metatable))
        return name;
    lua_rawgetp(L, LUA_REGISTRYINDEX, &BOUND_CLASSES_KEY);
    if (lua_istable(L, -1))
    {
        lua_pushvalue(L, metatable);
        lua_rawget(L, -2);
        if (lua_type(L, -1) == LUA_TSTRING)
            name = lua_tostring(L, -1);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return name;
}

bool isBoundClass(lua_State* L, int metatable)
{
    metatable = lua_absindex(L, metatable);
    lua_rawgetp(L, LUA_REGISTRYINDEX, &BOUND_CLASSES_KEY);
    bool bound = false;
    if (lua_istable(L, -1))
    {
        lua_pushvalue(L, metatable);
        lua_rawget(L, -2);
        bound = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return bound;
}

bool hasMetatable(lua_State* L, int index, const char* metatable)
{
    if (!lua_getmetatable(L, index))
        return false;
    luaL_getmetatable(L, metatable);
    const bool equal = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return equal;
}

bool hasClassMetatable(lua_State* L, int index, const void* classKey)
{
    if (!lua_getmetatable(L, index))
        return false;
    lua_rawgetp(L, LUA_REGISTRYINDEX, classKey);
    const bool equal = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return equal;
}

} // namespace

int ScriptUtil::Binding::call(lua_State* L, CallError& error) const
{
    // Every bound call comes through here: the list of arities is built only for the message.
    const int count = lua_gettop(L);
    bool countMatches = false;
    for (const Overload& overload : overloads)
    {
        if (overload.arity != count)
            continue;
        countMatches = true;
        if (overload.accepts(L))
            return overload.call(L, overload.function.get(), error);
    }
    if (!countMatches)
    {
        std::vector<int> counts;
        for (const Overload& overload : overloads)
            counts.push_back(overload.arity);
        return fail(L, error, "Invalid number of parameters (expected %s).", expectedCounts(counts).c_str()) ? 0 : -1;
    }
    fail(L, error, "%s - Failed to match the given parameters to a valid function signature.", name.c_str());
    return -1;
}

ScriptUtil::Overload ScriptUtil::makeOverload(const OverloadEntry& entry)
{
    Overload overload{entry.arity, entry.accepts, entry.call, nullptr};
    if (entry.size > 0)
    {
        // Function and member-function pointers are plain bytes: one storage type keeps them all.
        overload.function = std::shared_ptr<void>(::operator new(entry.size), &releaseStored);
        std::memcpy(overload.function.get(), entry.function, entry.size);
    }
    return overload;
}

bool ScriptUtil::refuseSelf(lua_State* L, CallError& error, int index, const char* metatable)
{
    error.argument = index;
    fail(L, error, "'%s' expected.", metatable);
    error.kind = CallError::ARGUMENT;
    return false;
}

int ScriptUtil::refuseCall(lua_State* L, CallError& error, const std::string& message)
{
    fail(L, error, "%s", message.c_str());
    return -1;
}

ScriptUtil::Binding* ScriptUtil::pushBinding(lua_State* L, const std::string& name)
{
    void* memory = lua_newuserdata(L, sizeof(Binding));
    Binding* binding = new (memory) Binding();
    binding->name = name;
    if (luaL_newmetatable(L, bindingMetatable))
    {
        lua_pushcfunction(L, &destroyBinding);
        lua_setfield(L, -2, "__gc");
    }
    lua_setmetatable(L, -2);
    lua_pushcclosure(L, &dispatch, 1);
    return binding;
}

std::string ScriptUtil::joinedName(const char* qualifiedName)
{
    std::string joined;
    for (const std::string& part : scopesOf(qualifiedName))
        joined += part;
    return joined;
}

void ScriptUtil::pushClassTable(lua_State* L, const char* qualifiedName)
{
    const std::vector<std::string> parts = scopesOf(qualifiedName);
    pushTablePath(L, parts, parts.size());
}

void ScriptUtil::registerClass(lua_State* L, const char* qualifiedName, lua_CFunction finalizer)
{
    const std::string joined = joinedName(qualifiedName);
    luaL_newmetatable(L, joined.c_str());
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "__index");
    markBoundClass(L, -1, joined.c_str());
    if (finalizer)
    {
        lua_pushcfunction(L, finalizer);
        lua_setfield(L, -2, "__gc");
    }
    pushClassTable(L, qualifiedName);
    lua_pushvalue(L, -2);
    lua_setfield(L, -2, "__metatable");
    lua_pop(L, 2);
}

namespace
{
// Registry key of the table from the joined name of each counted class to its view as a Ref.
const char REF_VIEWS_KEY = 0;
void rememberRefView(lua_State* L, const char* derived, ScriptUtil::Upcast upcast);
void forgetLent(Ref* object);
} // namespace

void ScriptUtil::registerDerived(lua_State* L, const char* base, const char* derived, Upcast upcast, Upcast downcast)
{
    if (ScriptController* controller = ScriptController::fromState(L))
        controller->addDerivedClass(base, {derived, upcast, downcast});
    if (std::strcmp(base, "Ref") == 0)
        rememberRefView(L, derived, upcast);
}

bool ScriptUtil::isClassRegistered(lua_State* L, const char* joined)
{
    luaL_getmetatable(L, joined);
    const bool registered = lua_istable(L, -1) && isBoundClass(L, -1);
    lua_pop(L, 1);
    return registered;
}

void ScriptUtil::reportUnboundBase(const char* qualifiedName, const char* base)
{
    int status = 0;
    char* readable = abi::__cxa_demangle(base, nullptr, nullptr, &status);
    std::string name = status == 0 && readable ? readable : base;
    std::free(readable);
    Logger::fatal(UNBOUND_BASE_REPORTER, "Class '%s' is bound before its base class '%s'; bind the base class first.",
                  qualifiedName, name.c_str());
}

void ScriptUtil::registerEnum(lua_State* L, const EnumTable& table)
{
    if (!enumTables)
        enumTables = new std::vector<const EnumTable*>();
    if (!findEnum(table.type))
        enumTables->push_back(&table);

    std::vector<std::string> parts = scopesOf(table.type);
    pushTablePath(L, parts, parts.size() - 1);
    for (size_t i = 0; i < table.count; ++i)
    {
        lua_pushstring(L, table.names[i].name);
        lua_setfield(L, -2, table.names[i].name);
    }
    lua_pop(L, 1);
}

const EnumTable* ScriptUtil::findEnum(const char* type)
{
    if (!enumTables || !type)
        return nullptr;
    for (const EnumTable* table : *enumTables)
    {
        if (std::strcmp(table->type, type) == 0)
            return table;
    }
    return nullptr;
}

std::string ScriptUtil::stringFromEnumGlobal(const std::string& type, int value)
{
    const EnumTable* table = findEnum(type.c_str());
    if (!table)
        Logger::fatal(LUA_STRING_FROM_ENUM_GLOBAL_REPORTER, "Unrecognized enumeration type '%s'.", type.c_str());
    return table->nameOf(value);
}

namespace
{

// Registry keys: the set of tracked class names, and per lent object (a light userdata: the
// object's Ref for a counted one, else its pointer as pushed) the weak set of the values lent it.
const char TRACKED_CLASSES_KEY = 0;
const char LENT_VALUES_KEY = 0;

// The table at a registry key, made on first use when `make`; pushes it, or nothing (false).
bool pushRegistryTable(lua_State* L, const void* key, bool make)
{
    lua_rawgetp(L, LUA_REGISTRYINDEX, key);
    if (lua_istable(L, -1))
        return true;
    lua_pop(L, 1);
    if (!make)
        return false;
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, key);
    return true;
}

void rememberRefView(lua_State* L, const char* derived, ScriptUtil::Upcast upcast)
{
    pushRegistryTable(L, &REF_VIEWS_KEY, true);
    auto* stored = static_cast<ScriptUtil::Upcast*>(lua_newuserdata(L, sizeof(ScriptUtil::Upcast)));
    *stored = upcast;
    lua_setfield(L, -2, derived);
    lua_pop(L, 1);
    Ref::setLentHook(&forgetLent);
}

void forgetLent(Ref* object)
{
    scriptValues::forget(object);
}

// The Ref of `instance` pushed as `metatable`, or null for a class that is not counted.
Ref* refOf(lua_State* L, void* instance, const char* metatable)
{
    if (std::strcmp(metatable, "Ref") == 0)
        return static_cast<Ref*>(instance);
    if (!pushRegistryTable(L, &REF_VIEWS_KEY, false))
        return nullptr;
    lua_getfield(L, -1, metatable);
    const auto* upcast = static_cast<const ScriptUtil::Upcast*>(lua_touserdata(L, -1));
    lua_pop(L, 2);
    return upcast ? static_cast<Ref*>((*upcast)(instance)) : nullptr;
}

// The value on top of the stack was lent `instance`: remembered when it is counted (the object
// then calls forget as it goes) or its class is tracked.
void rememberLent(lua_State* L, void* instance, const char* metatable)
{
    const int value = lua_gettop(L);
    if (Ref* counted = refOf(L, instance, metatable))
    {
        counted->markLent();
        instance = counted;
    }
    else
    {
        if (!pushRegistryTable(L, &TRACKED_CLASSES_KEY, false))
            return;
        lua_getfield(L, -1, metatable);
        const bool tracked = lua_toboolean(L, -1) != 0;
        lua_pop(L, 2);
        if (!tracked)
            return;
    }
    pushRegistryTable(L, &LENT_VALUES_KEY, true);
    lua_rawgetp(L, -1, instance);
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_newtable(L);
        lua_pushliteral(L, "k");
        lua_setfield(L, -2, "__mode");
        lua_setmetatable(L, -2);
        lua_pushvalue(L, -1);
        lua_rawsetp(L, -3, instance);
    }
    lua_pushvalue(L, value);
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
    lua_pop(L, 2);
}

} // namespace

void scriptValues::track(lua_State* L, const char* metatable)
{
    pushRegistryTable(L, &TRACKED_CLASSES_KEY, true);
    lua_pushboolean(L, 1);
    lua_setfield(L, -2, metatable);
    lua_pop(L, 1);
}

void scriptValues::forget(void* instance)
{
    ScriptController* controller = ScriptController::getActive();
    lua_State* L = controller ? controller->getLuaState() : nullptr;
    if (!L || !instance || !pushRegistryTable(L, &LENT_VALUES_KEY, false))
        return;
    lua_rawgetp(L, -1, instance);
    if (lua_istable(L, -1))
    {
        lua_pushnil(L);
        while (lua_next(L, -2) != 0)
        {
            lua_pop(L, 1);
            if (auto* object = static_cast<ScriptUtil::LuaObject*>(lua_touserdata(L, -1)))
            {
                object->instance = nullptr;
                object->origin = nullptr;
            }
        }
    }
    lua_pop(L, 1);
    lua_pushnil(L);
    lua_rawsetp(L, -2, instance);
    lua_pop(L, 1);
}

void ScriptUtil::pushObject(lua_State* L, void* instance, const char* metatable, bool owned)
{
    if (!instance)
    {
        lua_pushnil(L);
        return;
    }
    auto* object = static_cast<LuaObject*>(lua_newuserdata(L, sizeof(LuaObject)));
    object->instance = instance;
    object->owned = owned;
    object->added = 0;
    object->origin = instance;
    luaL_getmetatable(L, metatable);
    lua_pushvalue(L, -1);
    lua_setmetatable(L, -3);
    lua_setuservalue(L, -2);
    if (!owned)
        rememberLent(L, instance, metatable);
}

bool ScriptUtil::recast(lua_State* L, int index, const char* target)
{
    index = lua_absindex(L, index);
    auto* object = static_cast<LuaObject*>(lua_touserdata(L, index));
    lua_getuservalue(L, index);
    const std::string origin = boundClassName(L, -1);
    lua_pop(L, 1);
    if (origin.empty() || !target)
        return false;
    // An emptied value (released) keeps no pointer to cast: only its class changes.
    void* const from = object->instance ? object->origin : nullptr;
    void* cast = from;
    bool along = origin == target;
    ScriptController* controller = ScriptController::fromState(L);
    if (!along && controller)
    {
        if (const auto* derived = controller->getDerivedClasses(target))
        {
            for (const ScriptController::DerivedClass& candidate : *derived)
            {
                if (candidate.name == origin)
                {
                    along = true;
                    cast = from ? candidate.upcast(from) : nullptr;
                    break;
                }
            }
        }
    }
    if (!along && controller)
    {
        if (const auto* derived = controller->getDerivedClasses(origin))
        {
            for (const ScriptController::DerivedClass& candidate : *derived)
            {
                if (candidate.name == target && candidate.downcast)
                {
                    cast = from ? candidate.downcast(from) : nullptr;
                    along = cast || !from;
                    break;
                }
            }
        }
    }
    if (!along)
        return false;
    object->instance = cast;
    luaL_getmetatable(L, target);
    lua_setmetatable(L, index);
    return true;
}

void ScriptUtil::retype(lua_State* L, int index, void* instance, const char* metatable)
{
    index = lua_absindex(L, index);
    auto* object = static_cast<LuaObject*>(lua_touserdata(L, index));
    object->instance = instance;
    object->origin = instance;
    luaL_getmetatable(L, metatable);
    lua_pushvalue(L, -1);
    lua_setmetatable(L, index);
    lua_setuservalue(L, index);
}

ScriptUtil::LuaObject* ScriptUtil::collectable(lua_State* L, int index, const char* metatable)
{
    if (!isBoundObject(L, index))
        return nullptr;
    auto* object = static_cast<LuaObject*>(lua_touserdata(L, index));
    if (!object->owned || !object->instance)
        return nullptr;
    lua_getuservalue(L, index);
    luaL_getmetatable(L, metatable);
    const bool cameAsThis = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 1);
    if (cameAsThis)
    {
        lua_pop(L, 1);
        return object;
    }
    // A value recast to this class: the finaliser of the class it came as ends it.
    if (hasMetatable(L, index, metatable) && lua_istable(L, -1))
    {
        lua_pushliteral(L, "__gc");
        lua_rawget(L, -2);
        if (lua_tocfunction(L, -1))
        {
            lua_pushvalue(L, index);
            lua_call(L, 1, 0);
        }
        else
            lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return nullptr;
}

ScriptUtil::LuaObject* ScriptUtil::getSelf(lua_State* L, int index, const char* metatable)
{
    if (lua_type(L, index) != LUA_TUSERDATA || !hasMetatable(L, index, metatable))
        return nullptr;
    return static_cast<LuaObject*>(lua_touserdata(L, index));
}

ScriptUtil::LuaObject* ScriptUtil::getSelf(lua_State* L, int index, const void* classKey)
{
    if (lua_type(L, index) != LUA_TUSERDATA || !hasClassMetatable(L, index, classKey))
        return nullptr;
    return static_cast<LuaObject*>(lua_touserdata(L, index));
}

void* ScriptUtil::getObjectPointer(lua_State* L, int index, const char* metatable, bool nonNull, bool* success,
                                   int parameter)
{
    return getObjectPointer(L, index, nullptr, metatable, nonNull, success, parameter);
}

void* ScriptUtil::getObjectPointer(lua_State* L, int index, const void* classKey, const char* metatable, bool nonNull,
                                   bool* success, int parameter)
{
    *success = false;
    void* pointer = nullptr;
    if (lua_type(L, index) == LUA_TUSERDATA)
    {
        auto* object = static_cast<LuaObject*>(lua_touserdata(L, index));
        if (classKey ? hasClassMetatable(L, index, classKey) : hasMetatable(L, index, metatable))
        {
            pointer = object->instance;
            *success = true;
        }
        else if (ScriptController* controller = ScriptController::fromState(L))
        {
            if (const auto* derived = controller->getDerivedClasses(metatable))
            {
                for (const ScriptController::DerivedClass& candidate : *derived)
                {
                    if (hasMetatable(L, index, candidate.name.c_str()))
                    {
                        pointer = object->instance ? candidate.upcast(object->instance) : nullptr;
                        *success = true;
                        break;
                    }
                }
            }
        }
        if (!*success)
            return nullptr;
    }
    else if (!lua_isnil(L, index))
        return nullptr;

    if (!pointer && nonNull)
    {
        Logger::report(Logger::LEVEL_WARN, SCRIPT_UTIL_GET_OBJECT_POINTER_REPORTER,
                       "Attempting to pass NULL for required non-NULL parameter at index %d (likely a reference or "
                       "by-value parameter).",
                       parameter);
        *success = false;
        return nullptr;
    }
    *success = true;
    return pointer;
}

const char* ScriptUtil::getString(lua_State* L, int index, bool isStdString)
{
    if (lua_type(L, index) == LUA_TSTRING)
        return lua_tostring(L, index);
    if (lua_isnil(L, index) && !isStdString)
        return nullptr;
    Logger::fatal(SCRIPT_UTIL_GET_STRING_REPORTER, "Invalid string parameter (index = %d).", index);
}

bool ScriptUtil::fail(lua_State* L, CallError& error, const char* format, ...)
{
    // The C library's formatting, not Lua's: bindings format sizes and fractions (%zu, %.0f),
    // which lua_pushvfstring refuses with an error of its own.
    char message[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    lua_pushstring(L, message);
    error.kind = CallError::MESSAGE;
    return false;
}

int ScriptUtil::raise(lua_State* L, const CallError& error)
{
    if (error.kind == CallError::ARGUMENT)
        return luaL_argerror(L, error.argument, lua_tostring(L, -1));
    return lua_error(L);
}

bool ScriptUtil::isBoundObject(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TUSERDATA || lua_rawlen(L, index) != sizeof(LuaObject))
        return false;
    if (!lua_getmetatable(L, index))
        return false;
    const bool bound = isBoundClass(L, -1);
    lua_pop(L, 1);
    return bound;
}

} // namespace tessera

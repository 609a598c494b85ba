#include "script/ScriptUtil.h"
#include "script/ScriptValues.h"

#include "foundation/LentObjects.h"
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

// Registry keys: per object that values are registered under (a light userdata: a counted
// object's Ref, or a tracked object as it was pushed) the weak set of those values; the values
// a script call was lent for its length, in the order lent; each bound class's key by its name.
const char LENT_VALUES_KEY = 0;
const char CALL_LENT_KEY = 0;
const char CLASS_TAGS_KEY = 0;

bool pushRegistryTable(lua_State* L, const void* key, bool make);
void forgetLent(Ref* object);
int collectValue(lua_State* L);
void settleValue(lua_State* L, ScriptUtil::LuaObject* object);

// At most this many arguments are looked at for holding: no bound function takes more, so a call
// with more finds no overload.
constexpr int HELD_ARGUMENTS = 24;

/**
 * What a bound call works on, held for its length, whatever runs meanwhile (a log sink while
 * the arguments convert, a script the engine calls): a reference on the counted object behind
 * each argument (the object of the call among them; for a part, its owner), and every argument
 * value marked busy, so that a finaliser a script calls on it waits for the call. A part of an
 * object the script owns outright needs no more: its value, an argument on the stack, holds
 * the object. The parts an owner may drop while it lives are noted in `error`, for the call to
 * check once its arguments are converted.
 */
class CallHolds
{
public:
    CallHolds(lua_State* L, ScriptUtil::CallError& error, bool holdCounts)
    {
        const int top = lua_gettop(L);
        const int count = top < HELD_ARGUMENTS ? top : HELD_ARGUMENTS;
        for (int index = 1; index <= count; ++index)
        {
            ScriptUtil::LuaObject* object = ScriptUtil::boundObject(L, index);
            if (!object)
                continue;
            ++object->busy;
            _objects[_count] = object;
            // An object on its way out (a destructor handing it to a script) is not held again.
            Ref* counted =
                object->instance && holdCounts ? (object->counted ? object->counted : object->root) : nullptr;
            if (counted && counted->getRefCount() > 0)
                counted->addRef();
            else
                counted = nullptr;
            _held[_count++] = counted;
            if (object->instance && object->watch && !object->counted)
                error.watched[error.watchedCount++] = {object, index};
        }
    }
    CallHolds(const CallHolds&) = delete;
    CallHolds& operator=(const CallHolds&) = delete;

    /** Gives everything back; a value a script finalised meanwhile ends now. */
    void release(lua_State* L)
    {
        for (int i = 0; i < _count; ++i)
        {
            ScriptUtil::LuaObject* object = _objects[i];
            if (--object->busy == 0 && object->doomed)
                settleValue(L, object);
        }
        for (int i = 0; i < _count; ++i)
        {
            if (_held[i])
                _held[i]->release();
        }
        _count = 0;
    }

private:
    ScriptUtil::LuaObject* _objects[HELD_ARGUMENTS];
    Ref* _held[HELD_ARGUMENTS];
    int _count = 0;
};

int dispatch(lua_State* L)
{
    auto* binding = static_cast<ScriptUtil::Binding*>(lua_touserdata(L, lua_upvalueindex(1)));
    ScriptUtil::CallError error;
    CallHolds holds(L, error, binding->holds);
    const int results = binding->call(L, error);
    // Given back before an error is raised: raising leaves this frame without its destructors.
    holds.release(L);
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

void ScriptUtil::registerClass(lua_State* L, const char* qualifiedName, ClassTag& tag)
{
    const std::string joined = joinedName(qualifiedName);
    luaL_newmetatable(L, joined.c_str());
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "__index");
    markBoundClass(L, -1, joined.c_str());
    // The finaliser knows its class: handed a value of another (scripts reach every finaliser
    // through the metatables), it leaves it alone.
    lua_pushlightuserdata(L, &tag);
    lua_pushcclosure(L, &collectValue, 1);
    lua_setfield(L, -2, "__gc");
    // Calls find the metatable by the class's key, and name-based pushes the key by the name;
    // both in the registry, which scripts never see.
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &tag);
    pushRegistryTable(L, &CLASS_TAGS_KEY, true);
    lua_pushlightuserdata(L, &tag);
    lua_setfield(L, -2, joined.c_str());
    lua_pop(L, 1);
    pushClassTable(L, qualifiedName);
    lua_pushvalue(L, -2);
    lua_setfield(L, -2, "__metatable");
    lua_pop(L, 2);
}

const ScriptUtil::ClassTag* ScriptUtil::tagOf(lua_State* L, const char* joined)
{
    if (!joined || !pushRegistryTable(L, &CLASS_TAGS_KEY, false))
        return nullptr;
    lua_getfield(L, -1, joined);
    const auto* tag = static_cast<const ClassTag*>(lua_touserdata(L, -1));
    lua_pop(L, 2);
    return tag;
}

void ScriptUtil::registerDerived(lua_State* L, const char* base, const char* derived, const void* derivedKey,
                                 Upcast upcast, Upcast downcast)
{
    if (ScriptController* controller = ScriptController::fromState(L))
        controller->addDerivedClass(base, {derived, upcast, downcast, derivedKey});
    // A counted object lent to a script empties its values as it goes.
    if (std::strcmp(base, "Ref") == 0)
        Ref::setLentHook(&forgetLent);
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

void forgetLent(Ref* object)
{
    scriptValues::forget(object);
}

/**
 * The holder of an object a script owns outright (uncounted) once its value lends parts of it:
 * the script's value and the parts' values share it, and the last of them ends the object.
 * Handed to the engine, it ends nothing.
 */
class SharedOwnership : public Ref
{
public:
    SharedOwnership(void* object, void (*dispose)(void*)) : _object(object), _dispose(dispose) {}

    void handOver() { _object = nullptr; }

protected:
    ~SharedOwnership() override
    {
        if (_object)
            _dispose(_object);
    }

private:
    void* _object;
    void (*_dispose)(void*);
};

// Registers the value on top of the stack under `key`: forget(key) empties it.
void registerUnder(lua_State* L, void* key)
{
    const int value = lua_gettop(L);
    pushRegistryTable(L, &LENT_VALUES_KEY, true);
    lua_rawgetp(L, -1, key);
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_newtable(L);
        lua_pushliteral(L, "k");
        lua_setfield(L, -2, "__mode");
        lua_setmetatable(L, -2);
        lua_pushvalue(L, -1);
        lua_rawsetp(L, -3, key);
    }
    lua_pushvalue(L, value);
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
    lua_pop(L, 2);
}

// The value on top of the stack is tied to the counted object `root`: it empties as `root` goes.
void tieTo(lua_State* L, Ref* root)
{
    root->markLent();
    registerUnder(L, root);
}

// The shared holder of the object a script owns outright at `owner`, made the first time it lends.
Ref* sharedHolder(ScriptUtil::LuaObject* owner)
{
    if (!owner->holder && owner->owned && owner->origin && owner->originTag->dispose)
        owner->holder = new SharedOwnership(owner->origin, owner->originTag->dispose);
    return owner->holder;
}

// Ties the lent value on top of the stack to what lent it (see ScriptUtil::LuaObject).
void lend(lua_State* L, ScriptUtil::LuaObject* object, int lender)
{
    if (object->counted)
    {
        tieTo(L, object->counted);
        return;
    }
    if (lender == ScriptUtil::LENT_FOR_CALL && (object->tag->plain || object->tag->tracked))
    {
        // The engine's own services (the controller, say) are passed too: they stay lent.
        if (ScriptController* controller = ScriptController::fromState(L))
            controller->lendForCall(lua_gettop(L));
    }
    if (ScriptUtil::LuaObject* from = lender > 0 ? ScriptUtil::boundObject(L, lender) : nullptr)
    {
        // A value emptied by its release while the call runs still names its count (the call
        // holds the object); one emptied as its object went names none.
        object->root = from->counted ? from->counted : from->root;
        if (object->root)
            tieTo(L, object->root);
        else if (Ref* shared = sharedHolder(from))
        {
            shared->addRef();
            object->holder = shared;
        }
        object->watch = from->watch;
    }
    if (object->tag->tracked)
        object->watch = object->origin;
    if (object->watch)
        registerUnder(L, object->watch);
}

// The value's object as it knows it stops being reachable through it (the value keeps what it
// holds until it is collected).
void empty(ScriptUtil::LuaObject* object)
{
    object->instance = nullptr;
    object->origin = nullptr;
}

/**
 * Gives back everything a value holds, once: the references the script added through it and
 * its own (counted), the object it owns (deleted), the holder it shares. Never more than it
 * holds: an object that went meanwhile (the value is empty) is given back nothing.
 */
void settleValue(lua_State* L, ScriptUtil::LuaObject* object)
{
    (void)L;
    Ref* const counted = object->counted;
    Ref* const holder = object->holder;
    object->root = nullptr;
    void* const origin = object->origin;
    const ScriptUtil::ClassTag* const tag = object->originTag;
    unsigned int releases = object->added + (object->owned ? 1u : 0u);
    const bool owned = object->owned;
    empty(object);
    object->counted = nullptr;
    object->holder = nullptr;
    object->added = 0;
    object->owned = false;
    object->doomed = false;
    if (origin)
    {
        if (counted)
        {
            for (; releases > 0; --releases)
                counted->release();
        }
        else if (owned && !holder && tag && tag->dispose)
            tag->dispose(origin);
    }
    if (holder)
        holder->release();
}

// The finaliser of every bound class (its tag the upvalue): a value of another class, handed to
// it by a script, is left alone; one a call is working on ends when the call is done.
int collectValue(lua_State* L)
{
    ScriptUtil::LuaObject* object = ScriptUtil::boundObject(L, 1);
    if (!object || object->tag != lua_touserdata(L, lua_upvalueindex(1)))
        return 0;
    if (object->busy > 0)
    {
        object->doomed = true;
        return 0;
    }
    settleValue(L, object);
    return 0;
}

} // namespace

void scriptValues::track(lua_State* L, const char* metatable)
{
    if (const ScriptUtil::ClassTag* tag = ScriptUtil::tagOf(L, metatable))
        const_cast<ScriptUtil::ClassTag*>(tag)->tracked = true;
    // The layers below the scripts tell of their tracked objects' ends through this hook.
    lentObjects::setHook(&forget);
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
            if (ScriptUtil::LuaObject* object = ScriptUtil::boundObject(L, -1))
            {
                empty(object);
                // A counted object that goes takes its count with it, and its parts' tie.
                if (object->counted == instance)
                    object->counted = nullptr;
                if (object->root == instance)
                    object->root = nullptr;
            }
        }
    }
    lua_pop(L, 1);
    lua_pushnil(L);
    lua_rawsetp(L, -2, instance);
    lua_pop(L, 1);
}

void scriptValues::emptyCallLent(lua_State* L, int from, int to)
{
    if (to <= from || !pushRegistryTable(L, &CALL_LENT_KEY, false))
        return;
    for (int i = to; i > from; --i)
    {
        lua_rawgeti(L, -1, i);
        if (ScriptUtil::LuaObject* object = ScriptUtil::boundObject(L, -1))
            empty(object);
        lua_pop(L, 1);
        lua_pushnil(L);
        lua_rawseti(L, -2, i);
    }
    lua_pop(L, 1);
}

void scriptValues::keepCallLent(lua_State* L, int index, int slot)
{
    index = lua_absindex(L, index);
    pushRegistryTable(L, &CALL_LENT_KEY, true);
    lua_pushvalue(L, index);
    lua_rawseti(L, -2, slot);
    lua_pop(L, 1);
}

void ScriptUtil::pushObject(lua_State* L, void* instance, const ClassTag* tag, bool owned, int lender)
{
    if (!instance || !tag)
    {
        lua_pushnil(L);
        return;
    }
    if (lender > 0)
        lender = lua_absindex(L, lender);
    auto* object = static_cast<LuaObject*>(lua_newuserdata(L, sizeof(LuaObject)));
    object->self = object;
    object->tag = tag;
    object->instance = instance;
    object->originTag = tag;
    object->origin = instance;
    object->counted = tag->counted ? tag->counted(instance) : nullptr;
    object->root = nullptr;
    object->holder = nullptr;
    // An object of a tracked class: what its values lend empties as it goes, owned or not.
    object->watch = tag->tracked ? instance : nullptr;
    object->added = 0;
    object->busy = 0;
    object->owned = owned;
    object->doomed = false;
    lua_rawgetp(L, LUA_REGISTRYINDEX, tag);
    lua_setmetatable(L, -2);
    if (!owned)
        lend(L, object, lender);
}

void ScriptUtil::pushObject(lua_State* L, void* instance, const char* metatable, bool owned, int lender)
{
    if (!instance)
    {
        lua_pushnil(L);
        return;
    }
    if (const ClassTag* tag = tagOf(L, metatable))
    {
        pushObject(L, instance, tag, owned, lender);
        return;
    }
    // A class nothing bound: a value no call takes, standing in the argument's place.
    auto* object = static_cast<LuaObject*>(lua_newuserdata(L, sizeof(LuaObject)));
    std::memset(object, 0, sizeof(LuaObject));
}

void ScriptUtil::handOver(lua_State* L, int index, Ref* owner)
{
    LuaObject* object = boundObject(L, index);
    if (!object || !object->owned || object->counted)
        return;
    object->owned = false;
    // The parts it lent meanwhile stay tied to it: its class is tracked, so they empty as it goes.
    if (object->holder)
        static_cast<SharedOwnership*>(object->holder)->handOver();
    lua_pushvalue(L, index);
    if (object->watch)
        registerUnder(L, object->watch);
    object->root = owner;
    if (owner)
        tieTo(L, owner);
    lua_pop(L, 1);
}

bool ScriptUtil::recast(lua_State* L, int index, const char* target)
{
    index = lua_absindex(L, index);
    LuaObject* object = boundObject(L, index);
    const ClassTag* targetTag = tagOf(L, target);
    if (!object || !object->originTag || !object->originTag->joined || !targetTag)
        return false;
    const std::string origin = *object->originTag->joined;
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
    object->tag = targetTag;
    lua_rawgetp(L, LUA_REGISTRYINDEX, targetTag);
    lua_setmetatable(L, index);
    return true;
}

void ScriptUtil::retype(lua_State* L, int index, void* instance, const char* metatable)
{
    index = lua_absindex(L, index);
    LuaObject* object = boundObject(L, index);
    const ClassTag* tag = tagOf(L, metatable);
    if (!object || !tag)
        return;
    object->instance = instance;
    object->origin = instance;
    object->tag = tag;
    object->originTag = tag;
    lua_rawgetp(L, LUA_REGISTRYINDEX, tag);
    lua_setmetatable(L, index);
}

ScriptUtil::LuaObject* ScriptUtil::getSelf(lua_State* L, int index, const char* metatable)
{
    LuaObject* object = boundObject(L, index);
    return object && object->tag && object->tag == tagOf(L, metatable) ? object : nullptr;
}

void* ScriptUtil::getObjectPointer(lua_State* L, int index, const char* metatable, bool nonNull, bool* success,
                                   int parameter)
{
    return getObjectPointer(L, index, tagOf(L, metatable), metatable, nonNull, success, parameter);
}

void* ScriptUtil::getObjectPointer(lua_State* L, int index, const void* classKey, const char* metatable, bool nonNull,
                                   bool* success, int parameter)
{
    *success = false;
    void* pointer = nullptr;
    if (lua_type(L, index) == LUA_TUSERDATA)
    {
        LuaObject* object = boundObject(L, index);
        if (!object || !object->tag)
            return nullptr;
        if (object->tag == classKey)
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
                    if (candidate.key == object->tag)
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

} // namespace tessera

/*
 * Converts a script call's arguments through a call table and calls the bound function, and builds
 * the Lua side of class bindings. An overload's stored bytes are a CallTable pointer, then the
 * function's bytes, then a SharedSelf for shared members. The two call paths unpack these bytes,
 * load each argument into a slot in a stack buffer, check watched objects and invoke. LoadedSlots
 * destroys whatever converters were constructed. ClassBindingCore registers the class and keeps
 * one Binding per name, on the metatable for members or on the class table otherwise. The Ref
 * members adjust the script's own counts on a LuaObject.
 */
#include "script/ScriptBinding.h"

#include <cstdio>
#include <map>
#include <vector>

namespace tessera
{
namespace binding
{

namespace
{

/** The converters a call has constructed that need destroying, destroyed when the call leaves, however it leaves. */
class LoadedSlots
{
public:
    LoadedSlots() = default;
    // Copying is refused so that each converter is destroyed exactly once.
    LoadedSlots(const LoadedSlots&) = delete;
    LoadedSlots& operator=(const LoadedSlots&) = delete;
    ~LoadedSlots() { destroy(); }

    void added(void (*destroy)(void*), void* slot)
    {
        // Converters with nothing to destroy are not recorded.
        if (!destroy)
            return;
        _destroy[_count] = destroy;
        _slots[_count] = slot;
        ++_count;
    }

    void destroy()
    {
        // Destroys in reverse order of construction. The count reaches zero, so the destructor
        // does nothing after an explicit destroy().
        for (; _count > 0; --_count)
            _destroy[_count - 1](_slots[_count - 1]);
    }

private:
    void (*_destroy[MAX_PARAMETERS])(void*);
    void* _slots[MAX_PARAMETERS];
    int _count = 0;
};

} // namespace

namespace
{

/**
 * Whether the arguments whose owner may drop them are still there once every argument is
 * converted (a log sink may have run meanwhile and dropped one): the call must not run on what
 * has gone. False with the refusal set otherwise.
 */
[[gnu::noinline]] bool stillThere(lua_State* L, const CallTable* table, ScriptUtil::CallError& error)
{
    // Only the first vanished argument is reported; arguments whose object still has its instance
    // pass.
    for (int i = 0; i < error.watchedCount; ++i)
    {
        const ScriptUtil::CallError::Watched& watched = error.watched[i];
        if (watched.object->instance)
            continue;
        const std::string* name = watched.object->tag ? watched.object->tag->joined : nullptr;
        // Stack index 1 is the object itself when the table skips it, so it is refused as self.
        // Otherwise the script's number is shown: watched index 3 with one skipped reports
        // parameter 2.
        if (watched.index == 1 && table->skipped)
            return ScriptUtil::refuseSelf(L, error, 1, name ? name->c_str() : "");
        return ScriptUtil::fail(L, error, "Failed to convert parameter %d to type '%s'.",
                                watched.index - table->skipped, name ? name->c_str() : "");
    }
    return true;
}

/** Loads the arguments from `first` on into their slots and calls the function; `offset` is where slot `first` starts.
 */
[[gnu::always_inline]] inline int loadAndCall(lua_State* L, const CallTable* table, const void* function,
                                              ScriptUtil::CallError& error, unsigned char* buffer, void** slots,
                                              LoadedSlots& loaded, int first, size_t offset)
{
    // Slots are laid end to end in the buffer. With sizes 8 and 16, slot 0 is at 0, slot 1 at 8
    // and slot 2 at 24.
    for (int i = first; i < table->count; ++i)
    {
        const Conversion& conversion = *table->conversions[i];
        slots[i] = buffer + offset;
        offset += conversion.size;
        // A failed load leaves its converter constructed: it is destroyed with the others.
        loaded.added(conversion.destroy, slots[i]);
        // The stack index is i + 1, and the script's parameter number drops the skipped object.
        if (!conversion.load(slots[i], L, i + 1, i + 1 - table->skipped, error))
            return -1;
    }
    // Only calls that watched some argument pay for the check.
    if (error.watchedCount > 0 && !stillThere(L, table, error))
        return -1;
    // Caught here, inside C++ frames only: the error is raised once the arguments are destroyed.
    try
    {
        return table->invoke(L, function, slots);
    }
    catch (const ArgumentError& refused)
    {
        loaded.destroy();
        return ScriptUtil::refuseCall(L, error, refused.message);
    }
}

/** The call path of a member written once for a base class: the object is loaded for the class it was bound for. */
int callSharedThroughTable(lua_State* L, const void* stored, ScriptUtil::CallError& error)
{
    const CallTable* table = nullptr;
    std::memcpy(&table, stored, sizeof(table));
    const unsigned char* bytes = static_cast<const unsigned char*>(stored) + sizeof(table);
    SharedSelf self;
    // SharedSelf lies after the function words, after the table pointer.
    std::memcpy(&self, bytes + sizeof(FunctionWords), sizeof(self));

    alignas(std::max_align_t) unsigned char buffer[SLOT_CAPACITY];
    void* slots[MAX_PARAMETERS];
    LoadedSlots loaded;
    const Conversion& conversion = *table->conversions[0];
    slots[0] = buffer;
    loaded.added(conversion.destroy, slots[0]);
    // Slot 0, the object, is loaded through the SharedSelf so that only an object of the class it
    // was bound for is accepted.
    if (!self.load(slots[0], L, self, error))
        return -1;
    // The function's bytes begin right after the table pointer; the rest load from index 1, after
    // slot 0's size.
    return loadAndCall(L, table, bytes, error, buffer, slots, loaded, 1, conversion.size);
}

} // namespace

int callThroughTable(lua_State* L, const void* stored, ScriptUtil::CallError& error)
{
    const CallTable* table = nullptr;
    std::memcpy(&table, stored, sizeof(table));
    // Layout as makeTableOverload writes it: the table pointer, then the function's bytes.
    const void* function = static_cast<const unsigned char*>(stored) + sizeof(table);

    alignas(std::max_align_t) unsigned char buffer[SLOT_CAPACITY];
    void* slots[MAX_PARAMETERS];
    LoadedSlots loaded;
    // Every argument, including the object of a member, is loaded by its conversion from slot 0.
    return loadAndCall(L, table, function, error, buffer, slots, loaded, 0, 0);
}

void copyElements(lua_State* L, int index, int parameter, const void* key, const char* metatable, void* copies,
                  size_t count, size_t size, void (*assign)(void* to, const void* from))
{
    for (size_t i = 0; i < count; ++i)
    {
        // Table elements 1 to count at `index` map to copies 0 to count-1.
        lua_rawgeti(L, index, static_cast<int>(i + 1));
        bool ok = false;
        void* element = ScriptUtil::getObjectPointer(L, -1, key, metatable, true, &ok, parameter);
        // Popped before assigning, so the stack is balanced after each element.
        lua_pop(L, 1);
        if (ok)
            assign(static_cast<unsigned char*>(copies) + i * size, element);
        else
            Logger::report(Logger::LEVEL_WARN, "tessera::ScriptUtil::getObjectPointer",
                           "Invalid type passed for an array element for parameter index %d.", parameter);
    }
}

void refuseArray(int parameter, bool isNull, size_t size, size_t count)
{
    char message[128];
    // For example, parameter 2 with 3 values where 4 are needed gives "Parameter 2 holds 3 values
    // where 4 are needed.".
    if (isNull)
        std::snprintf(message, sizeof(message), "Parameter %d is null where %zu values are needed.", parameter, count);
    else
        std::snprintf(message, sizeof(message), "Parameter %d holds %zu values where %zu are needed.", parameter, size,
                      count);
    // Thrown as ArgumentError, which loadAndCall catches and raises as the script's error.
    throw ArgumentError{message};
}

std::shared_ptr<void> keepArray(void* array, void (*destroy)(void*))
{
    // Every LuaArray copy shares this owner, and the array is destroyed with the last one.
    return std::shared_ptr<void>(array, destroy);
}

ScriptUtil::Overload makeTableOverload(const CallTable* table, const FunctionWords& function)
{
    // Byte layout read back by callThroughTable.
    unsigned char stored[sizeof(table) + sizeof(function)];
    std::memcpy(stored, &table, sizeof(table));
    std::memcpy(stored + sizeof(table), &function, sizeof(function));
    return ScriptUtil::makeOverload(
        ScriptUtil::OverloadEntry{table->count, table->accepts, &callThroughTable, stored, sizeof(stored)});
}

ScriptUtil::Overload makeSharedOverload(const CallTable* table, const FunctionWords& function, const SharedSelf& self)
{
    // Byte layout read back by callSharedThroughTable.
    unsigned char stored[sizeof(table) + sizeof(function) + sizeof(self)];
    std::memcpy(stored, &table, sizeof(table));
    std::memcpy(stored + sizeof(table), &function, sizeof(function));
    std::memcpy(stored + sizeof(table) + sizeof(function), &self, sizeof(self));
    return ScriptUtil::makeOverload(
        ScriptUtil::OverloadEntry{table->count, table->accepts, &callSharedThroughTable, stored, sizeof(stored)});
}

namespace
{

const char* nameOf(const RefClass& refClass)
{
    const std::string* name = static_cast<const ScriptUtil::ClassTag*>(refClass.key)->joined;
    // An empty name when the tag has no joined name.
    return name ? name->c_str() : "";
}

/** The object a Ref member is called on, of exactly its class; null with the error set otherwise. */
ScriptUtil::LuaObject* refSelf(lua_State* L, const RefClass& refClass, ScriptUtil::CallError& error)
{
    ScriptUtil::LuaObject* object = ScriptUtil::getSelf(L, 1, refClass.key);
    // An emptied value, or an object with no counted Ref, is refused as self.
    if (object && object->instance && object->counted)
        return object;
    ScriptUtil::refuseSelf(L, error, 1, nameOf(refClass));
    return nullptr;
}

const RefClass& refClassOf(const void* stored)
{
    return *static_cast<const RefClass*>(stored);
}

} // namespace

int addRefFromScript(lua_State* L, const void* stored, ScriptUtil::CallError& error)
{
    const RefClass& refClass = refClassOf(stored);
    ScriptUtil::LuaObject* object = refSelf(L, refClass, error);
    if (!object)
        return -1;
    // `added` counts references taken by the script through addRef, and each one is matched by one
    // on the Ref.
    ++object->added;
    object->counted->addRef();
    return 0;
}

int releaseFromScript(lua_State* L, const void* stored, ScriptUtil::CallError& error)
{
    const RefClass& refClass = refClassOf(stored);
    ScriptUtil::LuaObject* object = refSelf(L, refClass, error);
    if (!object)
        return -1;
    Ref* instance = object->counted;
    // Explicit addRef references are given back first, then the ownership reference. Example: an
    // owned object with added 1 stays owned after the first release and is emptied on the second.
    if (object->added > 0)
        --object->added;
    else if (object->owned)
        object->owned = false;
    else
    {
        // A lent value holds no reference of the script's: releasing it would take the owner's.
        error.argument = 1;
        ScriptUtil::fail(L, error, "The script holds no reference to this '%s' to release.", nameOf(refClass));
        return -1;
    }
    // The value keeps naming its count: a call under way still holds the object.
    if (object->added == 0 && !object->owned)
    {
        object->instance = nullptr;
        object->origin = nullptr;
    }
    // Uses the pointer saved before emptying, since release may destroy the object.
    instance->release();
    return 0;
}

int refCountFromScript(lua_State* L, const void* stored, ScriptUtil::CallError& error)
{
    const RefClass& refClass = refClassOf(stored);
    ScriptUtil::LuaObject* object = refSelf(L, refClass, error);
    if (!object)
        return -1;
    lua_pushunsigned(L, object->counted->getRefCount());
    return 1;
}

ScriptUtil::Overload refOverload(int (*call)(lua_State*, const void*, ScriptUtil::CallError&), const RefClass& refClass)
{
    // One parameter, checked by acceptsObject; the RefClass is the overload's stored bytes.
    return ScriptUtil::makeOverload(ScriptUtil::OverloadEntry{1, &acceptsObject, call, &refClass, sizeof(refClass)});
}

struct ClassBindingCore::Bound
{
    // Maps a name to its Binding and whether it is a member binding rather than a static or
    // constructor one.
    std::map<std::string, std::pair<ScriptUtil::Binding*, bool>> bindings;
    std::vector<void (*)()> memberSets;
};

ClassBindingCore::ClassBindingCore(lua_State* L, const char* qualifiedName, ScriptUtil::ClassTag& tag)
    : _state(L), _qualifiedName(qualifiedName), _key(&tag), _bound(new Bound())
{
    // The joined name is computed once per tag and kept on it for every later use.
    if (!tag.joined)
        tag.joined = new std::string(ScriptUtil::joinedName(qualifiedName));
    _joined = *tag.joined;
    ScriptUtil::registerClass(L, qualifiedName, tag);
}

ClassBindingCore::ClassBindingCore(ClassBindingCore&& moved) noexcept = default;
ClassBindingCore::~ClassBindingCore() = default;

void ClassBindingCore::add(const char* name, Kind kind, const CallTable* table, FunctionWords function)
{
    bindingOf(name, kind)->overloads.push_back(makeTableOverload(table, function));
}

void ClassBindingCore::addShared(const char* name, const CallTable* table, FunctionWords function,
                                 const SharedSelf& self)
{
    bindingOf(name, MEMBER)->overloads.push_back(makeSharedOverload(table, function, self));
}

void ClassBindingCore::add(const char* name, ScriptUtil::Overload entry)
{
    bindingOf(name, MEMBER)->overloads.push_back(std::move(entry));
}

void ClassBindingCore::addBase(const std::string* base, const char* typeName, ScriptUtil::Upcast upcast,
                               ScriptUtil::Upcast downcast)
{
    // An unbound base is reported before the derived class is registered under the base's name
    // with its casts.
    if (!base || !ScriptUtil::isClassRegistered(_state, base->c_str()))
        ScriptUtil::reportUnboundBase(_qualifiedName, typeName);
    ScriptUtil::registerDerived(_state, base->c_str(), _joined.c_str(), _key, upcast, downcast);
}

void ClassBindingCore::leaveUnheld(const char* name)
{
    bindingOf(name, MEMBER)->holds = false;
}

bool ClassBindingCore::firstApplication(void (*set)())
{
    // A linear search by function pointer: only the first application of a set returns true, so
    // refMembers or a shared set applied again adds nothing.
    for (void (*applied)() : _bound->memberSets)
    {
        if (applied == set)
            return false;
    }
    _bound->memberSets.push_back(set);
    return true;
}

ScriptUtil::Binding* ClassBindingCore::bindingOf(const char* key, Kind kind)
{
    const bool member = kind == MEMBER;
    auto found = _bound->bindings.find(key);
    // A cached binding is reused only when its member flag matches the kind asked for.
    if (found != _bound->bindings.end() && found->second.second == member)
        return found->second.first;
    // For class "Curve": member "evaluate" gives "Curve_evaluate", static "create" gives
    // "Curve_static_create", and the constructor gives "Curve__init"; each is prefixed with
    // "lua_".
    const std::string name = kind == MEMBER   ? _joined + "_" + key
                             : kind == STATIC ? _joined + "_static_" + key
                                              : _joined + "__init";
    if (member)
        luaL_getmetatable(_state, _joined.c_str());
    else
        ScriptUtil::pushClassTable(_state, _qualifiedName);
    // The binding is stored as field `key` of the metatable or class table, and then that table is
    // popped, leaving the stack as it was.
    ScriptUtil::Binding* binding = ScriptUtil::pushBinding(_state, "lua_" + name);
    lua_setfield(_state, -2, key);
    lua_pop(_state, 1);
    _bound->bindings[key] = {binding, member};
    return binding;
}

} // namespace binding
} // namespace tessera

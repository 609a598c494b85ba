#pragma once

/*
 * The machinery under ClassBinding (script/ScriptBinding.h, the header a binding includes): the
 * conversion of each parameter and result type, the call tables and thunks every bound function
 * is called through, the part of a class's binding that does not depend on the class, and Ref's
 * members. A binding names none of it; ScriptBinding.cpp compiles what is compiled once.
 */

#include "foundation/Logger.h"
#include "foundation/Ref.h"
#include "script/ScriptUtil.h"

#include <cassert>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace tessera
{

// The values a binding writes (ScriptBinding.h); the conversions below take them apart.
template <class T>
struct Owned;
template <class T>
class LuaArray;
template <class T>
struct Nullable;

namespace binding
{

/**
 * Shares an array the binding layer made among its holders; the last one destroys it. One
 * holder type serves every element type, so an array costs no shared-pointer code of its own.
 */
std::shared_ptr<void> keepArray(void* array, void (*destroy)(void*));

template <class T>
void deleteArray(void* array)
{
    delete[] static_cast<T*>(array);
}

/** Raises the refusal of an array shorter than `count` (or null) for `parameter`. */
[[noreturn]] void refuseArray(int parameter, bool isNull, size_t size, size_t count);

/** An object of T as its own count, when it has one: found from its dynamic type when T is polymorphic. */
template <class T>
Ref* countedOf(void* instance)
{
    if constexpr (std::is_base_of_v<Ref, T>)
        return static_cast<T*>(instance);
    else if constexpr (std::is_polymorphic_v<T>)
        return dynamic_cast<Ref*>(static_cast<T*>(instance));
    else
        return nullptr;
}

/**
 * Ends an object of T a script owns: a counted one is released (its class may hide its
 * destructor, so that only `release` ends it), any other deleted.
 */
template <class T>
void disposeOf(void* instance)
{
    if constexpr (std::is_base_of_v<Ref, T>)
        static_cast<T*>(instance)->release();
    else if constexpr (std::is_destructible_v<T>)
        delete static_cast<T*>(instance);
    else
        (void)instance;
}

template <class T>
constexpr void (*disposerOf())(void*)
{
    if constexpr (std::is_base_of_v<Ref, T> || std::is_destructible_v<T>)
        return &disposeOf<T>;
    else
        return nullptr;
}

template <class T>
constexpr Ref* (*countingOf())(void*)
{
    if constexpr (std::is_base_of_v<Ref, T> || std::is_polymorphic_v<T>)
        return &countedOf<T>;
    else
        return nullptr;
}

/**
 * The record of a bound C++ class (see ScriptUtil::ClassTag), empty until the class is bound (a
 * class a result merely names may be incomplete where it is named).
 */
template <class T>
struct ClassInfo
{
    static ScriptUtil::ClassTag& tag()
    {
        // Constant-initialised and never freed: statics must stay trivially destructible.
        static ScriptUtil::ClassTag record{nullptr, nullptr, nullptr, false, false};
        return record;
    }
    static const std::string*& name() { return tag().joined; }
    static const char* metatable() { return name() ? name()->c_str() : ""; }
    /** The key of the class: what its values carry, and what its metatable is kept under. */
    static const void* key() { return &tag(); }
};

template <class T>
constexpr bool isValueClass =
    std::is_copy_constructible_v<T>&& std::is_copy_assignable_v<T>&& std::is_default_constructible_v<T> &&
    !std::is_base_of_v<Ref, T> && !std::is_abstract_v<T>;

template <class T>
struct IsLuaArray : std::false_type
{
};
template <class T>
struct IsLuaArray<LuaArray<T>> : std::true_type
{
};
template <class T>
struct IsLuaArray<Nullable<T>> : std::true_type
{
};

template <class T>
const char* arrayTypeName()
{
    if constexpr (std::is_same_v<T, unsigned char>)
        return "unsigned char";
    else if constexpr (std::is_same_v<T, unsigned short>)
        return "unsigned short";
    else if constexpr (std::is_same_v<T, unsigned int>)
        return "unsigned int";
    else if constexpr (std::is_same_v<T, float>)
        return "float";
    else
        return "int";
}

// Room for the copies a table of value objects arrives as. Other classes (a Ref-derived class
// whose destructor only `release` may reach, say) never arrive as copies, so they get none.
template <class T, bool = isValueClass<T>>
struct ArrayCopies
{
    LuaArray<T> copies;
};
template <class T>
struct ArrayCopies<T, false>
{
};

/*
 * Whether a stack value may be an argument of a parameter: one plain function per kind of
 * parameter, not per class, so that parameter lists differing only in their classes share one
 * acceptor.
 */
using Acceptor = bool (*)(lua_State* L, int index);

inline bool acceptsBoolean(lua_State* L, int index)
{
    return lua_type(L, index) == LUA_TBOOLEAN;
}
inline bool acceptsNumber(lua_State* L, int index)
{
    return lua_type(L, index) == LUA_TNUMBER;
}
inline bool acceptsText(lua_State* L, int index)
{
    const int type = lua_type(L, index);
    return type == LUA_TSTRING || type == LUA_TNIL;
}
inline bool acceptsNumberArray(lua_State* L, int index)
{
    const int type = lua_type(L, index);
    return type == LUA_TTABLE || type == LUA_TLIGHTUSERDATA;
}
inline bool acceptsObjectOrTable(lua_State* L, int index)
{
    const int type = lua_type(L, index);
    return type == LUA_TUSERDATA || type == LUA_TTABLE || type == LUA_TNIL;
}
inline bool acceptsUserdata(lua_State* L, int index)
{
    return lua_type(L, index) == LUA_TUSERDATA;
}

/**
 * Copies the objects of a Lua table (`count` of them, of the class with metatable key `key`) into
 * `copies`, `size` bytes apart, with `assign`; an element of another type is left as it was, with
 * a warning.
 */
void copyElements(lua_State* L, int index, int parameter, const void* key, const char* metatable, void* copies,
                  size_t count, size_t size, void (*assign)(void* to, const void* from));

template <class T>
void assignValue(void* to, const void* from)
{
    *static_cast<T*>(to) = *static_cast<const T*>(from);
}

/** The object argument of a bound class, by pointer, reference or value. */
template <class T>
struct ObjectArg : ArrayCopies<T>
{
    T* pointer = nullptr;

    static constexpr Acceptor accepts = &acceptsObjectOrTable;

    bool load(lua_State* L, int index, int parameter, bool nonNull, ScriptUtil::CallError& error)
    {
        bool success = false;
        const bool table = lua_type(L, index) == LUA_TTABLE;
        if (table)
            success = loadTable(L, index, parameter, nonNull);
        else
            pointer = static_cast<T*>(ScriptUtil::getObjectPointer(
                L, index, ClassInfo<T>::key(), ClassInfo<T>::metatable(), nonNull, &success, parameter));
        if (success)
            return true;
        return ScriptUtil::fail(L, error, "Failed to convert parameter %d to type '%s'.", parameter,
                                ClassInfo<T>::metatable());
    }

    // Out of line: a call with a table is rare, and the forms of one class's parameter (by value,
    // pointer, array) then share one copy of it instead of each holding its own.
    [[gnu::noinline]] bool loadTable(lua_State* L, int index, int parameter, bool nonNull)
    {
        if constexpr (isValueClass<T>)
        {
            const size_t count = lua_rawlen(L, index);
            this->copies = LuaArray<T>::owned(count);
            copyElements(L, index, parameter, ClassInfo<T>::key(), ClassInfo<T>::metatable(), this->copies.get(), count,
                         sizeof(T), &assignValue<T>);
            pointer = this->copies.get();
            return pointer || !nonNull;
        }
        else
        {
            (void)L, (void)index, (void)parameter, (void)nonNull;
            return false;
        }
    }
};

// Numbers outside the range of a wide unsigned type saturate instead of overflowing.
template <class V>
V toWideUnsigned(lua_Number number)
{
    if (!(number > 0))
        return 0;
    if (number >= static_cast<lua_Number>(std::numeric_limits<V>::max()))
        return std::numeric_limits<V>::max();
    return static_cast<V>(number);
}

/** Conversion of one parameter of declared type P. */
template <class P, class V = std::remove_cv_t<std::remove_reference_t<P>>, class = void>
struct Arg;

template <class P>
struct Arg<P, bool>
{
    bool value = false;
    static constexpr Acceptor accepts = &acceptsBoolean;
    bool load(lua_State* L, int index, int, ScriptUtil::CallError& error)
    {
        if (!lua_isboolean(L, index))
            return ScriptUtil::fail(L, error, "%s expected, got %s", lua_typename(L, LUA_TBOOLEAN),
                                    luaL_typename(L, index));
        value = lua_toboolean(L, index) != 0;
        return true;
    }
    bool get() const { return value; }
};

template <class P, class V>
struct Arg<P, V, std::enable_if_t<std::is_arithmetic_v<V> && !std::is_same_v<V, bool>>>
{
    V value{};
    static constexpr Acceptor accepts = &acceptsNumber;
    bool load(lua_State* L, int index, int, ScriptUtil::CallError&)
    {
        if constexpr (std::is_floating_point_v<V>)
            value = static_cast<V>(lua_tonumber(L, index));
        else if constexpr (std::is_unsigned_v<V> && sizeof(V) <= sizeof(lua_Unsigned))
            value = static_cast<V>(lua_tounsigned(L, index));
        else if constexpr (std::is_unsigned_v<V>)
            value = toWideUnsigned<V>(lua_tonumber(L, index));
        else
            value = static_cast<V>(lua_tointeger(L, index));
        return true;
    }
    V get() const { return value; }
};

template <class P, class V>
struct Arg<P, V, std::enable_if_t<std::is_enum_v<V>>>
{
    V value{};
    static constexpr Acceptor accepts = &acceptsText;
    bool load(lua_State* L, int index, int, ScriptUtil::CallError&)
    {
        value = static_cast<V>(enumTable<V>().valueOf(lua_tostring(L, index)));
        return true;
    }
    V get() const { return value; }
};

template <class P>
struct Arg<P, const char*>
{
    const char* value = nullptr;
    static constexpr Acceptor accepts = &acceptsText;
    bool load(lua_State* L, int index, int, ScriptUtil::CallError&)
    {
        value = ScriptUtil::getString(L, index, false);
        return true;
    }
    const char* get() const { return value; }
};

template <class P>
struct Arg<P, std::string>
{
    std::string value;
    static constexpr Acceptor accepts = &acceptsText;
    bool load(lua_State* L, int index, int, ScriptUtil::CallError&)
    {
        value = ScriptUtil::getString(L, index, true);
        return true;
    }
    const std::string& get() const { return value; }
};

template <class P, class T>
struct Arg<P, LuaArray<T>, std::enable_if_t<std::is_arithmetic_v<T>>>
{
    LuaArray<T> value;
    static constexpr Acceptor accepts = &acceptsNumberArray;
    bool load(lua_State* L, int index, int, ScriptUtil::CallError& error)
    {
        if (lua_islightuserdata(L, index))
        {
            value = LuaArray<T>(static_cast<T*>(lua_touserdata(L, index)));
            return true;
        }
        if (!lua_istable(L, index))
            return ScriptUtil::fail(L, error,
                                    "Expected a %s pointer (an array represented as a Lua table), got '%s' instead.",
                                    arrayTypeName<T>(), luaL_typename(L, index));
        const size_t count = lua_rawlen(L, index);
        value = LuaArray<T>::owned(count);
        T* values = value.get();
        for (size_t i = 0; i < count; ++i)
        {
            lua_rawgeti(L, index, static_cast<int>(i + 1));
            if constexpr (std::is_floating_point_v<T>)
                values[i] = static_cast<T>(lua_tonumber(L, -1));
            else
                values[i] = static_cast<T>(lua_tointeger(L, -1));
            lua_pop(L, 1);
        }
        return true;
    }
    const LuaArray<T>& get() const { return value; }
};

// An array of value objects: a table of them (copied), one object, or nil (null).
template <class P, class T>
struct Arg<P, LuaArray<T>, std::enable_if_t<std::is_class_v<T>>>
{
    static_assert(isValueClass<T>, "arrays are of plain value classes");
    ObjectArg<T> object;
    LuaArray<T> value;
    static constexpr Acceptor accepts = &acceptsObjectOrTable;
    bool load(lua_State* L, int index, int parameter, ScriptUtil::CallError& error)
    {
        if (!object.load(L, index, parameter, false, error))
            return false;
        if (lua_istable(L, index))
            value = std::move(object.copies);
        else if (object.pointer)
            value = LuaArray<T>(object.pointer, 1);
        return true;
    }
    const LuaArray<T>& get() const { return value; }
};

template <class P, class T>
struct Arg<P, Nullable<T>>
{
    ObjectArg<T> object;
    static constexpr Acceptor accepts = &acceptsObjectOrTable;
    bool load(lua_State* L, int index, int parameter, ScriptUtil::CallError& error)
    {
        return object.load(L, index, parameter, false, error);
    }
    Nullable<T> get() const { return Nullable<T>{object.pointer}; }
};

// A pointer to a bound class: nil is null, except for a plain value class (see Nullable).
template <class P, class V>
struct Arg<P, V, std::enable_if_t<std::is_pointer_v<V> && std::is_class_v<std::remove_pointer_t<V>>>>
{
    using T = std::remove_cv_t<std::remove_pointer_t<V>>;
    ObjectArg<T> object;
    static constexpr Acceptor accepts = &acceptsObjectOrTable;
    bool load(lua_State* L, int index, int parameter, ScriptUtil::CallError& error)
    {
        return object.load(L, index, parameter, isValueClass<T>, error);
    }
    V get() const { return object.pointer; }
};

// A bound class by reference or by value: nil is refused.
template <class P, class V>
struct Arg<P, V, std::enable_if_t<std::is_class_v<V> && !std::is_same_v<V, std::string> && !IsLuaArray<V>::value>>
{
    ObjectArg<V> object;
    static constexpr Acceptor accepts = &acceptsObjectOrTable;
    bool load(lua_State* L, int index, int parameter, ScriptUtil::CallError& error)
    {
        return object.load(L, index, parameter, true, error);
    }
    V& get() const { return *object.pointer; }
};

template <class T>
struct IsOwned : std::false_type
{
};
template <class T>
struct IsOwned<Owned<T>> : std::true_type
{
    using Class = T;
};

/**
 * Pushes a call's result; compiled once per result type, not in every call path. An object the
 * engine keeps is lent by `lender` (the stack index of the object whose member returned it, or
 * one of ScriptUtil's LENT_ constants).
 */
template <class R>
[[gnu::noinline]] void pushResult(lua_State* L, R&& result, int lender = 1)
{
    using V = std::remove_cv_t<std::remove_reference_t<R>>;
    (void)lender;
    if constexpr (IsOwned<V>::value)
        ScriptUtil::pushObject(L, result.object, &ClassInfo<typename IsOwned<V>::Class>::tag(), true, 0);
    else if constexpr (std::is_same_v<V, bool>)
        lua_pushboolean(L, result ? 1 : 0);
    else if constexpr (std::is_floating_point_v<V>)
        lua_pushnumber(L, static_cast<lua_Number>(result));
    else if constexpr (std::is_integral_v<V> && std::is_unsigned_v<V> && sizeof(V) <= sizeof(lua_Unsigned))
        lua_pushunsigned(L, static_cast<lua_Unsigned>(result));
    else if constexpr (std::is_integral_v<V> && std::is_unsigned_v<V>)
        lua_pushnumber(L, static_cast<lua_Number>(result));
    else if constexpr (std::is_integral_v<V>)
        lua_pushinteger(L, static_cast<lua_Integer>(result));
    else if constexpr (std::is_enum_v<V>)
        lua_pushstring(L, enumTable<V>().nameOf(static_cast<int>(result)));
    else if constexpr (std::is_same_v<V, const char*> || std::is_same_v<V, char*>)
        result ? (void)lua_pushstring(L, result) : lua_pushnil(L);
    else if constexpr (std::is_same_v<V, std::string>)
        lua_pushlstring(L, result.data(), result.size());
    else if constexpr (std::is_pointer_v<V>)
        ScriptUtil::pushObject(L, const_cast<void*>(static_cast<const void*>(result)),
                               &ClassInfo<std::remove_cv_t<std::remove_pointer_t<V>>>::tag(), false, lender);
    else if constexpr (std::is_lvalue_reference_v<R>)
        ScriptUtil::pushObject(L, const_cast<void*>(static_cast<const void*>(&result)), &ClassInfo<V>::tag(), false,
                               lender);
    else
        ScriptUtil::pushObject(L, new V(std::forward<R>(result)), &ClassInfo<V>::tag(), true, 0);
}

/**
 * The bound object as a call hands it on: to a pointer or a reference of its class or of a base,
 * whichever the function takes, so that one converter serves every form.
 */
template <class T>
struct SelfObject
{
    T* pointer;
    operator T*() const { return pointer; }
    operator T&() const { return *pointer; }
};

/** The bound object itself: it must carry exactly its class's metatable. */
template <class T>
struct SelfArg
{
    T* pointer = nullptr;
    static constexpr Acceptor accepts = &acceptsUserdata;
    bool load(lua_State* L, int index, int, ScriptUtil::CallError& error)
    {
        ScriptUtil::LuaObject* object = ScriptUtil::getSelf(L, index, ClassInfo<T>::key());
        if (!object || !object->instance)
            return ScriptUtil::refuseSelf(L, error, index, ClassInfo<T>::metatable());
        pointer = static_cast<T*>(object->instance);
        return true;
    }
    SelfObject<T> get() const { return SelfObject<T>{pointer}; }
};

/**
 * The class a member written once for a base class B is called for: its metatable's key, and the
 * view of its objects as B (`upcast` to the class the set was given for, then `step` to B when
 * that set applied a set of one of its own bases; null otherwise).
 */
struct SharedSelf
{
    const void* key;
    ScriptUtil::Upcast upcast;
    ScriptUtil::Upcast step;
    bool (*load)(void* slot, lua_State* L, const SharedSelf& self, ScriptUtil::CallError& error);
};

/** The function type marker of members written once for the base class B. */
template <class B>
struct Shared;

/**
 * The bound object of a member written once for its base class B: it must carry exactly the
 * metatable of the class the member was bound for, and the messages name that class.
 */
template <class B>
struct SharedSelfArg
{
    B* pointer = nullptr;
    static constexpr Acceptor accepts = &acceptsUserdata;

    static bool loadFor(void* slot, lua_State* L, const SharedSelf& self, ScriptUtil::CallError& error)
    {
        auto* arg = ::new (slot) SharedSelfArg();
        ScriptUtil::LuaObject* object = ScriptUtil::getSelf(L, 1, self.key);
        if (!object || !object->instance)
        {
            const std::string* name = static_cast<const ScriptUtil::ClassTag*>(self.key)->joined;
            return ScriptUtil::refuseSelf(L, error, 1, name ? name->c_str() : "");
        }
        void* viewed = self.upcast(object->instance);
        arg->pointer = static_cast<B*>(self.step ? self.step(viewed) : viewed);
        return true;
    }
    SelfObject<B> get() const { return SelfObject<B>{pointer}; }
};

/*
 * How a bound function is called. A registration costs a table entry and at most one thunk: the
 * function's bytes (a function or member-function pointer, or a capture-less lambda) and its call
 * table. One call path, compiled once in ScriptBinding.cpp, reads the table: it converts each
 * argument with the conversion of its parameter type (compiled once per type, without reference
 * or const) into a slot on its own stack, then hands the slots to the table's thunk, which only
 * calls the function and pushes its result.
 */

/** The conversion of one parameter type, as the shared call path uses it. */
struct Conversion
{
    /** Constructs the converter in `slot` and loads the argument into it; the slot needs `destroy` either way. */
    bool (*load)(void* slot, lua_State* L, int index, int parameter, ScriptUtil::CallError& error);
    /** Null when there is nothing to destroy. */
    void (*destroy)(void* slot);
    size_t size;
};

/** What the shared call path knows of one function pointer type. */
struct CallTable
{
    /** Calls the function (its bytes at `function`) with the loaded slots and pushes its result; the result count. */
    int (*invoke)(lua_State* L, const void* function, void* const* slots);
    /** Whether the stack fits the parameter list (count and kinds of value). */
    bool (*accepts)(lua_State* L);
    const Conversion* const* conversions;
    int count;
    /** 1 when the first argument is the object: parameter numbers in messages skip it. */
    int skipped;
};

/** Room for the converters of one call: the largest parameter list fits with room to spare. */
constexpr size_t SLOT_CAPACITY = 1024;
constexpr int MAX_PARAMETERS = 24;

/**
 * The call path of every bound function: the stored bytes are the function's call table
 * followed by the function itself.
 */
int callThroughTable(lua_State* L, const void* stored, ScriptUtil::CallError& error);

struct FunctionWords;
/** The overload calling `function` (its bytes) through `table`. */
ScriptUtil::Overload makeTableOverload(const CallTable* table, const FunctionWords& function);
/** The overload calling `function` (its bytes) through `table` for the class `self` describes. */
ScriptUtil::Overload makeSharedOverload(const CallTable* table, const FunctionWords& function, const SharedSelf& self);

template <class C>
constexpr size_t slotSize()
{
    static_assert(alignof(C) <= alignof(std::max_align_t), "a converter fits a slot's alignment");
    return (sizeof(C) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);
}

template <class C>
bool loadInto(void* slot, lua_State* L, int index, int parameter, ScriptUtil::CallError& error)
{
    return (::new (slot) C())->load(L, index, parameter, error);
}

template <class C>
void destroyIn(void* slot)
{
    static_cast<C*>(slot)->~C();
}

template <class C>
inline constexpr Conversion conversionOf{&loadInto<C>, std::is_trivially_destructible_v<C> ? nullptr : &destroyIn<C>,
                                         slotSize<C>()};

// The object of a shared member is loaded by the call path of shared members (SharedSelf::load).
template <class B>
inline constexpr Conversion conversionOf<SharedSelfArg<B>>{
    nullptr, std::is_trivially_destructible_v<SharedSelfArg<B>> ? nullptr : &destroyIn<SharedSelfArg<B>>,
    slotSize<SharedSelfArg<B>>()};

/** The conversions of one list of converters, shared by every function that has it. */
template <class... C>
struct ConversionList
{
    // One more than needed: an empty list still has an array.
    static constexpr const Conversion* items[] = {&conversionOf<C>..., nullptr};
};

/** Whether the stack fits a parameter list; one per list of parameter kinds. */
template <Acceptor... A>
bool acceptsAll(lua_State* L)
{
    int index = 0;
    (void)L, (void)index;
    return (A(L, ++index) && ...);
}

/**
 * The converter of parameter I of type P; with an object (Self), parameter 0 is the object. A
 * converter depends on the parameter's type without reference or const, so that `float` and
 * `const Vector3&` share theirs with `const float&` and `Vector3`.
 */
template <class Self, size_t I, class P>
struct ConverterOf
{
    using type = Arg<std::remove_cv_t<std::remove_reference_t<P>>>;
};
template <class Self, class P>
struct ConverterOf<Self, 0, P>
{
    using type = SelfArg<Self>;
};
template <class B, class P>
struct ConverterOf<Shared<B>, 0, P>
{
    using type = SharedSelfArg<B>;
};
template <class P>
struct ConverterOf<void, 0, P>
{
    using type = Arg<std::remove_cv_t<std::remove_reference_t<P>>>;
};

/** The checks every call table makes of its converters. */
template <class... C>
constexpr bool fitsSlots()
{
    static_assert(sizeof...(C) <= MAX_PARAMETERS, "a bound function has at most MAX_PARAMETERS parameters");
    static_assert((slotSize<C>() + ... + 0) <= SLOT_CAPACITY,
                  "the converters of a bound function fit the call's slots");
    return true;
}

/**
 * The call table of the function pointer type F, whose parameters convert with C... (slot I
 * holds parameter I); the thunk calls it directly, so that a pointer type compiles one function.
 */
template <class Self, class F, class R, class Indices, class... C>
struct TableOf;
template <class Self, class F, class R, size_t... I, class... C>
struct TableOf<Self, F, R, std::index_sequence<I...>, C...>
{
    static_assert(fitsSlots<C...>());

    /** The thunk: the arguments are loaded; only the call and its result are left. */
    static int invoke(lua_State* L, const void* function, void* const* slots)
    {
        (void)slots;
        const F bound = *static_cast<const F*>(function);
        if constexpr (std::is_void_v<R>)
        {
            (void)L;
            bound(static_cast<C*>(slots[I])->get()...);
            return 0;
        }
        else
        {
            pushResult<R>(L, bound(static_cast<C*>(slots[I])->get()...), std::is_void_v<Self> ? 0 : 1);
            return 1;
        }
    }

    static constexpr CallTable table{&invoke, &acceptsAll<C::accepts...>, ConversionList<C...>::items,
                                     static_cast<int>(sizeof...(C)), std::is_void_v<Self> ? 0 : 1};
};

/**
 * The call table of the member-function pointer type F called on an `Object` (a pointer to its
 * class) converted with O; its other parameters convert with C... (slot I + 1 holds parameter I).
 */
template <class Self, class F, class R, class Object, class Indices, class O, class... C>
struct MemberTableOf;
template <class Self, class F, class R, class Object, size_t... I, class O, class... C>
struct MemberTableOf<Self, F, R, Object, std::index_sequence<I...>, O, C...>
{
    static_assert(fitsSlots<O, C...>());

    static int invoke(lua_State* L, const void* function, void* const* slots)
    {
        const F bound = *static_cast<const F*>(function);
        const Object object = static_cast<O*>(slots[0])->get();
        if constexpr (std::is_void_v<R>)
        {
            (void)L;
            (object->*bound)(static_cast<C*>(slots[I + 1])->get()...);
            return 0;
        }
        else
        {
            pushResult<R>(L, (object->*bound)(static_cast<C*>(slots[I + 1])->get()...), std::is_void_v<Self> ? 0 : 1);
            return 1;
        }
    }

    static constexpr CallTable table{&invoke, &acceptsAll<O::accepts, C::accepts...>, ConversionList<O, C...>::items,
                                     static_cast<int>(1 + sizeof...(C)), std::is_void_v<Self> ? 0 : 1};
};

/** The converter of an argument of type P. */
template <class P>
using ArgOf = Arg<std::remove_cv_t<std::remove_reference_t<P>>>;

/**
 * The call table of a function of pointer type F. A capture-less lambda (`Callable`) is kept and
 * called as itself: its thunk holds its body, and it compiles no function pointer of its own.
 */
template <class Self, class F, class Callable = F>
struct TableFor;
template <class Self, class R, class... A, class Callable>
struct TableFor<Self, R (*)(A...), Callable>
{
    template <class Indices>
    struct Converters;
    template <size_t... I>
    struct Converters<std::index_sequence<I...>>
    {
        using type = TableOf<Self, Callable, R, std::index_sequence<I...>, typename ConverterOf<Self, I, A>::type...>;
    };
    using type = typename Converters<std::index_sequence_for<A...>>::type;
};
template <class Self, class C, class R, class... A>
struct TableFor<Self, R (C::*)(A...)>
{
    using type = MemberTableOf<Self, R (C::*)(A...), R, C*, std::index_sequence_for<A...>,
                               typename ConverterOf<Self, 0, C*>::type, ArgOf<A>...>;
};
template <class Self, class C, class R, class... A>
struct TableFor<Self, R (C::*)(A...) const>
{
    using type = MemberTableOf<Self, R (C::*)(A...) const, R, const C*, std::index_sequence_for<A...>,
                               typename ConverterOf<Self, 0, const C*>::type, ArgOf<A>...>;
};

/**
 * A bound function's bytes, passed by value: a function pointer or a member-function pointer
 * fits two words. Registering a function then costs its caller a constant or two, not code.
 */
struct FunctionWords
{
    /** The bytes of a function pointer or member-function pointer (`size` of them) at `function`. */
    FunctionWords(const void* function, size_t size) : bytes{} { std::memcpy(bytes, function, size); }

    unsigned char bytes[2 * sizeof(void*)];
};

/** Whether F can be kept as a bound function's bytes. */
template <class F>
constexpr bool isPlainFunction = std::is_trivially_copyable_v<F> && sizeof(F) <= sizeof(FunctionWords);

/**
 * A bound function as a pointer: function and member-function pointers as they are, a lambda as
 * its function pointer (bound lambdas capture nothing, so unary plus converts them).
 */
template <class F>
auto plainFunction(F function)
{
    if constexpr (std::is_member_function_pointer_v<F>)
        return function;
    else
        return +function;
}

/** One overload from a member-function pointer, a function pointer or a capture-less lambda. */
template <class Self, class F>
ScriptUtil::Overload makeOverload(F function)
{
    auto plain = plainFunction(function);
    static_assert(isPlainFunction<decltype(plain)>, "a bound function is a plain pointer");
    return makeTableOverload(&TableFor<Self, decltype(plain)>::type::table, FunctionWords(&plain, sizeof(plain)));
}

// A constructor bound as `new`: the script owns what it makes.
template <class T, class... A>
Owned<T> construct(A... args)
{
    return Owned<T>{new T(args...)};
}

/**
 * The part of a ClassBinding that does not depend on the class (compiled once, in
 * ScriptBinding.cpp): the class's tables, its named bindings and the overloads added to them.
 */
class ClassBindingCore
{
public:
    /** Members live in the metatable, statics and `new` in the class table. */
    enum Kind
    {
        MEMBER,
        STATIC,
        CONSTRUCTOR
    };

    /** Adds the overload calling `function` (its bytes) through `table`. */
    void add(const char* name, Kind kind, const CallTable* table, FunctionWords function);
    /** Adds a member written once for a base class, called for the class `self` describes. */
    void addShared(const char* name, const CallTable* table, FunctionWords function, const SharedSelf& self);
    /** True the first time a set of members is given. */
    bool firstApplication(void (*set)());

protected:
    ClassBindingCore(lua_State* L, const char* qualifiedName, ScriptUtil::ClassTag& tag);
    ClassBindingCore(ClassBindingCore&& moved) noexcept;
    ~ClassBindingCore();

    void add(const char* name, ScriptUtil::Overload entry);
    /**
     * Registers `base` (its joined name, null while unbound) as a base of this class; `downcast`
     * (null for a base without virtual functions) tells whether a base-class object is one of it.
     */
    void addBase(const std::string* base, const char* typeName, ScriptUtil::Upcast upcast, ScriptUtil::Upcast downcast);
    /** Calls of the member `name` leave its object unheld (see ScriptUtil::Binding::holds). */
    void leaveUnheld(const char* name);

    lua_State* _state;

private:
    ScriptUtil::Binding* bindingOf(const char* key, Kind kind);

    struct Bound;

    const char* _qualifiedName;
    std::string _joined;
    const void* _key;
    /** The named bindings made so far and the member sets applied. */
    std::unique_ptr<Bound> _bound;
};

/**
 * What Ref's members need of the class they are bound for: its metatable's key and its objects
 * as Ref. The members themselves are compiled once (ScriptBinding.cpp), not once per class.
 */
struct RefClass
{
    const void* key;
    Ref* (*counted)(void* instance);
};

template <class T>
Ref* refOf(void* instance)
{
    return static_cast<T*>(instance);
}

/** `addRef`, `release` and `getRefCount` called by a script, for the class `RefClass` describes. */
int addRefFromScript(lua_State* L, const void* refClass, ScriptUtil::CallError& error);
/**
 * `release` called by a script gives back the references of its own value first: those it
 * added, then an owned value's own one, whose collection must then not give it back again; a
 * value the script was only lent has none to give. A value left without a reference of its own
 * is emptied, whatever the engine still holds: what keeps the object alive may let it go at any
 * time, and a later call on the value is then a script error instead of a use of freed memory.
 */
int releaseFromScript(lua_State* L, const void* refClass, ScriptUtil::CallError& error);
// Read from the stack, not through a call that holds the object: the count is the script's.
int refCountFromScript(lua_State* L, const void* refClass, ScriptUtil::CallError& error);

/** The overload calling `call` (one of the above) for the class `refClass` describes. */
ScriptUtil::Overload refOverload(int (*call)(lua_State*, const void*, ScriptUtil::CallError&),
                                 const RefClass& refClass);

inline bool acceptsObject(lua_State* L)
{
    return lua_type(L, 1) == LUA_TUSERDATA;
}

} // namespace binding
} // namespace tessera

#pragma once

// Shared by the bindings: public fields as members, engine arrays of known length handed
// to scripts as Lua tables (copies: the engine keeps its own), the constants of a class as fields
// of its table, and overloads told apart by the class of an object argument.

#include "script/ScriptBinding.h"

#include <cstddef>
#include <utility>

namespace tessera
{

/**
 * An object parameter that only an object of class T (or of a class derived from it) matches,
 * so that overloads of one arity taking different classes are told apart; nil never matches.
 */
template <class T>
struct Exactly
{
    T* pointer = nullptr;
    T* operator->() const { return pointer; }
    T& operator*() const { return *pointer; }
};

namespace binding
{

template <class T>
struct IsLuaArray<Exactly<T>> : std::true_type
{
};

template <class P, class T>
struct Arg<P, Exactly<T>, void>
{
    T* pointer = nullptr;
    static bool accepts(lua_State* L, int index)
    {
        bool ok = false;
        return lua_type(L, index) == LUA_TUSERDATA &&
               (ScriptUtil::getObjectPointer(L, index, ClassInfo<T>::key(), ClassInfo<T>::metatable(), false, &ok,
                                             index),
                ok);
    }
    bool load(lua_State* L, int index, int parameter, ScriptUtil::CallError& error)
    {
        bool ok = false;
        pointer = static_cast<T*>(ScriptUtil::getObjectPointer(L, index, ClassInfo<T>::key(), ClassInfo<T>::metatable(),
                                                               true, &ok, parameter));
        if (ok)
            return true;
        return ScriptUtil::fail(L, error, "Failed to convert parameter %d to type '%s'.", parameter,
                                ClassInfo<T>::metatable());
    }
    Exactly<T> get() const { return Exactly<T>{pointer}; }
};

template <class M>
struct FieldOf;
template <class T, class F>
struct FieldOf<F T::*>
{
    using Class = T;
    using Type = F;
};

/**
 * A public field as a member: obj:name() reads a copy of it (a reference would outlive an object
 * the script drops), obj:name(value) writes it. Bound as `field<&Vector2::x>(c, "x")`.
 */
template <auto Field>
void field(ClassBinding<typename FieldOf<decltype(Field)>::Class>& c, const char* name)
{
    using T = typename FieldOf<decltype(Field)>::Class;
    using F = typename FieldOf<decltype(Field)>::Type;
    c.method(
        name, [](const T* self) -> F { return self->*Field; }, [](T* self, const F& value) { self->*Field = value; });
}

/** Pushes `count` numbers as a new table; null or no values push an empty table. */
template <class N>
void pushNumbers(lua_State* L, const N* values, size_t count)
{
    lua_createtable(L, static_cast<int>(count), 0);
    for (size_t i = 0; values && i < count; ++i)
    {
        lua_pushnumber(L, static_cast<lua_Number>(values[i]));
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
}

/** A number in the class table of a bound class (`Terrain.MAX_PATCHES`). */
inline void setConstant(lua_State* L, const char* qualifiedName, const char* name, lua_Number value)
{
    ScriptUtil::pushClassTable(L, qualifiedName);
    lua_pushnumber(L, value);
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
}

/** A text in the class table of a bound class. */
inline void setConstant(lua_State* L, const char* qualifiedName, const char* name, const char* value)
{
    ScriptUtil::pushClassTable(L, qualifiedName);
    lua_pushstring(L, value);
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
}

} // namespace binding
} // namespace tessera

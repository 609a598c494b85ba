#pragma once

// Members whose engine form writes through output parameters (a pitch and a roll, a width and a
// height): scripts get the values back as results, in the order of the parameters. The typed
// bindings push one result, so these are written against the Lua stack.

#include "script/ScriptBinding.h"

#include <string>
#include <utility>

namespace tessera
{
namespace binding
{

/** Pushes each value as one more result; the number of results. */
template <class... V>
int pushResults(lua_State* L, const V&... values)
{
    (pushResult<const V&>(L, values), ...);
    return static_cast<int>(sizeof...(V));
}

/** True when every argument from `first` on is a number (the object before them is checked on the call). */
template <int First>
bool acceptsNumbersFrom(lua_State* L)
{
    for (int i = First; i <= lua_gettop(L); ++i)
    {
        if (lua_type(L, i) != LUA_TNUMBER)
            return false;
    }
    return true;
}

/** Anything at all: an overload kept for the forms that passed output tables, now ignored. */
inline bool acceptsAnything(lua_State*)
{
    return true;
}

/**
 * A member of T written against the stack: Push reads any further arguments, pushes the results
 * and returns their count, or raises a refusal (ArgumentError) that becomes the script's error.
 */
template <class T, int (*Push)(lua_State*, T*)>
int callWithResults(lua_State* L, const void*, ScriptUtil::CallError& error)
{
    ScriptUtil::LuaObject* object = refSelf<T>(L, error);
    if (!object)
        return -1;
    try
    {
        return Push(L, static_cast<T*>(object->instance));
    }
    catch (const ArgumentError& refused)
    {
        ScriptUtil::fail(L, error, "%s", refused.message.c_str());
        return -1;
    }
}

template <class T, int (*Push)(lua_State*, T*)>
ScriptUtil::Overload resultsMember(int arity, bool (*accepts)(lua_State*))
{
    return ScriptUtil::Overload{arity, accepts, &callWithResults<T, Push>, nullptr};
}

/** A static written against the stack, as resultsMember. */
template <int (*Push)(lua_State*)>
int callStaticWithResults(lua_State* L, const void*, ScriptUtil::CallError& error)
{
    try
    {
        return Push(L);
    }
    catch (const ArgumentError& refused)
    {
        ScriptUtil::fail(L, error, "%s", refused.message.c_str());
        return -1;
    }
}

template <int (*Push)(lua_State*)>
ScriptUtil::Overload resultsStatic(int arity, bool (*accepts)(lua_State*))
{
    return ScriptUtil::Overload{arity, accepts, &callStaticWithResults<Push>, nullptr};
}

/**
 * Adds a static written against the stack to a bound class's table (ClassBinding's `overload`
 * is for members); its binding name follows the statics' pattern.
 */
inline void addStaticOverload(lua_State* L, const char* qualifiedName, const char* name, ScriptUtil::Overload entry,
                              int extraArities = 0)
{
    ScriptUtil::pushClassTable(L, qualifiedName);
    ScriptUtil::Binding* binding =
        ScriptUtil::pushBinding(L, "lua_" + ScriptUtil::joinedName(qualifiedName) + "_static_" + name);
    binding->overloads.push_back(entry);
    for (int arity = entry.arity + 1; arity <= entry.arity + extraArities; ++arity)
        binding->overloads.push_back(ScriptUtil::Overload{arity, entry.accepts, entry.call, nullptr});
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
}

} // namespace binding
} // namespace tessera

#pragma once

// What the physics and UI bindings share beyond the member templates: results handed over as
// their most derived bound class.

#include "bindings/BindingChecks.h"
#include "script/ScriptBinding.h"

#include <cstdio>
#include <memory>

namespace tessera
{
namespace binding
{

/**
 * Hands the Base object on top of the stack over as the first of Derived... that it is (list the
 * most derived classes first): its value then takes that class's metatable and pointer, so
 * that the script reaches the derived class's members at once. Anything else is left alone.
 */
template <class Base, class... Derived>
struct Retype
{
    static void top(lua_State* L)
    {
        const int index = lua_gettop(L);
        ScriptUtil::LuaObject* object = ScriptUtil::getSelf(L, index, ClassInfo<Base>::key());
        if (!object || !object->instance)
            return;
        Base* base = static_cast<Base*>(object->instance);
        (void)(as<Derived>(L, index, object, base) || ...);
    }

    template <class D>
    static bool as(lua_State* L, int index, ScriptUtil::LuaObject* object, Base* base)
    {
        D* derived = dynamic_cast<D*>(base);
        if (!derived || !ClassInfo<D>::name() || !ScriptUtil::isClassRegistered(L, ClassInfo<D>::metatable()))
            return false;
        (void)object;
        ScriptUtil::retype(L, index, derived, ClassInfo<D>::metatable());
        return true;
    }
};

template <class R>
int retypedCall(lua_State* L, const void* stored, ScriptUtil::CallError& error)
{
    const auto* inner = static_cast<const ScriptUtil::Overload*>(stored);
    const int results = inner->call(L, inner->function.get(), error);
    if (results == 1)
        R::top(L);
    return results;
}

/**
 * Makes every overload of the bound function at the top of the stack hand its result over
 * through R (a Retype); pops the function. Results of other classes pass unchanged.
 */
template <class R>
void retypeFunctionAtTop(lua_State* L)
{
    if (lua_iscfunction(L, -1) && lua_getupvalue(L, -1, 1))
    {
        if (auto* function = static_cast<ScriptUtil::Binding*>(lua_touserdata(L, -1)))
        {
            for (ScriptUtil::Overload& overload : function->overloads)
            {
                if (overload.call == &retypedCall<R>)
                    continue;
                auto inner = std::make_shared<ScriptUtil::Overload>(overload);
                overload.call = &retypedCall<R>;
                overload.function = inner;
            }
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

/** Retypes the results of the member `name` of the class bound under the joined name. */
template <class R>
void retypeMember(lua_State* L, const char* joined, const char* name)
{
    luaL_getmetatable(L, joined);
    if (lua_istable(L, -1))
    {
        lua_getfield(L, -1, name);
        retypeFunctionAtTop<R>(L);
    }
    lua_pop(L, 1);
}

/** Retypes the results of the static `name` of the class of this qualified name. */
template <class R>
void retypeStatic(lua_State* L, const char* qualifiedName, const char* name)
{
    ScriptUtil::pushClassTable(L, qualifiedName);
    lua_getfield(L, -1, name);
    retypeFunctionAtTop<R>(L);
    lua_pop(L, 1);
}

} // namespace binding
} // namespace tessera

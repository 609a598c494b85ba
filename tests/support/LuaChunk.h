#pragma once

#include <lua.hpp>

#include <string>

namespace tessera
{
namespace test
{

/** Runs a chunk in the interpreter and leaves its stack as it was; the error text, empty when it ran. */
inline std::string runChunk(lua_State* L, const char* chunk)
{
    const int top = lua_gettop(L);
    std::string error;
    if (luaL_dostring(L, chunk) != LUA_OK)
        error = lua_tostring(L, -1);
    lua_settop(L, top);
    return error;
}

} // namespace test
} // namespace tessera

#include "core/FileSystem.h"
#include "script/ScriptController.h"

#include <benchmark/benchmark.h>

namespace
{

const char* const callbackScript = "count = 0 function onUpdate(elapsed) count = count + elapsed end";

// One script update callback as the frame loop runs it: lookup, argument, protected call.
void ScriptCallback(benchmark::State& state)
{
    tessera::ScriptController controller;
    controller.initialize();
    luaL_dostring(controller.getLuaState(), callbackScript);
    controller.registerCallback("update", "onUpdate");
    for (auto _ : state)
        controller.update(16.0f);
}
BENCHMARK(ScriptCallback);

// The same function called with nothing but the Lua API.
void BareLuaPcall(benchmark::State& state)
{
    tessera::ScriptController controller;
    controller.initialize();
    lua_State* L = controller.getLuaState();
    luaL_dostring(L, callbackScript);
    for (auto _ : state)
    {
        lua_getglobal(L, "onUpdate");
        lua_pushnumber(L, 16.0);
        lua_pcall(L, 1, 0, 0);
    }
}
BENCHMARK(BareLuaPcall);

// A bound member call from a script, for the cost of argument conversion and overload choice.
void BoundMemberCall(benchmark::State& state)
{
    tessera::ScriptController controller;
    controller.initialize();
    lua_State* L = controller.getLuaState();
    luaL_dostring(L, "v = Vector3.new(1, 2, 3) w = Vector3.new(1, 1, 1) function step() v:add(w) end");
    for (auto _ : state)
    {
        lua_getglobal(L, "step");
        lua_pcall(L, 0, 0, 0);
    }
}
BENCHMARK(BoundMemberCall);

} // namespace

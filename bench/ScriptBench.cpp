#include "Interleaved.h"
#include "bindings/Bindings.h"
#include "scene/Node.h"
#include "script/ScriptController.h"
#include "script/ScriptUtil.h"

#include <benchmark/benchmark.h>

namespace
{

const char* const callbackScript = "count = 0 function onUpdate(elapsed) count = count + elapsed end "
                                   "events = { onChanged = function(transform) count = count + 1 end }";

// Calls per timed turn: one call is too short for the thread clock, whose own cost would decide
// the ratio.
constexpr int BATCH = 64;

template <class Call>
void repeat(Call&& call)
{
    for (int i = 0; i < BATCH; ++i)
        call();
}

// An initialized controller with the engine's bindings and the functions the benchmarks call.
struct Scripts
{
    Scripts()
    {
        controller.setBindingRegistration(&tessera::registerEngineBindings);
        controller.initialize();
        L = controller.getLuaState();
        luaL_dostring(L, callbackScript);
    }

    tessera::ScriptController controller;
    lua_State* L = nullptr;
};

// The least a program can do to call the global onUpdate with one number: a bare lua_getglobal
// and lua_pcall, whatever it leaves popped.
void bareOnUpdate(lua_State* L)
{
    lua_getglobal(L, "onUpdate");
    lua_pushnumber(L, 16.0);
    if (lua_pcall(L, 1, 0, 0) != LUA_OK)
        lua_pop(L, 1);
}

// One script update callback as the frame loop runs it, against the least a program can do for
// the same call: a bare lua_getglobal and lua_pcall of the global function with the same
// argument, whatever it leaves popped.
void ScriptCallbackVersusBarePcall(benchmark::State& state)
{
    Scripts scripts;
    lua_State* L = scripts.L;
    scripts.controller.registerCallback("update", "onUpdate");
    bench::interleave(
        state, "update callback vs bare lua_pcall", [&] { repeat([&] { scripts.controller.update(16.0f); }); },
        [&] { repeat([&] { bareOnUpdate(L); }); });
}
BENCHMARK(ScriptCallbackVersusBarePcall);

// A global function called by its name through executeFunction, as a game calls its own script
// functions, against the bare lua_getglobal and lua_pcall of the same function with the same argument.
void ExecuteGlobalFunctionVersusBarePcall(benchmark::State& state)
{
    Scripts scripts;
    lua_State* L = scripts.L;
    bench::interleave(
        state, "executeFunction(\"onUpdate\") vs bare lua_pcall",
        [&] { repeat([&] { scripts.controller.executeFunction<void>("onUpdate", "f", 16.0); }); },
        [&] { repeat([&] { bareOnUpdate(L); }); });
}
BENCHMARK(ExecuteGlobalFunctionVersusBarePcall);

// A function called by its (dotted) name, against the bare calls that find it the same way.
void ExecuteFunctionVersusBarePcall(benchmark::State& state)
{
    Scripts scripts;
    lua_State* L = scripts.L;
    bench::interleave(
        state, "executeFunction(\"events.onChanged\") vs bare lua_pcall",
        [&] { repeat([&] { scripts.controller.executeFunction<void>("events.onChanged", "f", 1.0); }); },
        [&]
        {
            repeat(
                [&]
                {
                    lua_getglobal(L, "events");
                    lua_getfield(L, -1, "onChanged");
                    lua_pushnumber(L, 1.0);
                    lua_pcall(L, 1, 0, 0);
                    lua_pop(L, 1);
                });
        });
}
BENCHMARK(ExecuteFunctionVersusBarePcall);

// A script event of a node ("transformChanged", one callback), against a bare call of the
// function with the same object pushed the same way.
void ScriptEventVersusBarePcall(benchmark::State& state)
{
    Scripts scripts;
    lua_State* L = scripts.L;
    tessera::Node* node = tessera::Node::create("n");
    node->addScriptCallback("transformChanged", "events.onChanged");
    bench::interleave(
        state, "transformChanged event vs bare lua_pcall",
        [&] { repeat([&] { node->fireScriptEvent<void>("transformChanged", static_cast<void*>(node)); }); },
        [&]
        {
            repeat(
                [&]
                {
                    lua_getglobal(L, "events");
                    lua_getfield(L, -1, "onChanged");
                    tessera::ScriptUtil::pushObject(L, static_cast<tessera::Transform*>(node), "Transform", false);
                    lua_pcall(L, 1, 0, 0);
                    lua_pop(L, 1);
                });
        });
    node->release();
}
BENCHMARK(ScriptEventVersusBarePcall);

// Runs `script` once, then calls its global `step` on every round.
void callStep(benchmark::State& state, const char* script)
{
    Scripts scripts;
    lua_State* L = scripts.L;
    luaL_dostring(L, script);
    for (auto _ : state)
    {
        lua_getglobal(L, "step");
        lua_pcall(L, 0, 0, 0);
    }
}

// A bound member call from a script, for the cost of argument conversion and overload choice.
void BoundMemberCall(benchmark::State& state)
{
    callStep(state, "v = Vector3.new(1, 2, 3) w = Vector3.new(1, 1, 1) function step() v:add(w) end");
}
BENCHMARK(BoundMemberCall);

// A member every node shares with transforms, for the cost of a member bound for a base class.
void InheritedMemberCall(benchmark::State& state)
{
    callStep(state, "n = Node.create('n') function step() n:getScaleX() end");
}
BENCHMARK(InheritedMemberCall);

} // namespace

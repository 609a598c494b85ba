#include "bindings/Bindings.h"
#include "scene/Node.h"
#include "script/ScriptController.h"
#include "script/ScriptUtil.h"

#include <benchmark/benchmark.h>

#include <time.h>

namespace
{

const char* const callbackScript = "count = 0 function onUpdate(elapsed) count = count + elapsed end "
                                   "events = { onChanged = function(transform) count = count + 1 end }";

// The time this thread ran, in nanoseconds: unlike wall time, untouched by other processes on a
// busy machine.
double threadNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

// Runs `dispatch` and `bare` in alternating batches (each batch first in turn, so that neither
// always runs on a warmer cache) and reports both costs per call and their ratio.
template <class Dispatch, class Bare>
void interleave(benchmark::State& state, Dispatch dispatch, Bare bare)
{
    constexpr int batch = 256;
    double dispatchTime = 0;
    double bareTime = 0;
    bool dispatchFirst = true;
    for (auto _ : state)
    {
        for (int pass = 0; pass < 2; ++pass)
        {
            const bool runDispatch = (pass == 0) == dispatchFirst;
            const double start = threadNanoseconds();
            for (int i = 0; i < batch; ++i)
                runDispatch ? dispatch() : bare();
            (runDispatch ? dispatchTime : bareTime) += threadNanoseconds() - start;
        }
        dispatchFirst = !dispatchFirst;
    }
    const double calls = static_cast<double>(state.iterations()) * batch;
    const double dispatchNs = dispatchTime / calls;
    const double bareNs = bareTime / calls;
    state.counters["dispatch_ns"] = dispatchNs;
    state.counters["bare_pcall_ns"] = bareNs;
    state.counters["ratio"] = bareNs > 0 ? dispatchNs / bareNs : 0;
}

// One script update callback as the frame loop runs it, against a bare lua_pcall of the same
// function with the same argument.
void ScriptCallbackVersusBarePcall(benchmark::State& state)
{
    tessera::ScriptController controller;
    controller.setBindingRegistration(&tessera::registerEngineBindings);
    controller.initialize();
    lua_State* L = controller.getLuaState();
    luaL_dostring(L, callbackScript);
    controller.registerCallback("update", "onUpdate");
    interleave(
        state, [&] { controller.update(16.0f); },
        [&]
        {
            lua_getglobal(L, "onUpdate");
            lua_pushnumber(L, 16.0);
            lua_pcall(L, 1, 0, 0);
        });
}
BENCHMARK(ScriptCallbackVersusBarePcall);

// A function called by its (dotted) name, against the bare calls that find it the same way.
void ExecuteFunctionVersusBarePcall(benchmark::State& state)
{
    tessera::ScriptController controller;
    controller.setBindingRegistration(&tessera::registerEngineBindings);
    controller.initialize();
    lua_State* L = controller.getLuaState();
    luaL_dostring(L, callbackScript);
    interleave(
        state, [&] { controller.executeFunction<void>("events.onChanged", "f", 1.0); },
        [&]
        {
            lua_getglobal(L, "events");
            lua_getfield(L, -1, "onChanged");
            lua_pushnumber(L, 1.0);
            lua_pcall(L, 1, 0, 0);
            lua_pop(L, 1);
        });
}
BENCHMARK(ExecuteFunctionVersusBarePcall);

// A script event of a node ("transformChanged", one callback), against a bare call of the
// function with the same object pushed the same way.
void ScriptEventVersusBarePcall(benchmark::State& state)
{
    tessera::ScriptController controller;
    controller.setBindingRegistration(&tessera::registerEngineBindings);
    controller.initialize();
    lua_State* L = controller.getLuaState();
    luaL_dostring(L, callbackScript);
    tessera::Node* node = tessera::Node::create("n");
    node->addScriptCallback("transformChanged", "events.onChanged");
    interleave(
        state, [&] { node->fireScriptEvent<void>("transformChanged", static_cast<void*>(node)); },
        [&]
        {
            lua_getglobal(L, "events");
            lua_getfield(L, -1, "onChanged");
            tessera::ScriptUtil::pushObject(L, static_cast<tessera::Transform*>(node), "Transform", false);
            lua_pcall(L, 1, 0, 0);
            lua_pop(L, 1);
        });
    node->release();
}
BENCHMARK(ScriptEventVersusBarePcall);

// A bound member call from a script, for the cost of argument conversion and overload choice.
void BoundMemberCall(benchmark::State& state)
{
    tessera::ScriptController controller;
    controller.setBindingRegistration(&tessera::registerEngineBindings);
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

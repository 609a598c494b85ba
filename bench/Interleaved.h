#pragma once

// Runs the engine's way of doing something and a plain floor for the same work alternately in
// one benchmark, so that both see the same machine load, and reports each one's median thread
// CPU time and their ratio (engine / floor). A shared machine stalls now and then; medians keep
// a stall from deciding the ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace bench
{

inline double threadMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

/**
 * Each benchmark iteration runs `engine` and `floor` once, in alternating order so that neither
 * always inherits the other's caches. `what` names the work in the printed summary line.
 */
template <class Engine, class Floor>
void interleave(benchmark::State& state, const char* what, Engine&& engine, Floor&& floor)
{
    std::vector<double> engineTimes;
    std::vector<double> floorTimes;
    bool engineFirst = true;
    for (auto _ : state)
    {
        for (int turn = 0; turn < 2; ++turn)
        {
            const bool runEngine = (turn == 0) == engineFirst;
            const double start = threadMicroseconds();
            if (runEngine)
                engine();
            else
                floor();
            (runEngine ? engineTimes : floorTimes).push_back(threadMicroseconds() - start);
        }
        engineFirst = !engineFirst;
    }
    const double engineUs = median(engineTimes);
    const double floorUs = median(floorTimes);
    const double ratio = floorUs > 0.0 ? engineUs / floorUs : 0.0;
    state.counters["engine_us"] = engineUs;
    state.counters["floor_us"] = floorUs;
    state.counters["ratio"] = ratio;
    std::printf("%s: engine %.3f us, floor %.3f us, ratio %.3f\n", what, engineUs, floorUs, ratio);
}

} // namespace bench

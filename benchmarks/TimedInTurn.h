#pragma once

// Two pieces of work timed in turn in each iteration, so that both see the
// same moment's load on a shared machine: their ratio is what compares.

#include <benchmark/benchmark.h>

#include <chrono>

namespace kestrum::bench
{

struct InTurn
{
    double firstNsPerFrame = 0.0;
    double secondNsPerFrame = 0.0;
};

// `untimed` runs first in each iteration, outside either time; `frames` is
// how many frames each timed piece covers per iteration.
template <typename Untimed, typename First, typename Second>
InTurn timeInTurn (benchmark::State& state, double frames, Untimed&& untimed, First&& first, Second&& second)
{
    using Clock = std::chrono::steady_clock;
    Clock::duration firstTime {}, secondTime {};
    for (auto _ : state)
    {
        untimed();
        const auto start = Clock::now();
        first();
        const auto middle = Clock::now();
        second();
        firstTime += middle - start;
        secondTime += Clock::now() - middle;
    }
    const auto all = static_cast<double> (state.iterations()) * frames;
    auto perFrame = [all] (Clock::duration d) { return std::chrono::duration<double, std::nano> (d).count() / all; };
    return { perFrame (firstTime), perFrame (secondTime) };
}

} // namespace kestrum::bench

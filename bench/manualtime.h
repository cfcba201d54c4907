#pragma once
// The manual timer of the benchmarks that measure one part of a loop.
#include <benchmark/benchmark.h>

#include <chrono>

namespace zf::benchtime {

// Runs body once, hands its time to the benchmark's manual timer and returns
// it in seconds.
template <class Body>
double TimeOnce(benchmark::State& state, Body body) {
    const auto t0 = std::chrono::steady_clock::now();
    body();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(s);
    return s;
}

// The mean time of an iteration as a share of the game's 55 ms step.
inline double PerStep(double total, const benchmark::State& state) {
    return total / static_cast<double>(state.iterations()) / 0.055;
}

}  // namespace zf::benchtime

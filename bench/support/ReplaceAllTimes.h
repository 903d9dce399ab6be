// The seconds a Replace All benchmark sums over its iterations, each piece timed alone, and
// the counters common to the headless and the window benchmarks.
#pragma once

#include <benchmark/benchmark.h>

struct TReplaceAllTimes {
    double Plain = 0; // memmem counting the pattern in the text
    double Replace = 0;
    double Undo = 0;
    double Redo = 0;
    int Matches = 0;

    // Means over the iterations: matches, memmem_ms, replace_ms, undo_ms, redo_ms, and
    // replace_over_memmem.
    void Report(benchmark::State& State) const;
    double PerIterationMs(double Seconds, const benchmark::State& State) const;
};

/*
 * Turns times summed over a run into the benchmark's counters.
 */
#include "support/ReplaceAllTimes.h"

double TReplaceAllTimes::PerIterationMs(double Seconds, const benchmark::State& State) const {
    // 2 seconds over 10 iterations give 200 ms.
    return Seconds / double(State.iterations()) * 1e3;
}

void TReplaceAllTimes::Report(benchmark::State& State) const {
    State.counters["matches"] = Matches;
    State.counters["memmem_ms"] = PerIterationMs(Plain, State);
    State.counters["replace_ms"] = PerIterationMs(Replace, State);
    State.counters["undo_ms"] = PerIterationMs(Undo, State);
    State.counters["redo_ms"] = PerIterationMs(Redo, State);
    // Both sums cover the same run, so the iteration count cancels out.
    State.counters["replace_over_memmem"] = Replace / Plain;
}

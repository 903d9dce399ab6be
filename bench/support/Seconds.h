// A steady clock's duration in seconds, for the counters of benchmarks that time the pieces
// of one iteration alone.
#pragma once

#include <chrono>

inline double Seconds(std::chrono::steady_clock::duration D) {
    return std::chrono::duration<double>(D).count();
}

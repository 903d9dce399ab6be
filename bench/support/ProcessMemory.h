// This process's memory as the system counts it, for peak-memory benchmarks.
#pragma once

#include <cstdint>
#include <string>

// Kilobytes of one field of this process's status ("VmHWM", "VmRSS"); -1 when unknown.
int64_t StatusKiB(const std::string& Field);
// Lets the high-water mark start again from the current resident size; false when the
// system does not allow it.
bool ResetPeak();

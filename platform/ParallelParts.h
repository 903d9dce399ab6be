// Work on a large text split into parts that run side by side on a few threads.
#pragma once

#include <cstddef>
#include <functional>

// How many parts a job of Size units is worth splitting into: one below MinPerPart units
// a part, and never more than a few, so that a shared machine keeps its other cores.
int ParallelPartsFor(size_t Size, size_t MinPerPart);

// Runs Part(0) .. Part(Count - 1), part 0 on the calling thread and each other one on a
// thread of its own, and returns when all have ended. The first exception a part throws
// is thrown again here, after every part has ended.
void RunParallelParts(int Count, const std::function<void(int)>& Part);

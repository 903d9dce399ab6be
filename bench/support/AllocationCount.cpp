/*
 * Each request through this operator new adds its size to one running total, which frees never
 * lower.
 */
#include "support/AllocationCount.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<uint64_t> Allocated{0};
}

uint64_t AllocatedBytes() {
    return Allocated.load(std::memory_order_relaxed);
}

void* operator new(size_t Size) {
    Allocated.fetch_add(Size, std::memory_order_relaxed);
    // malloc(0) may return null, which would pass for a failure here.
    if (void* p = std::malloc(Size ? Size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* P) noexcept {
    std::free(P);
}
void operator delete(void* P, size_t) noexcept {
    std::free(P);
}

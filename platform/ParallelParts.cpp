/*
 * Splits a job into at most four parts and runs them on short-lived threads beside the caller's
 * own, joining them before it returns because they use its local variables by reference.
 */
#include "platform/ParallelParts.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int MaxParts = 4;

} // namespace

int ParallelPartsFor(size_t Size, size_t MinPerPart) {
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    // Rounds down: 10 units at 4 a part make 2 parts, while 3 units make 0, which the clamp raises
    // to 1.
    const size_t parts = MinPerPart > 0 ? Size / MinPerPart : 1;
    return int(std::clamp<size_t>(std::min(parts, cores), 1, MaxParts));
}

void RunParallelParts(int Count, const std::function<void(int)>& Part) {
    std::exception_ptr failure;
    std::mutex lock;
    auto run = [&](int Index) {
        try {
            Part(Index);
        } catch (...) {
            std::lock_guard<std::mutex> guard(lock);
            if (!failure)
                failure = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(size_t(std::max(Count - 1, 0)));
    try {
        // Part i is held in threads[i - 1], so when part 3 gets no thread, size() is 2 and the
        // fallback resumes at 3.
        for (int i = 1; i < Count; ++i)
            threads.emplace_back(run, i);
    } catch (...) {
        // No thread for the rest: they run here.
        for (int i = int(threads.size()) + 1; i < Count; ++i)
            run(i);
    }
    if (Count > 0)
        run(0);
    for (std::thread& thread : threads)
        thread.join();
    if (failure)
        std::rethrow_exception(failure);
}

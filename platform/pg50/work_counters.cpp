/*
 * Keeps one atomic total per kind of work, starting at zero; a kind outside the array is ignored
 * when added and reads as 0.
 */
#include "pg50/work_counters.h"

#include <atomic>

namespace PG50 {

namespace {

std::atomic<uint64_t> g_counts[int(EWork::kCount)];

}  // namespace

void CountWork(EWork kind, uint64_t amount) {
    const int i = int(kind);
    if (i >= 0 && i < int(EWork::kCount)) g_counts[i].fetch_add(amount, std::memory_order_relaxed);
}

uint64_t GetWorkCount(EWork kind) {
    const int i = int(kind);
    return i >= 0 && i < int(EWork::kCount) ? g_counts[i].load(std::memory_order_relaxed) : 0;
}

}  // namespace PG50

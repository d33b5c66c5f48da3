#pragma once
// Times `blocks` pulls of an audio chain on the calling thread, once per
// benchmark iteration, and reports the block shares (block_timing.h) and the
// allocations and releases the pulls made ("allocs").
#include "support/allocation_watch.h"
#include "support/block_timing.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace orvane::bench {

template <typename Pull>
void timePulls(benchmark::State& state, int blocks, double blockSeconds, Pull pull)
{
    std::vector<double> times;
    times.reserve(std::size_t(blocks));
    orvane::test::AllocationCounts counts;
    for (auto _ : state) {
        orvane::test::AllocationWatch watch;
        for (int i = 0; i < blocks; ++i) {
            const double start = threadSeconds();
            pull();
            times.push_back(threadSeconds() - start);
        }
        counts = watch.counts();
    }
    state.counters["allocs"] = double(counts.allocations + counts.releases);
    reportBlockShares(state, std::move(times), blockSeconds);
}

}  // namespace orvane::bench

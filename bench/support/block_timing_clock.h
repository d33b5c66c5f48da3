#pragma once
// The output clock of the render benchmarks: it grants frames like the
// tests' manual clock and times each block on the device's render thread
// (CPU time from the grant to the report of the rendered block, with the
// involuntary context switches and page faults meanwhile), which it also puts
// under the allocation watch; and the report of the blocks above the 99.9th
// percentile.
#include "platform/sound/output_clock.h"
#include "support/allocation_watch.h"
#include "support/block_timing.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace orvane::bench {

// Grants frames like the tests' manual clock and times each block on the
// render thread, which it also puts under the allocation watch.
class BlockTimingClock final : public snd::OutputClock {
public:
    void advance(std::uint64_t frames)
    {
        {
            std::lock_guard lock(mutex_);
            granted_ += frames;
        }
        changed_.notify_all();
    }
    // Waits until everything granted is rendered; returns the last block's CPU time.
    struct Block {
        double seconds = 0.0;
        long switches = 0;  // involuntary context switches during the block
        long faults = 0;    // page faults during the block
    };
    Block waitRendered()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopped_ || done_ == granted_; });
        return lastBlock_;
    }
    std::uint32_t waitForFrames(std::uint32_t maxFrames, int) override
    {
        std::unique_lock lock(mutex_);
        if (!watching_) {
            orvane::test::watchThisThread();
            watching_ = true;
        }
        changed_.wait(lock, [&] { return stopped_ || granted_ > handedOut_; });
        if (stopped_)
            return 0;
        const auto n = std::uint32_t(std::min<std::uint64_t>(maxFrames, granted_ - handedOut_));
        handedOut_ += n;
        getrusage(RUSAGE_THREAD, &usageStart_);
        blockStart_ = threadSeconds();
        return n;
    }
    void rendered(std::uint32_t frames) override
    {
        const double end = threadSeconds();
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        {
            std::lock_guard lock(mutex_);
            done_ += frames;
            lastBlock_.seconds = end - blockStart_;
            lastBlock_.switches = usage.ru_nivcsw - usageStart_.ru_nivcsw;
            lastBlock_.faults = usage.ru_minflt - usageStart_.ru_minflt + usage.ru_majflt - usageStart_.ru_majflt;
        }
        changed_.notify_all();
    }
    void stop() override
    {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        changed_.notify_all();
    }
    void start() override
    {
        std::lock_guard lock(mutex_);
        stopped_ = false;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t granted_ = 0;
    std::uint64_t handedOut_ = 0;
    std::uint64_t done_ = 0;
    double blockStart_ = 0.0;
    rusage usageStart_{};
    Block lastBlock_;
    bool stopped_ = false;
    bool watching_ = false;
};

// Counters "outliers" (blocks above the 99.9th percentile), of them
// "switched_outliers" (preempted) and "faulted_outliers" (page fault), and
// "worst_quiet_pct", the worst block with neither.
inline void reportOutliers(benchmark::State& state, const std::vector<BlockTimingClock::Block>& timed, double blockSeconds)
{
    std::vector<double> sorted;
    for (const auto& t : timed)
        sorted.push_back(t.seconds);
    std::sort(sorted.begin(), sorted.end());
    const double p999 = sorted[sorted.size() * 999 / 1000];
    double outliers = 0, switched = 0, faulted = 0, worstQuiet = 0.0;
    for (const auto& t : timed) {
        if (t.switches == 0 && t.faults == 0)
            worstQuiet = std::max(worstQuiet, t.seconds);
        if (t.seconds <= p999)
            continue;
        ++outliers;
        switched += t.switches > 0 ? 1 : 0;
        faulted += t.faults > 0 ? 1 : 0;
    }
    state.counters["outliers"] = outliers;
    state.counters["switched_outliers"] = switched;
    state.counters["faulted_outliers"] = faulted;
    state.counters["worst_quiet_pct"] = 100.0 * worstQuiet / blockSeconds;
}

}  // namespace orvane::bench

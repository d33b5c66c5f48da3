#pragma once
// Timing of audio blocks on the processing thread: CPU time of the calling
// thread, and the worst and 99.9th-percentile block time as a share of the
// time a block lasts (counters "worst_pct" and "p999_pct").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace orvane::bench {

inline double threadSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + 1e-9 * double(ts.tv_nsec);
}

inline void reportBlockShares(benchmark::State& state, std::vector<double> times, double blockSeconds)
{
    if (times.empty()) {
        return;
    }
    std::sort(times.begin(), times.end());
    state.counters["worst_pct"] = 100.0 * times.back() / blockSeconds;
    state.counters["p999_pct"] = 100.0 * times[times.size() * 999 / 1000] / blockSeconds;
}

} // namespace orvane::bench

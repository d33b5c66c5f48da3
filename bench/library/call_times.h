#pragma once
// The time of each call of a benchmark on its own, reported as the median
// and the 99th percentile (counters median_ms and p99_ms); the benchmark
// runs with UseManualTime.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace orvane::bench {

// Per-call times of one benchmark; median and 99th percentile as counters.
class CallTimes {
public:
    template <typename F>
    void time(benchmark::State& state, F&& call)
    {
        const auto start = std::chrono::steady_clock::now();
        call();
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        add(state, seconds.count());
    }
    // A time measured by the benchmark itself.
    void add(benchmark::State& state, double seconds)
    {
        state.SetIterationTime(seconds);
        keep(seconds);
    }
    // A time kept for the counters only: a second kind of call measured in
    // the same iteration, beside the one that is the iteration's time.
    void keep(double seconds) { m_ms.push_back(seconds * 1000.0); }
    // The median kept so far, in milliseconds (0 when none).
    double medianMs() const
    {
        if (m_ms.empty())
            return 0.0;
        std::vector<double> sorted = m_ms;
        std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2), sorted.end());
        return sorted[sorted.size() / 2];
    }
    // The counters, their names after `prefix` when a benchmark reports
    // more than one kind of call.
    void report(benchmark::State& state, const std::string& prefix = std::string())
    {
        if (m_ms.empty())
            return;
        std::sort(m_ms.begin(), m_ms.end());
        state.counters[prefix + "median_ms"] = m_ms[m_ms.size() / 2];
        state.counters[prefix + "p99_ms"] = m_ms[std::min(m_ms.size() - 1, m_ms.size() * 99 / 100)];
    }

private:
    std::vector<double> m_ms;
};

}  // namespace orvane::bench

/*
 * Checks Sys::GetSeconds against std::chrono::steady_clock: it returns the ticks since
 * Sys::CounterStart times Sys::PCFreq, which must be 1e-9, so the ticks are nanoseconds. One test
 * brackets each reading between two steady-clock readings taken the same way; the other runs four
 * threads and counts readings that went back.
 */
#include "app/base/sys_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

double steadySecondsSinceLoad()
{
    const auto ticks = static_cast<std::uint64_t>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    // The unsigned difference is made signed first, so a tick before CounterStart gives a negative
    // number of seconds instead of a huge one.
    return double(static_cast<std::int64_t>(ticks - Sys::CounterStart)) * Sys::PCFreq;
}

TEST(SysClock, CountsSecondsOfTheMonotonicClockSinceLoad)
{
    EXPECT_DOUBLE_EQ(Sys::PCFreq, 1e-9);
    for (int i = 0; i < 1000; ++i) {
        const double before = steadySecondsSinceLoad();
        const double seconds = Sys::GetSeconds();
        const double after = steadySecondsSinceLoad();
        ASSERT_LE(before, seconds);
        ASSERT_LE(seconds, after);
    }
    // StartCounter must not return a tick earlier than the one stored at load.
    EXPECT_GE(Sys::StartCounter(), Sys::CounterStart);
}

TEST(SysClock, NeverGoesBackOnAnyThread)
{
    std::vector<std::thread> threads;
    std::vector<int> backwards(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&backwards, t] {
            double last = Sys::GetSeconds();
            for (int i = 0; i < 100000; ++i) {
                const double now = Sys::GetSeconds();
                // Each thread counts into its own slot, so the vector needs no lock.
                backwards[t] += now < last ? 1 : 0;
                last = now;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(backwards, std::vector<int>(4, 0));
}

} // namespace

#include "app/base/sys_clock.h"

#include <chrono>

namespace Sys {

namespace {

using Clock = std::chrono::steady_clock;

std::uint64_t ticksNow()
{
    return static_cast<std::uint64_t>(Clock::now().time_since_epoch().count());
}

} // namespace

// Constant-initialised, so it holds before any dynamic initialiser runs.
constinit const double PCFreq = double(Clock::period::num) / double(Clock::period::den);

// Taken while the program is loaded, before main runs.
const std::uint64_t CounterStart = ticksNow();

double GetSeconds()
{
    const auto ticks = static_cast<std::int64_t>(ticksNow() - CounterStart);
    return double(ticks) * PCFreq;
}

std::uint64_t StartCounter()
{
    return ticksNow();
}

} // namespace Sys

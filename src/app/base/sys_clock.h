#pragma once
// The program's monotonic clock in seconds. Lock-free and allocation-free:
// callable from any thread, audio callbacks included.

#include <cstdint>

namespace Sys {

// Seconds per tick of the monotonic clock.
extern const double PCFreq;
// Tick count when the program was loaded.
extern const std::uint64_t CounterStart;

// Seconds since the program was loaded; unaffected by changes of the wall clock.
double GetSeconds();

// The current tick count (not stored anywhere).
std::uint64_t StartCounter();

} // namespace Sys

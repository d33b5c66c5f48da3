#pragma once
// RT_ASSERT(condition): checks an internal invariant (a block within
// kMaxBlockFrames, a count within its array) in builds without NDEBUG and
// aborts with the condition and its place when it fails. Compiled out of
// release builds: the condition is not evaluated there. Never for the checks
// of API arguments, which keep answering their error codes.

namespace rt {

[[noreturn]] void assertionFailed(const char* condition, const char* file, int line);

}  // namespace rt

#ifdef NDEBUG
#define RT_ASSERT(condition) static_cast<void>(0)
#else
#define RT_ASSERT(condition) \
    ((condition) ? static_cast<void>(0) : ::rt::assertionFailed(#condition, __FILE__, __LINE__))
#endif

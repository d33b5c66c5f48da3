#pragma once
// The allocation watch: counts the calls of operator new and operator delete
// (every form) made by watched threads, so that a test or a benchmark shows
// that real-time code allocates and frees nothing. Linking this file replaces
// the global operator new and delete of the executable (they still take their
// memory from malloc).
//
//   orvane::test::AllocationWatch watch;   // watches the calling thread
//   meter->Process(block, frames);
//   EXPECT_EQ(watch.counts(), orvane::test::AllocationCounts{});
//
// Take the counts before any other assertion: a failure report allocates.
//
// A thread the test does not run itself (a render thread) is flagged from
// inside a callback with watchThisThread(); watchedTotals() sums all flagged
// threads, so the test compares two readings.
//
// Engines with their own allocator (dspAllocator) are seen through its byte
// counter besides this watch.

#include <cstdint>
#include <iosfwd>

namespace orvane::test {

struct AllocationCounts {
    std::int64_t allocations = 0;
    std::int64_t releases = 0;

    bool operator==(const AllocationCounts&) const = default;
};
void PrintTo(const AllocationCounts& counts, std::ostream* os);

// Flags the calling thread as watched until unwatchThisThread() (nesting counts).
void watchThisThread();
void unwatchThisThread();
// Allocations and releases of every watched thread since the process started.
AllocationCounts watchedTotals();

// Watches the calling thread for its own lifetime and counts what that thread
// allocates and frees meanwhile.
class AllocationWatch {
public:
    AllocationWatch();
    ~AllocationWatch();
    AllocationWatch(const AllocationWatch&) = delete;
    AllocationWatch& operator=(const AllocationWatch&) = delete;

    std::int64_t allocations() const;
    std::int64_t releases() const;
    AllocationCounts counts() const { return {allocations(), releases()}; }

private:
    AllocationCounts start_;
};

// The bytes the calling thread asks of the heap while the watch lives (every
// malloc, realloc and operator new, whatever library makes them): their sum
// and the largest single request. Seen through the sanitizers' allocation
// hooks, so only in a sanitizer tree; elsewhere available() is false and
// both stay 0.
class HeapBytesWatch {
public:
    HeapBytesWatch();
    ~HeapBytesWatch();
    HeapBytesWatch(const HeapBytesWatch&) = delete;
    HeapBytesWatch& operator=(const HeapBytesWatch&) = delete;

    static bool available();
    std::int64_t total() const;
    std::int64_t largest() const;

private:
    std::int64_t startTotal_;
    std::int64_t outerLargest_;
};

}  // namespace orvane::test

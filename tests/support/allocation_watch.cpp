/*
 * Counts the allocations and releases that pass through the global operator new and delete, and,
 * in sanitizer builds, the heap bytes each thread requests. Every new form goes through allocate()
 * or allocateAligned() and every delete form goes through release(); these count only while the
 * calling thread's watch depth is above zero. Each count goes both into a per-thread total, which
 * AllocationWatch reads as a difference from its construction, and into a process-wide atomic
 * total, which watchedTotals() reads. The byte figures come from sanitizer malloc hooks, which are
 * installed once and active only while a HeapBytesWatch lives on the thread.
 */
#include "support/allocation_watch.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <ostream>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ORVANE_HEAP_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ORVANE_HEAP_HOOKS 1
#endif
#endif

#ifdef ORVANE_HEAP_HOOKS
// The sanitizer runtimes' hook registration (not every compiler installs the
// header that declares it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, std::size_t),
                                                         void (*onFree)(const volatile void*));
#endif

namespace {

// Nesting depth of watchThisThread()/AllocationWatch on this thread; the counters move only while
// it is positive.
thread_local int t_watchDepth = 0;
thread_local int t_bytesDepth = 0;
// Only ever grows, so a HeapBytesWatch measures its span as a difference from a snapshot.
thread_local std::int64_t t_bytesTotal = 0;
thread_local std::int64_t t_bytesLargest = 0;
// Cumulative for the thread's whole life; AllocationWatch subtracts its starting snapshot.
thread_local orvane::test::AllocationCounts t_counts;
// Summed over every watched thread. Relaxed ordering is enough because these are independent
// tallies that are only read as totals.
std::atomic<std::int64_t> g_allocations{0};
std::atomic<std::int64_t> g_releases{0};

void countAllocation()
{
    if (t_watchDepth > 0) {
        ++t_counts.allocations;
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    }
}

void countRelease(void* p)
{
    // Deleting a null pointer is a no-op and is not counted as a release.
    if (p && t_watchDepth > 0) {
        ++t_counts.releases;
        g_releases.fetch_add(1, std::memory_order_relaxed);
    }
}

void* allocate(std::size_t size)
{
    countAllocation();
    // A zero-size request still gets a distinct non-null block, as operator new requires.
    return std::malloc(size ? size : 1);
}

void* allocateAligned(std::size_t size, std::align_val_t alignment)
{
    countAllocation();
    const std::size_t a = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up.
    // Size 10 at alignment 16 gives (10 + 15) / 16 * 16 = 16, and size 0 is first raised to 1,
    // which also gives 16.
    return std::aligned_alloc(a, (std::max<std::size_t>(size, 1) + a - 1) / a * a);
}

#ifdef ORVANE_HEAP_HOOKS
// Called by the sanitizer's allocator for every allocation of every thread.
void onHeapAllocation(const volatile void*, std::size_t size)
{
    if (t_bytesDepth > 0) {
        t_bytesTotal += std::int64_t(size);
        t_bytesLargest = std::max(t_bytesLargest, std::int64_t(size));
    }
}

// Only the sizes of requests matter here, so a release has nothing to record.
void onHeapRelease(const volatile void*) {}

bool installHeapHooks()
{
    // A function-local static, so the hooks are registered at most once however many watches query
    // it.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(onHeapAllocation, onHeapRelease) != 0;
    return installed;
}
#else
bool installHeapHooks() { return false; }
#endif

void release(void* p)
{
    countRelease(p);
    // Memory from both malloc and aligned_alloc is returned with free, so one release serves every
    // delete form, and the size and alignment arguments are ignored.
    std::free(p);
}

}  // namespace

void* operator new(std::size_t size)
{
    if (void* p = allocate(size))
        return p;
    throw std::bad_alloc();
}
// The array form forwards to the scalar one, so each array allocation is counted exactly once.
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment)
{
    if (void* p = allocateAligned(size, alignment))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) { return ::operator new(size, alignment); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAligned(size, alignment);
}
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }

namespace orvane::test {

void watchThisThread() { ++t_watchDepth; }
void unwatchThisThread()
{
    // Extra unwatch calls are ignored instead of driving the depth negative.
    if (t_watchDepth > 0)
        --t_watchDepth;
}

void PrintTo(const AllocationCounts& counts, std::ostream* os)
{
    *os << counts.allocations << " allocation(s), " << counts.releases << " release(s)";
}

AllocationCounts watchedTotals()
{
    return {g_allocations.load(std::memory_order_relaxed), g_releases.load(std::memory_order_relaxed)};
}

// Snapshot first, then watch, so that allocations() and releases() count only what follows
// construction. The counts are read from the thread-local totals of whichever thread calls them,
// so read them on the constructing thread.
AllocationWatch::AllocationWatch() : start_(t_counts) { watchThisThread(); }
AllocationWatch::~AllocationWatch() { unwatchThisThread(); }
std::int64_t AllocationWatch::allocations() const { return t_counts.allocations - start_.allocations; }
std::int64_t AllocationWatch::releases() const { return t_counts.releases - start_.releases; }

bool HeapBytesWatch::available() { return installHeapHooks(); }

// The largest value is reset for this watch's span, and the outer watch's value is kept aside. The
// hooks are installed here; if they are unavailable, nothing ever increments the totals.
HeapBytesWatch::HeapBytesWatch() : startTotal_(t_bytesTotal), outerLargest_(t_bytesLargest)
{
    installHeapHooks();
    t_bytesLargest = 0;
    ++t_bytesDepth;
}

HeapBytesWatch::~HeapBytesWatch()
{
    --t_bytesDepth;
    // Merges back so an enclosing watch still sees its own maximum. If the outer largest was 100
    // and the inner saw 40, the value becomes 100 again; if the inner saw 300, the outer now
    // reports 300.
    t_bytesLargest = std::max(t_bytesLargest, outerLargest_);
}

std::int64_t HeapBytesWatch::total() const { return t_bytesTotal - startTotal_; }
std::int64_t HeapBytesWatch::largest() const { return t_bytesLargest; }

}  // namespace orvane::test

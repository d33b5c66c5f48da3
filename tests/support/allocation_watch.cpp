#include "support/allocation_watch.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <ostream>

namespace {

thread_local int t_watchDepth = 0;
thread_local orvane::test::AllocationCounts t_counts;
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
    if (p && t_watchDepth > 0) {
        ++t_counts.releases;
        g_releases.fetch_add(1, std::memory_order_relaxed);
    }
}

void* allocate(std::size_t size)
{
    countAllocation();
    return std::malloc(size ? size : 1);
}

void* allocateAligned(std::size_t size, std::align_val_t alignment)
{
    countAllocation();
    const std::size_t a = static_cast<std::size_t>(alignment);
    return std::aligned_alloc(a, (std::max<std::size_t>(size, 1) + a - 1) / a * a);
}

void release(void* p)
{
    countRelease(p);
    std::free(p);
}

}  // namespace

void* operator new(std::size_t size)
{
    if (void* p = allocate(size))
        return p;
    throw std::bad_alloc();
}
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

AllocationWatch::AllocationWatch() : start_(t_counts) { watchThisThread(); }
AllocationWatch::~AllocationWatch() { unwatchThisThread(); }
std::int64_t AllocationWatch::allocations() const { return t_counts.allocations - start_.allocations; }
std::int64_t AllocationWatch::releases() const { return t_counts.releases - start_.releases; }

}  // namespace orvane::test

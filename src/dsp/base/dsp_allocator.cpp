#include "dsp/base/dsp_allocator.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

static_assert(alignof(std::max_align_t) >= dspAlloc::kAlign16,
              "the system allocator must return 16-byte aligned blocks");

std::atomic<int64_t> dspAllocator::m_lByteCounter{0};
std::atomic<dspAlloc::MallocFn> dspAllocator::s_malloc{&dspAllocator::defaultMalloc};
std::atomic<dspAlloc::ReallocFn> dspAllocator::s_realloc{&dspAllocator::defaultRealloc};
std::atomic<dspAlloc::FreeFn> dspAllocator::s_free{&dspAllocator::defaultFree};

void* dspAllocator::malloc(int size, dspAlloc::MemoryAlignment_t alignment)
{
    if (size < 0) {
        return nullptr;
    }
    void* block = s_malloc.load(std::memory_order_acquire)(size, alignment);
    if (block) {
        m_lByteCounter.fetch_add(static_cast<int64_t>(size), std::memory_order_relaxed);
    }
    return block;
}

void* dspAllocator::mallocZeroed(int size, dspAlloc::MemoryAlignment_t alignment)
{
    if (size < 0) {
        return nullptr;
    }
    void* block = nullptr;
    if (s_malloc.load(std::memory_order_acquire) == &dspAllocator::defaultMalloc
        && s_free.load(std::memory_order_acquire) == &dspAllocator::defaultFree) {
        block = std::calloc(1, static_cast<std::size_t>(size));
        if (block) {
            m_lByteCounter.fetch_add(static_cast<int64_t>(size), std::memory_order_relaxed);
        }
    } else {
        block = dspAllocator::malloc(size, alignment);
        if (block) {
            std::memset(block, 0, static_cast<std::size_t>(size));
        }
    }
    return block;
}

void* dspAllocator::realloc(void* block, int size, dspAlloc::MemoryAlignment_t alignment)
{
    if (size < 0) {
        return nullptr;
    }
    return s_realloc.load(std::memory_order_acquire)(block, size, alignment);
}

void dspAllocator::free(void* block)
{
    s_free.load(std::memory_order_acquire)(block);
}

int64_t dspAllocator::getNumOfBytesAllocated()
{
    return m_lByteCounter.load(std::memory_order_relaxed);
}

void* dspAllocator::defaultMalloc(int size, dspAlloc::MemoryAlignment_t)
{
    return std::malloc(static_cast<std::size_t>(size));
}

void* dspAllocator::defaultRealloc(void* block, int size, dspAlloc::MemoryAlignment_t)
{
    return std::realloc(block, static_cast<std::size_t>(size));
}

void dspAllocator::defaultFree(void* block)
{
    std::free(block);
}

void dspAllocatorIf::setCustomAllocator(dspAlloc::MallocFn fn)
{
    dspAllocator::s_malloc.store(fn, std::memory_order_release);
}

void dspAllocatorIf::setCustomReallocator(dspAlloc::ReallocFn fn)
{
    dspAllocator::s_realloc.store(fn, std::memory_order_release);
}

void dspAllocatorIf::setCustomDeallocator(dspAlloc::FreeFn fn)
{
    dspAllocator::s_free.store(fn, std::memory_order_release);
}

void* dspAllocated::operator new(std::size_t size) noexcept
{
    return dspAllocator::malloc(static_cast<int>(size), dspAlloc::kAlign4);
}

void dspAllocated::operator delete(void* block) noexcept
{
    dspAllocator::free(block);
}

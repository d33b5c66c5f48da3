#pragma once
// Process-wide allocator of the signal-processing engines. Every engine object
// and engine buffer is allocated, reallocated and freed through these
// functions; the three underlying functions can be replaced (before the first
// engine object exists) through dspAllocatorIf.
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace dspAlloc {
// Requested alignment in bytes (4 for objects, 16 for float buffers).
using MemoryAlignment_t = int;
inline constexpr MemoryAlignment_t kAlign4 = 4;
inline constexpr MemoryAlignment_t kAlign16 = 16;

using MallocFn = void* (*)(int size, MemoryAlignment_t alignment);
using ReallocFn = void* (*)(void* block, int size, MemoryAlignment_t alignment);
using FreeFn = void (*)(void* block);
} // namespace dspAlloc

class dspAllocator {
public:
    // Allocates through the allocation slot; a successful allocation adds
    // size to the byte counter. Null when memory could not be had (or size < 0).
    static void* malloc(int size, dspAlloc::MemoryAlignment_t alignment);
    // malloc whose block reads as zeros, freed with free (never reallocated).
    // With the default slots a large block is mapped from the system, so its
    // pages become resident only where they are written (no clearing pass
    // over a delay line that may never play); with replaced slots the block
    // is cleared.
    static void* mallocZeroed(int size, dspAlloc::MemoryAlignment_t alignment);
    // Reallocates through the reallocation slot; the counter is not touched.
    static void* realloc(void* block, int size, dspAlloc::MemoryAlignment_t alignment);
    // Frees through the free slot (null is accepted).
    static void free(void* block);
    // Running total of bytes handed out by successful allocations.
    static int64_t getNumOfBytesAllocated();

    // The default slot functions: the system's malloc, realloc and free. The
    // system allocator already returns blocks aligned for any float buffer
    // the library asks for (16 bytes).
    static void* defaultMalloc(int size, dspAlloc::MemoryAlignment_t alignment);
    static void* defaultRealloc(void* block, int size, dspAlloc::MemoryAlignment_t alignment);
    static void defaultFree(void* block);

    static std::atomic<int64_t> m_lByteCounter;

private:
    friend class dspAllocatorIf;
    static std::atomic<dspAlloc::MallocFn> s_malloc;
    static std::atomic<dspAlloc::ReallocFn> s_realloc;
    static std::atomic<dspAlloc::FreeFn> s_free;
};

class dspAllocatorIf {
public:
    // Store fn in the slot, unchecked. Blocks must be freed by the family
    // that allocated them, so install replacements before any engine exists.
    static void setCustomAllocator(dspAlloc::MallocFn fn);
    static void setCustomReallocator(dspAlloc::ReallocFn fn);
    static void setCustomDeallocator(dspAlloc::FreeFn fn);
};

// Base of the engine classes whose objects live in memory of dspAllocator:
// new gives null when memory could not be had.
class dspAllocated {
public:
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;
};

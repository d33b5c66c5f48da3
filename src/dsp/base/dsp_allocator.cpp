/*
 * Sends engine allocations through three swappable function slots and counts the bytes handed out.
 * While both default slots are installed, mallocZeroed maps large blocks straight from the system
 * and records each one in a mutex-guarded map. free looks a block up in that map and unmaps it, or
 * otherwise passes it to the free slot. An atomic count of mapped blocks lets free skip the lock
 * while none exist.
 */
#include "dsp/base/dsp_allocator.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include <sys/mman.h>

// The default slots ignore the alignment argument, so the 16-byte buffers depend on this guarantee
// from the system allocator.
static_assert(alignof(std::max_align_t) >= dspAlloc::kAlign16,
              "the system allocator must return 16-byte aligned blocks");

std::atomic<int64_t> dspAllocator::m_lByteCounter{0};
std::atomic<dspAlloc::MallocFn> dspAllocator::s_malloc{&dspAllocator::defaultMalloc};
std::atomic<dspAlloc::ReallocFn> dspAllocator::s_realloc{&dspAllocator::defaultRealloc};
std::atomic<dspAlloc::FreeFn> dspAllocator::s_free{&dspAllocator::defaultFree};

void* dspAllocator::malloc(int size, dspAlloc::MemoryAlignment_t alignment)
{
    // A negative size is rejected here because the size_t cast in the slot would turn it into a
    // huge request.
    if (size < 0) {
        return nullptr;
    }
    void* block = s_malloc.load(std::memory_order_acquire)(size, alignment);
    if (block) {
        // The counter only ever grows and orders nothing else, so a relaxed add is enough.
        m_lByteCounter.fetch_add(static_cast<int64_t>(size), std::memory_order_relaxed);
    }
    return block;
}

namespace {

// Blocks from mallocZeroed at least this long are mapped from the system
// directly: their pages are zero and become resident only where they are
// written (the C library's calloc clears recycled heap memory page by page).
constexpr std::size_t kMappedBytes = std::size_t(256) * 1024;

// The mapped blocks and their lengths, for free.
std::mutex& mappedMutex()
{
    static std::mutex m;
    return m;
}

std::map<void*, std::size_t>& mappedBlocks()
{
    static std::map<void*, std::size_t> blocks;
    return blocks;
}

std::atomic<int> g_mappedCount{0};

// Unmaps block when mallocZeroed mapped it; false otherwise.
bool unmapIfMapped(void* block)
{
    // This fast path skips the lock whenever no mapped block exists, which covers every block
    // while nothing has been mapped.
    if (g_mappedCount.load(std::memory_order_acquire) == 0) {
        return false;
    }
    std::size_t bytes = 0;
    {
        std::lock_guard<std::mutex> lock(mappedMutex());
        auto found = mappedBlocks().find(block);
        if (found == mappedBlocks().end()) {
            return false;
        }
        bytes = found->second;
        mappedBlocks().erase(found);
        g_mappedCount.fetch_sub(1, std::memory_order_release);
    }
    // The length comes from the map because munmap needs it; the call runs after the lock is
    // released.
    munmap(block, bytes);
    return true;
}

} // namespace

void* dspAllocator::mallocZeroed(int size, dspAlloc::MemoryAlignment_t alignment)
{
    if (size < 0) {
        return nullptr;
    }
    void* block = nullptr;
    // Mapping and calloc are used only with both default slots, so a calloc block always reaches
    // std::free, and free unmaps a mapped block before any slot sees it.
    if (s_malloc.load(std::memory_order_acquire) == &dspAllocator::defaultMalloc
        && s_free.load(std::memory_order_acquire) == &dspAllocator::defaultFree) {
        const auto bytes = static_cast<std::size_t>(size);
        // Example: a 300000-byte request is at least 262144 bytes and is mapped; a 100000-byte
        // request comes from calloc.
        if (bytes >= kMappedBytes) {
            void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            // A failed mapping falls back to calloc.
            if (mapped != MAP_FAILED) {
                std::lock_guard<std::mutex> lock(mappedMutex());
                mappedBlocks().emplace(mapped, bytes);
                // The count is raised under the lock after the insert, so a free that sees a
                // non-zero count finds the entry.
                g_mappedCount.fetch_add(1, std::memory_order_release);
                block = mapped;
            }
        }
        if (!block) {
            block = std::calloc(1, bytes);
        }
        if (block) {
            m_lByteCounter.fetch_add(static_cast<int64_t>(size), std::memory_order_relaxed);
        }
    } else {
        // With replaced slots, malloc does the counting and the clearing is explicit.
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
    // A negative size returns null without touching block, which stays with the caller.
    return s_realloc.load(std::memory_order_acquire)(block, size, alignment);
}

void dspAllocator::free(void* block)
{
    // Null skips the map lookup but still goes to the free slot.
    if (block && unmapIfMapped(block)) {
        return;
    }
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

// Because this is noexcept, a null result makes the new-expression yield null without running the
// constructor, and callers check for that.
void* dspAllocated::operator new(std::size_t size) noexcept
{
    return dspAllocator::malloc(static_cast<int>(size), dspAlloc::kAlign4);
}

void dspAllocated::operator delete(void* block) noexcept
{
    dspAllocator::free(block);
}

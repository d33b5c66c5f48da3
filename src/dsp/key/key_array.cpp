/*
 * Keeps the per-block key entries in one allocation: a capacity-and-count header followed directly
 * by the entries. Create makes the block, Append writes at count and reallocates when full, and
 * Destroy frees it.
 */
#include "dsp/key/key_array.h"

#include "dsp/base/dsp_allocator.h"

#include <algorithm>

namespace dspKeyScan::CKeyScanResult {
namespace {

constexpr int kGrowth = 100;

int bytesFor(int capacity)
{
    // The size is the header plus capacity entries, and entries() finds the entries right after
    // the header.
    return static_cast<int>(sizeof(KeyArray) + sizeof(KeyEntry) * static_cast<unsigned>(capacity));
}

} // namespace

KeyArray* KeyArray::Create(int capacity)
{
    // A capacity of 0 or below still gets room for one entry.
    capacity = std::max(capacity, 1);
    auto* p = static_cast<KeyArray*>(dspAllocator::malloc(bytesFor(capacity), dspAlloc::kAlign16));
    if (p) {
        p->capacity = capacity;
        p->count = 0;
    }
    return p;
}

void KeyArray::Destroy(KeyArray* p)
{
    dspAllocator::free(p);
}

bool KeyArray::Append(KeyArray*& p, const KeyEntry& entry)
{
    if (!p) {
        return false;
    }
    if (p->count >= p->capacity) {
        // The capacity grows by at least 100 or by half: 20 becomes 120, while 300 becomes 450.
        const int capacity = p->capacity + std::max(kGrowth, p->capacity / 2);
        auto* grown = static_cast<KeyArray*>(dspAllocator::realloc(p, bytesFor(capacity), dspAlloc::kAlign16));
        if (!grown) {
            return false;
        }
        // The caller's pointer is replaced only after a successful realloc, so a failure leaves
        // the old block in place.
        p = grown;
        p->capacity = capacity;
    }
    p->entries()[p->count++] = entry;
    return true;
}

} // namespace dspKeyScan::CKeyScanResult

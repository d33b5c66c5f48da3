#pragma once
// The detector's per-block answers in arrival order: key, strength and time.
// Lives in one block of dspAllocator memory that grows by at least 100
// entries when full.

namespace dspKeyScan::CKeyScanResult {

struct KeyEntry {
    int keyIndex;
    float strength;
    float timeSeconds;
};

struct KeyArray {
    int capacity;
    int count;
    KeyEntry* entries() { return reinterpret_cast<KeyEntry*>(this + 1); }
    const KeyEntry* entries() const { return reinterpret_cast<const KeyEntry*>(this + 1); }

    // An empty array for `capacity` entries; null when memory could not be had.
    static KeyArray* Create(int capacity);
    static void Destroy(KeyArray* p);
    // Appends an entry, growing the array (p may move). False, with the
    // array unchanged, when the growth failed.
    static bool Append(KeyArray*& p, const KeyEntry& entry);
};

} // namespace dspKeyScan::CKeyScanResult

#pragma once
// Bytes queued by a non-real-time thread and taken by the mixing thread.
// The writer allocates and copies outside the lock and only links a chunk
// under it; the reader copies at most one block under it. Used chunks are
// handed back and freed by the writer side, never by the reader.

#include <cstdint>
#include <mutex>

namespace snd::detail {

class PushQueue {
public:
    PushQueue() = default;
    PushQueue(const PushQueue&) = delete;
    PushQueue& operator=(const PushQueue&) = delete;
    ~PushQueue();

    // Returns the bytes queued after the append; false on allocation failure.
    bool append(const void* data, std::uint32_t bytes, std::uint64_t& queuedAfter);
    // Takes up to `bytes`, in multiples of `unit`; returns the bytes taken.
    std::uint32_t take(void* out, std::uint32_t bytes, std::uint32_t unit);
    void clear();  // drops what is queued; freed by the next append
    std::uint64_t queued() const;

private:
    struct Chunk {
        Chunk* next;
        std::uint32_t size;
        std::uint32_t read;
        unsigned char* data() { return reinterpret_cast<unsigned char*>(this + 1); }
    };
    static void freeChain(Chunk* c);

    mutable std::mutex mutex_;
    Chunk* head_ = nullptr;
    Chunk* tail_ = nullptr;
    Chunk* used_ = nullptr;
    std::uint64_t queued_ = 0;
};

}  // namespace snd::detail

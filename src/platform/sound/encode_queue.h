#pragma once
// The queue of a queued encoder: a ring of bytes of fixed size, filled by the
// thread that reads the channel (one block at a time, under the channel's
// processing lock) and emptied by the encoder's writer thread. The lock is a
// leaf lock: held for one block copy or for pointer work, never while
// writing to the output. Nothing is allocated after construction.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace snd::detail {

class EncodeQueue {
public:
    explicit EncodeQueue(std::size_t capacity);

    // Appends a whole block, or nothing when it does not fit (false).
    bool push(const void* data, std::size_t bytes);

    struct Region {
        const unsigned char* data = nullptr;
        std::size_t bytes = 0;  // 0: closed and nothing (more) to write
    };
    // Writer side: waits for queued bytes or close(); the region stays valid
    // until consume(). At most `limit` bytes, contiguous.
    Region wait(std::size_t limit);
    // Writer side: `bytes` of the region have been written: they leave the
    // queue and join the fed count in one step.
    void consume(std::size_t bytes);

    void close();  // no more data: wait() returns the rest, then an empty region
    void clear();  // writer side: drops everything queued

    std::uint64_t queued() const;
    std::uint64_t fed() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<unsigned char> ring_;
    std::size_t read_ = 0;  // offset of the oldest queued byte
    std::size_t fill_ = 0;  // bytes queued
    std::size_t busy_ = 0;  // bytes of the region handed to the writer
    std::uint64_t fed_ = 0;
    bool closed_ = false;
};

}  // namespace snd::detail

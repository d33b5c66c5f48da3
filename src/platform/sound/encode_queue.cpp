/*
 * A fixed byte ring shared by one pushing thread and one writer thread under a single mutex.
 * push() copies in a whole block, wrapping if needed. wait() lends the writer the oldest
 * contiguous stretch, and consume() retires what was written.
 */
#include "platform/sound/encode_queue.h"

#include <algorithm>
#include <cstring>

namespace snd::detail {

EncodeQueue::EncodeQueue(std::size_t capacity) : ring_(capacity) {}

bool EncodeQueue::push(const void* data, std::size_t bytes)
{
    {
        std::lock_guard lock(mutex_);
        // A block that does not fit whole is refused, and so is anything pushed after close().
        if (closed_ || bytes > ring_.size() - fill_)
            return false;
        const auto* in = static_cast<const unsigned char*>(data);
        // Example: size 8, read_ 6, fill_ 1 gives at 7, so a 3-byte block puts 1 byte at 7 and 2
        // at 0.
        const std::size_t at = (read_ + fill_) % ring_.size();
        const std::size_t first = std::min(bytes, ring_.size() - at);
        std::memcpy(ring_.data() + at, in, first);
        std::memcpy(ring_.data(), in + first, bytes - first);
        fill_ += bytes;
    }
    wake_.notify_one();
    return true;
}

EncodeQueue::Region EncodeQueue::wait(std::size_t limit)
{
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return fill_ > 0 || closed_; });
    // The region stops at the ring's end: with size 8, read_ 6 and fill_ 3 it holds 2 bytes, and
    // the wrapped byte comes on the next wait.
    busy_ = std::min({fill_, ring_.size() - read_, limit});
    return {ring_.data() + read_, busy_};
}

void EncodeQueue::consume(std::size_t bytes)
{
    std::lock_guard lock(mutex_);
    // Clamped to the lent region so that fill_ cannot underflow.
    bytes = std::min(bytes, busy_);
    read_ = (read_ + bytes) % ring_.size();
    fill_ -= bytes;
    busy_ -= bytes;
    fed_ += bytes;
}

void EncodeQueue::close()
{
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    wake_.notify_all();
}

void EncodeQueue::clear()
{
    std::lock_guard lock(mutex_);
    // fed_ is kept, since the dropped bytes were never written.
    read_ = 0;
    fill_ = 0;
    busy_ = 0;
}

std::uint64_t EncodeQueue::queued() const
{
    std::lock_guard lock(mutex_);
    return fill_;
}

std::uint64_t EncodeQueue::fed() const
{
    std::lock_guard lock(mutex_);
    return fed_;
}

}  // namespace snd::detail

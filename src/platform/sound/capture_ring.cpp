/*
 * Passes float samples from one producer to one consumer through a fixed buffer, indexed by two
 * counters that only grow and are taken modulo the size.
 */
#include "platform/sound/capture_ring.h"

#include <algorithm>

namespace snd::detail {

// Forcing a capacity of at least 1 keeps the modulo in push and pop from dividing by zero.
CaptureRing::CaptureRing(std::size_t capacity) : buffer_(std::max<std::size_t>(1, capacity)) {}

bool CaptureRing::push(const float* data, std::size_t n)
{
    const std::size_t w = written_.load(std::memory_order_relaxed);
    const std::size_t r = read_.load(std::memory_order_acquire);
    const std::size_t size = buffer_.size();
    // Unsigned subtraction makes w - r the fill level even after the counters wrap. Example: size
    // 8, w 14, r 10 leaves room 4, and a push of 3 starts at index 6, copies 2 samples there and 1
    // at index 0.
    if (size - (w - r) < n)
        return false;
    const std::size_t at = w % size;
    const std::size_t first = std::min(n, size - at);
    std::copy_n(data, first, buffer_.begin() + std::ptrdiff_t(at));
    std::copy_n(data + first, n - first, buffer_.begin());
    // The release store publishes the copied samples to the consumer's acquire load. pop does the
    // same for the room it frees.
    written_.store(w + n, std::memory_order_release);
    return true;
}

std::size_t CaptureRing::pop(float* out, std::size_t n)
{
    const std::size_t r = read_.load(std::memory_order_relaxed);
    const std::size_t w = written_.load(std::memory_order_acquire);
    n = std::min(n, w - r);
    const std::size_t size = buffer_.size();
    const std::size_t at = r % size;
    const std::size_t first = std::min(n, size - at);
    std::copy_n(buffer_.begin() + std::ptrdiff_t(at), first, out);
    std::copy_n(buffer_.begin(), n - first, out + first);
    read_.store(r + n, std::memory_order_release);
    return n;
}

std::size_t CaptureRing::available() const
{
    return written_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire);
}

}  // namespace snd::detail

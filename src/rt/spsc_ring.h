#pragma once
// A lock-free ring between one producer thread and one consumer thread (a
// capture callback and the recording thread, a decoder and a deck). Push and
// pop never block or allocate; the storage is allocated once, at construction,
// and cleared there, so that the producer (often an audio callback) never
// takes the page faults of first writes into fresh pages.

#include "rt/rt_assert.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <vector>

namespace rt {

template <class T>
class SpscRing {
public:
    // Holds `capacity` elements (at least one).
    explicit SpscRing(std::size_t capacity) : buffer_(std::max<std::size_t>(1, capacity)) {}
    SpscRing(const SpscRing&) = delete;
    SpscRing& operator=(const SpscRing&) = delete;

    // Producer: appends all of `n` elements, or nothing when they do not fit.
    bool push(const T* data, std::size_t n)
    {
        const std::size_t w = written_.load(std::memory_order_relaxed);
        const std::size_t r = read_.load(std::memory_order_acquire);
        const std::size_t size = buffer_.size();
        RT_ASSERT(w - r <= size);
        if (size - (w - r) < n)
            return false;
        const std::size_t at = w % size;
        const std::size_t first = std::min(n, size - at);
        std::copy_n(data, first, buffer_.begin() + std::ptrdiff_t(at));
        std::copy_n(data + first, n - first, buffer_.begin());
        written_.store(w + n, std::memory_order_release);
        return true;
    }

    // Consumer: takes up to `n` elements; returns how many.
    std::size_t pop(T* out, std::size_t n)
    {
        const std::size_t r = read_.load(std::memory_order_relaxed);
        const std::size_t w = written_.load(std::memory_order_acquire);
        RT_ASSERT(w - r <= buffer_.size());
        n = std::min(n, w - r);
        const std::size_t size = buffer_.size();
        const std::size_t at = r % size;
        const std::size_t first = std::min(n, size - at);
        std::copy_n(buffer_.begin() + std::ptrdiff_t(at), first, out);
        std::copy_n(buffer_.begin(), n - first, out + first);
        read_.store(r + n, std::memory_order_release);
        return n;
    }

    // Either side: elements waiting (exact while neither side is working).
    std::size_t available() const
    {
        return written_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire);
    }
    std::size_t capacity() const { return buffer_.size(); }

private:
    std::vector<T> buffer_;
    alignas(64) std::atomic<std::size_t> written_{0};  // the producer's
    alignas(64) std::atomic<std::size_t> read_{0};     // the consumer's
};

}  // namespace rt

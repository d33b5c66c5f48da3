#pragma once
// A lock-free ring between one producer thread and one consumer thread (a
// capture callback and the recording thread, a decoder and a deck). Push and
// pop never block or allocate; the storage is allocated once, at construction.

#include "rt/rt_assert.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <type_traits>

namespace rt {

template <class T>
class SpscRing {
public:
    // Holds `capacity` elements (at least one). The storage is not cleared
    // (only pushed elements are ever read): its pages become resident as the
    // producer first writes them.
    explicit SpscRing(std::size_t capacity)
        : size_(std::max<std::size_t>(1, capacity)), buffer_(new T[size_])
    {
    }
    SpscRing(const SpscRing&) = delete;
    SpscRing& operator=(const SpscRing&) = delete;

    // Producer: appends all of `n` elements, or nothing when they do not fit.
    bool push(const T* data, std::size_t n)
    {
        const std::size_t w = written_.load(std::memory_order_relaxed);
        const std::size_t r = read_.load(std::memory_order_acquire);
        const std::size_t size = size_;
        RT_ASSERT(w - r <= size);
        if (size - (w - r) < n)
            return false;
        const std::size_t at = w % size;
        const std::size_t first = std::min(n, size - at);
        std::copy_n(data, first, buffer_.get() + at);
        std::copy_n(data + first, n - first, buffer_.get());
        written_.store(w + n, std::memory_order_release);
        return true;
    }

    // Consumer: takes up to `n` elements; returns how many.
    std::size_t pop(T* out, std::size_t n)
    {
        const std::size_t r = read_.load(std::memory_order_relaxed);
        const std::size_t w = written_.load(std::memory_order_acquire);
        RT_ASSERT(w - r <= size_);
        n = std::min(n, w - r);
        const std::size_t size = size_;
        const std::size_t at = r % size;
        const std::size_t first = std::min(n, size - at);
        std::copy_n(buffer_.get() + at, first, out);
        std::copy_n(buffer_.get(), n - first, out + first);
        read_.store(r + n, std::memory_order_release);
        return n;
    }

    // Either side: elements waiting (exact while neither side is working).
    std::size_t available() const
    {
        return written_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire);
    }
    std::size_t capacity() const { return size_; }

private:
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>,
                  "the ring holds plain values");
    const std::size_t size_;
    std::unique_ptr<T[]> buffer_;
    alignas(64) std::atomic<std::size_t> written_{0};  // the producer's
    alignas(64) std::atomic<std::size_t> read_{0};     // the consumer's
};

}  // namespace rt

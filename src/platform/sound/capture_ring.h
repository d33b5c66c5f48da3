#pragma once
// A single-producer single-consumer ring of float samples between a capture
// callback and the recording thread. Push and pop never block or allocate.

#include <atomic>
#include <cstddef>
#include <vector>

namespace snd::detail {

class CaptureRing {
public:
    explicit CaptureRing(std::size_t capacity);
    // Appends all of `n` samples, or nothing when they do not fit (overrun).
    bool push(const float* data, std::size_t n);
    // Takes up to `n` samples; returns how many.
    std::size_t pop(float* out, std::size_t n);
    std::size_t available() const;

private:
    std::vector<float> buffer_;
    std::atomic<std::size_t> written_{0};
    std::atomic<std::size_t> read_{0};
};

}  // namespace snd::detail

#pragma once
// Pacing of an output device's render thread. A device thread asks its clock
// for frames, renders them in blocks and reports them back.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace snd {

class OutputClock {
public:
    virtual ~OutputClock() = default;
    // Blocks until frames may be rendered; returns 1..maxFrames, or 0 once stopped.
    virtual std::uint32_t waitForFrames(std::uint32_t maxFrames, int rate) = 0;
    // The device has rendered `frames` of what the last wait granted.
    virtual void rendered(std::uint32_t frames) = 0;
    // Wakes the device thread; waits return 0 until start() is called again.
    virtual void stop() = 0;
    virtual void start() = 0;
};

// Real time: grants what is due since the last wait, one update period at a time.
class SystemClock final : public OutputClock {
public:
    explicit SystemClock(int periodMs) : periodMs_(periodMs) {}
    std::uint32_t waitForFrames(std::uint32_t maxFrames, int rate) override;
    void rendered(std::uint32_t frames) override;
    void stop() override;
    void start() override;

private:
    using Clock = std::chrono::steady_clock;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopped_ = false;
    bool started_ = false;
    int periodMs_;
    Clock::time_point origin_;
    std::uint64_t framesDone_ = 0;
};

// Driven by a test: advance() grants frames, waitRendered() returns once the
// device has rendered all of them.
class ManualClock final : public OutputClock {
public:
    void advance(std::uint64_t frames);
    void waitRendered();
    std::uint64_t framesRendered() const;

    std::uint32_t waitForFrames(std::uint32_t maxFrames, int rate) override;
    void rendered(std::uint32_t frames) override;
    void stop() override;
    void start() override;

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t granted_ = 0;
    std::uint64_t handedOut_ = 0;
    std::uint64_t done_ = 0;
    bool stopped_ = false;
};

}  // namespace snd

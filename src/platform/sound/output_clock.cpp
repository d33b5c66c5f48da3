/*
 * Paces a device's render thread, each clock under its own mutex. SystemClock grants frames by
 * elapsed steady time, while ManualClock grants only what a test gave with advance(). Both return
 * 0 from waitForFrames once stopped, until start().
 */
#include "platform/sound/output_clock.h"

#include <algorithm>

namespace snd {

std::uint32_t SystemClock::waitForFrames(std::uint32_t maxFrames, int rate)
{
    std::unique_lock lock(mutex_);
    // The first wait after start() fixes the origin, so frames are counted from then.
    if (!started_) {
        origin_ = Clock::now();
        framesDone_ = 0;
        started_ = true;
    }
    const auto framesPerPeriod = std::max<std::uint64_t>(1, std::uint64_t(rate) * periodMs_ / 1000);
    for (;;) {
        if (stopped_)
            return 0;
        const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - origin_);
        const auto due = std::uint64_t(elapsed.count()) * std::uint64_t(rate) / 1000000u;
        // Grants once a full period is due, or earlier if maxFrames are already due. At 48000 Hz,
        // 10 ms periods and maxFrames 256, 300 due frames give 256, while 200 due frames wait
        // until 480 are due.
        if (due >= framesDone_ + framesPerPeriod || (due > framesDone_ && due - framesDone_ >= maxFrames))
            return std::uint32_t(std::min<std::uint64_t>(due - framesDone_, maxFrames));
        // Sleeps until the next full period is due; stop() wakes it early.
        const auto next = origin_ + std::chrono::microseconds((framesDone_ + framesPerPeriod) * 1000000u / std::uint64_t(rate));
        wake_.wait_until(lock, next);
    }
}

void SystemClock::rendered(std::uint32_t frames)
{
    std::lock_guard lock(mutex_);
    framesDone_ += frames;
}

void SystemClock::stop()
{
    std::lock_guard lock(mutex_);
    stopped_ = true;
    wake_.notify_all();
}

void SystemClock::start()
{
    std::lock_guard lock(mutex_);
    stopped_ = false;
    started_ = false;
}

void ManualClock::advance(std::uint64_t frames)
{
    std::lock_guard lock(mutex_);
    granted_ += frames;
    changed_.notify_all();
}

void ManualClock::waitRendered()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return done_ >= granted_ || stopped_; });
}

std::uint64_t ManualClock::framesRendered() const
{
    std::lock_guard lock(mutex_);
    return done_;
}

std::uint32_t ManualClock::waitForFrames(std::uint32_t maxFrames, int)
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return stopped_ || granted_ > handedOut_; });
    if (stopped_)
        return 0;
    // Hands out at most maxFrames of what is granted and not yet handed out: advance(1000) with
    // maxFrames 256 gives 256, 256, 256, 232.
    const auto n = std::uint32_t(std::min<std::uint64_t>(granted_ - handedOut_, maxFrames));
    handedOut_ += n;
    return n;
}

void ManualClock::rendered(std::uint32_t frames)
{
    std::lock_guard lock(mutex_);
    done_ += frames;
    changed_.notify_all();
}

void ManualClock::stop()
{
    std::lock_guard lock(mutex_);
    stopped_ = true;
    // Frames granted but not rendered are forgotten.
    granted_ = handedOut_ = done_;
    changed_.notify_all();
}

void ManualClock::start()
{
    std::lock_guard lock(mutex_);
    stopped_ = false;
}

}  // namespace snd

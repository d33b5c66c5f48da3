#pragma once
// One encoder: a tap on a channel that hands every block read from the
// channel to an output (a WAV file, an external program), directly in the
// reading thread or through a queue drained by the encoder's writer thread.

#include "platform/sound/encode_output.h"
#include "platform/sound/sound_encode.h"

#include <atomic>
#include <memory>
#include <thread>

namespace snd::detail {

class Channel;
class EncodeQueue;

class Encoder {
public:
    // queueBytes 0: no queue.
    Encoder(Handle handle, std::shared_ptr<Channel> channel, std::unique_ptr<EncodeOutput> output,
            std::size_t queueBytes);
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;
    ~Encoder();

    Handle handle() const { return handle_; }
    // Attaches the tap and starts the writer thread; false (with the error
    // set) when the channel is gone.
    bool start();
    // Detaches from the channel and completes the output (see encoderStop).
    bool stop(bool drain);

    std::uint64_t fed() const;
    std::uint64_t queued() const;
    std::uint64_t dropped() const { return dropped_.load(std::memory_order_acquire); }
    bool dead() const { return dead_.load(std::memory_order_acquire); }

private:
    static void onTap(Handle tap, Handle channel, const void* data, std::uint32_t bytes, void* user);
    void take(const void* data, std::uint32_t bytes);
    // Writes to the output; false when the output failed or is full.
    bool write(const unsigned char* data, std::size_t bytes);
    void writerLoop();
    void markDead();

    const Handle handle_;
    const std::shared_ptr<Channel> channel_;
    const std::unique_ptr<EncodeOutput> output_;
    const std::unique_ptr<EncodeQueue> queue_;
    Handle tap_ = 0;
    std::thread writer_;
    std::atomic<std::uint64_t> written_{0};  // bytes taken by the output
    std::atomic<std::uint64_t> dropped_{0};
    std::atomic<bool> dead_{false};
    std::atomic<bool> stopping_{false};
    bool stopped_ = false;
};

}  // namespace snd::detail

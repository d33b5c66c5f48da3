#pragma once
// A recording: a backend input stream whose captured frames go through a
// ring to the recording's own thread, which converts them (channels, gain,
// rate) and hands the procedure one period at a time.

#include "platform/sound/hw_backend.h"
#include "platform/sound/resampler.h"
#include "platform/sound/sound_record.h"
#include "rt/spsc_ring.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace snd::detail {

class RecordDevice;

class Recording final : private hw::StreamClient {
public:
    Recording(Handle handle, RecordDevice& device, int rate, int channels, std::uint32_t flags,
              RecordProc proc, void* user);
    ~Recording() override;

    bool open();  // opens the stream and starts the thread; sets the error on failure
    void end();   // stops the stream and the thread (not from the recording's thread)

    Handle handle() const { return handle_; }
    int deviceIndex() const;
    bool play();
    bool pause();
    ActiveState state() const;
    ChannelInfo info() const;
    bool isOwnThread() const { return std::this_thread::get_id() == thread_.get_id(); }

private:
    void fill(float*, std::uint32_t) override {}
    void take(const float* in, std::uint32_t frames) override;
    bool switchTo(ActiveState state);  // play or pause
    void run();
    void convert(const float* in, std::uint32_t frames, float gain);
    void append(const float* frames, std::uint32_t count);
    bool deliver();

    const Handle handle_;
    RecordDevice& device_;
    const int rate_;
    const int channels_;
    const std::uint32_t flags_;
    const RecordProc proc_;
    void* const user_;
    const std::uint32_t period_;  // frames per procedure call

    std::unique_ptr<hw::Stream> stream_;
    int hwRate_ = 0;
    int hwChannels_ = 0;
    std::unique_ptr<rt::SpscRing<float>> ring_;
    Resampler resampler_;
    bool resampling_ = false;

    std::atomic<ActiveState> state_;
    std::atomic<std::uint32_t> generation_{0};  // bumped by play/pause: drops a partial period
    std::atomic<std::uint32_t> signal_{0};      // bumped by captures and end()
    std::atomic<bool> stopping_{false};
    std::atomic<bool> ended_{false};  // the procedure returned false
    std::thread thread_;

    // Recording thread only.
    std::vector<float> hwBlock_;
    std::vector<float> mapped_;
    std::vector<float> resampled_;
    std::vector<float> period_buffer_;
    std::vector<std::int16_t> period16_;
    std::uint32_t filled_ = 0;
};

// The recordings of the run by handle.
class Recordings {
public:
    static Recordings& instance();
    Handle start(RecordDevice& device, int rate, int channels, std::uint32_t flags, RecordProc proc, void* user);
    std::shared_ptr<Recording> find(Handle handle) const;  // sets BadHandle when missing
    bool stop(Handle handle);
    void endAllOn(int deviceIndex);
    void endAll();
    bool any() const;
    bool insideOne() const;  // the calling thread is a recording thread

private:
    mutable std::mutex mutex_;
    std::unordered_map<Handle, std::shared_ptr<Recording>> live_;
};

}  // namespace snd::detail

/*
 * Implements the hardware backend on PortAudio over ALSA. Enumeration comes from the ALSA device
 * list. open() builds a PortAudio stream addressed by ALSA device string, starts it, and wraps it
 * in a PortAudioStream whose static callback forwards each block to the client's take (input) or
 * fill (output). The backend's mutex guards each PortAudio call the backend makes and the count of
 * open streams. A udev change sets stale_ and reports listChanged, and the next open
 * re-initialises PortAudio only when no stream is open. A stream is closed through its owner, so
 * destroying it takes the backend lock.
 */
#include "platform/sound/portaudio_backend.h"

#include "platform/sound/alsa_devices.h"
#include "platform/sound/udev_monitor.h"

#include <pa_linux_alsa.h>
#include <portaudio.h>

#include <atomic>
#include <mutex>

namespace snd::detail {

namespace {

class PortAudioBackend;

class PortAudioStream final : public hw::Stream {
public:
    PortAudioStream(PortAudioBackend& owner, hw::StreamClient& client, bool input, int rate, int channels)
        : owner_(owner), client_(client), input_(input), rate_(rate), channels_(channels)
    {
    }
    ~PortAudioStream() override;
    int rate() const override { return rate_; }
    int channels() const override { return channels_; }
    int latencyMs() const override { return latencyMs_; }

    // Runs on PortAudio's audio thread with the stream's own pointer as user data. It never
    // touches the backend, so it takes no lock, and returning paContinue keeps the stream running
    // until Pa_StopStream.
    static int callback(const void* in, void* out, unsigned long frames, const PaStreamCallbackTimeInfo*,
                        PaStreamCallbackFlags, void* user)
    {
        auto* s = static_cast<PortAudioStream*>(user);
        if (s->input_)
            s->client_.take(static_cast<const float*>(in), std::uint32_t(frames));
        else
            s->client_.fill(static_cast<float*>(out), std::uint32_t(frames));
        return paContinue;
    }

    // Set by Pa_OpenStream and left null when opening or starting failed, which tells the
    // destructor there is nothing to close.
    PaStream* stream = nullptr;
    int latencyMs_ = 0;

private:
    PortAudioBackend& owner_;
    hw::StreamClient& client_;
    const bool input_;
    const int rate_;
    const int channels_;
};

class PortAudioBackend final : public hw::Backend {
public:
    // monitor_ is the last member, so the mutexes and flags its callback uses exist before it is
    // built.
    PortAudioBackend() : monitor_([this] { changed(); })
    {
        silenceSoundLibraries();
        std::lock_guard lock(mutex_);
        // A failed initialisation is remembered: open() returns null until a device-list change
        // leads to another try while no stream is open.
        started_ = Pa_Initialize() == paNoError;
    }

    ~PortAudioBackend() override
    {
        // The monitor is stopped first so no change report runs while PortAudio is being
        // terminated.
        monitor_.stop();
        std::lock_guard lock(mutex_);
        if (started_)
            Pa_Terminate();
    }

    hw::Snapshot enumerate() override { return listAlsaDevices(); }

    std::unique_ptr<hw::Stream> open(const hw::StreamRequest& request, hw::StreamClient& client) override
    {
        std::lock_guard lock(mutex_);
        // exchange is evaluated first and clears the flag even when streams are open, so a change
        // seen while any stream is open does not re-initialise PortAudio until another change is
        // reported.
        if (stale_.exchange(false) && openStreams_ == 0) {
            // Nothing of ours is open: PortAudio may forget its old list.
            if (started_)
                Pa_Terminate();
            started_ = Pa_Initialize() == paNoError;
        }
        // Returns null when PortAudio is down, when the device has no ALSA name, or when the ALSA
        // probe says that direction cannot be opened.
        if (!started_ || request.device->openName.empty() || !alsaOpens(request.device->openName, request.input))
            return nullptr;
        PaAlsaStreamInfo alsa;
        PaAlsa_InitializeStreamInfo(&alsa);
        alsa.deviceString = request.device->openName.c_str();
        PaStreamParameters p{};
        // Makes PortAudio take the device from the ALSA info's deviceString instead of its own
        // enumerated list.
        p.device = paUseHostApiSpecificDeviceSpecification;
        p.channelCount = request.channels;
        p.sampleFormat = paFloat32;
        // bufferMs is in milliseconds and PortAudio wants seconds: 100 ms becomes 0.1.
        p.suggestedLatency = request.bufferMs / 1000.0;
        p.hostApiSpecificStreamInfo = &alsa;
        // The stream object exists before Pa_OpenStream so that its address can be the callback's
        // user data.
        auto s = std::make_unique<PortAudioStream>(*this, client, request.input, request.rate, request.channels);
        // Only one direction's parameters are passed, and the other is null.
        PaError e = Pa_OpenStream(&s->stream, request.input ? &p : nullptr, request.input ? nullptr : &p,
                                  double(request.rate), request.periodFrames, paNoFlag, &PortAudioStream::callback,
                                  s.get());
        if (e != paNoError) {
            s->stream = nullptr;  // nothing to close
            return nullptr;
        }
        if (Pa_StartStream(s->stream) != paNoError) {
            // Closed here, under the lock: the stream's destructor must not
            // close it again (nor take the lock we hold).
            Pa_CloseStream(s->stream);
            s->stream = nullptr;
            return nullptr;
        }
        // Latency reported in seconds becomes whole milliseconds, truncated: 0.0234 s gives 23.
        if (const PaStreamInfo* info = Pa_GetStreamInfo(s->stream))
            s->latencyMs_ = int((request.input ? info->inputLatency : info->outputLatency) * 1000.0);
        // Counted only once the stream is running. closeStream undoes it, and a zero count is what
        // lets open() re-initialise.
        ++openStreams_;
        return s;
    }

    void watch(Events events) override
    {
        {
            std::lock_guard lock(eventsMutex_);
            events_ = std::move(events);
        }
        monitor_.start();
    }

    // Called from a stream's destructor. Pa_StopStream under the lock means the callback has
    // finished before the stream object goes away.
    void closeStream(PaStream* stream)
    {
        std::lock_guard lock(mutex_);
        Pa_StopStream(stream);  // waits for the callback
        Pa_CloseStream(stream);
        --openStreams_;
    }

private:
    void changed()
    {
        // Set before the report so that an open() made in answer to it sees the change.
        stale_.store(true);
        // The callback is copied under eventsMutex_ and run outside it, so a report may call
        // watch() without deadlocking.
        std::function<void()> report;
        {
            std::lock_guard lock(eventsMutex_);
            report = events_.listChanged;
        }
        if (report)
            report();
    }

    std::mutex mutex_;  // every PortAudio call
    bool started_ = false;
    int openStreams_ = 0;
    std::atomic<bool> stale_{false};
    std::mutex eventsMutex_;
    Events events_;
    UdevMonitor monitor_;
};

PortAudioStream::~PortAudioStream()
{
    if (stream)
        owner_.closeStream(stream);
}

}  // namespace

std::shared_ptr<hw::Backend> makePortAudioBackend() { return std::make_shared<PortAudioBackend>(); }

// Initialises and terminates once under a mutex of its own, separate from any backend's.
bool portAudioStarts()
{
    silenceSoundLibraries();
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    const bool ok = Pa_Initialize() == paNoError;
    if (ok)
        Pa_Terminate();
    return ok;
}

}  // namespace snd::detail

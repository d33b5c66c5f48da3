/*
 * Plays one hardware entry through a backend stream. init opens the stream at the entry's nominal
 * rate and reported channel count, with this object as the stream client, and the backend thread
 * then calls fill, which renders in bounded blocks. Opening and resetting a stream both hold the
 * list's streamMutex, so opens and closes across the list's devices run one at a time.
 */
#include "platform/sound/hw_output_device.h"

#include "platform/sound/config.h"
#include "platform/sound/hw_devices.h"
#include "platform/sound/hw_entry.h"
#include "platform/sound/thread_state.h"
#include "rt/flush_denormals.h"

#include <algorithm>

namespace snd::detail {

HwOutputDevice::HwOutputDevice(int index, std::shared_ptr<HwEntry> entry, HardwareDevices& hardware)
    : OutputDevice(index, entry->name, entry->desc.id), entry_(std::move(entry)), hardware_(hardware)
{
}

HwOutputDevice::~HwOutputDevice()
{
    // The stream is closed here, before the device is torn down, because its callback calls fill
    // on this object.
    std::lock_guard lock(hardware_.streamMutex());
    stream_.reset();
}

bool HwOutputDevice::init(int rate)
{
    if (rate <= 0)
        return fail(Error::BadArgument);
    if (initialised())
        return fail(Error::AlreadyInitialised);
    // The requested rate is only checked to be positive; the stream runs at the entry's nominal
    // rate.
    if (!entry_->present.load())
        return fail(Error::BadDevice);
    const hw::DeviceDesc desc = hardware_.describe(*entry_);
    // An entry reporting 0 channels still opens a mono stream.
    const int channels = std::clamp(entry_->outputChannels.load(), 1, 32);
    const int nominal = entry_->nominalRate.load();
    setChannels(channels);
    hw::StreamRequest request;
    request.device = &desc;
    request.rate = nominal;
    request.channels = channels;
    // Period in frames from the update period in milliseconds: 48000 Hz and 10 ms give 480, and
    // max keeps it at least 1.
    request.periodFrames = std::uint32_t(std::max(1, nominal * updatePeriodMs() / 1000));
    request.bufferMs = configGet(Config::BufferMs);
    initialised_.store(true, std::memory_order_release);  // the stream may call back at once
    {
        std::lock_guard lock(hardware_.streamMutex());
        stream_ = hardware_.backend().open(request, *this);
    }
    // Failure rolls the flag back so a later init can try again.
    if (!stream_) {
        initialised_.store(false, std::memory_order_release);
        return fail(Error::BadDevice);
    }
    succeed();
    return true;
}

void HwOutputDevice::stopRendering()
{
    std::lock_guard lock(hardware_.streamMutex());
    stream_.reset();  // waits for a running callback
}

OutputInfo HwOutputDevice::outputInfo() const
{
    OutputInfo o;
    o.outputChannels = entry_->outputChannels.load();
    o.minBufferMs = updatePeriodMs();
    o.latencyMs = configGet(Config::BufferMs);
    o.rate = entry_->nominalRate.load();
    return o;
}

void HwOutputDevice::fill(float* out, std::uint32_t frames)
{
    rt::flushDenormals();  // the backend's thread: a cheap check after the first call
    ThreadState& state = threadState();
    // Marks this device as the one rendering on the backend's thread until the callback returns.
    state.rendering = this;
    const std::size_t stride = std::size_t(channels());
    for (std::uint32_t done = 0; done < frames;) {
        // A request larger than kMaxBlockFrames is split into several render calls, each written
        // at its frame offset in the interleaved buffer.
        const std::uint32_t n = std::min(frames - done, kMaxBlockFrames);
        render(out + std::size_t(done) * stride, n);
        done += n;
    }
    state.rendering = nullptr;
}

}  // namespace snd::detail

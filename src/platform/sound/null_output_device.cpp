/*
 * Renders the device's played channels on its own thread and sends the result nowhere except to
 * capture. init() starts the clock and the thread. The thread asks the clock for frames at the
 * nominal rate, renders them into mix_ and reports them back, until the clock's wait returns 0.
 * The destructor and stopRendering() stop the clock to end that loop, then join.
 */
#include "platform/sound/null_output_device.h"

#include "platform/sound/config.h"
#include "platform/sound/output_clock.h"
#include "platform/sound/thread_state.h"
#include "rt/flush_denormals.h"

#include <algorithm>

namespace snd::detail {

NullOutputDevice::NullOutputDevice(int index)
    : OutputDevice(index, "No sound output", "nosound-output"),
      mix_(std::size_t(kMaxBlockFrames) * 32)
{
}

NullOutputDevice::~NullOutputDevice()
{
    // A device destroyed while still rendering stops its clock first, or join would wait on a
    // thread blocked in waitForFrames.
    if (thread_.joinable()) {
        clock_->stop();
        thread_.join();
    }
}

bool NullOutputDevice::init(int rate)
{
    if (rate <= 0)
        return fail(Error::BadArgument);
    if (initialised())
        return fail(Error::AlreadyInitialised);
    setChannels(nullOutputChannels());
    // The clock is kept across free and init cycles; start() makes the next wait restart its frame
    // count.
    if (!clock_)
        clock_ = std::make_shared<SystemClock>(updatePeriodMs());
    clock_->start();
    initialised_.store(true, std::memory_order_release);
    thread_ = std::thread([this] { run(); });
    succeed();
    return true;
}

void NullOutputDevice::stopRendering()
{
    clock_->stop();
    thread_.join();
}

OutputInfo NullOutputDevice::outputInfo() const
{
    OutputInfo o;
    o.outputChannels = initialised() ? channels() : nullOutputChannels();
    o.minBufferMs = updatePeriodMs();
    o.latencyMs = updatePeriodMs();
    o.rate = nominalRate();
    return o;
}

bool NullOutputDevice::setClock(std::shared_ptr<OutputClock> clock)
{
    if (initialised())
        return fail(Error::Busy);
    clock_ = std::move(clock);  // null: a real-time clock at the next init
    succeed();
    return true;
}

void NullOutputDevice::run()
{
    rt::flushDenormals();
    threadState().rendering = this;
    for (;;) {
        const int rate = nominalRate();
        // Frames per update period, at least 1: at 44100 Hz and 10 ms this is 441.
        const auto period = std::uint32_t(std::max(1, rate * updatePeriodMs() / 1000));
        const std::uint32_t frames = clock_->waitForFrames(std::min(kMaxBlockFrames, period), rate);
        if (frames == 0)
            break;
        render(mix_.data(), frames);
        clock_->rendered(frames);
    }
    threadState().rendering = nullptr;
}

}  // namespace snd::detail

/*
 * Holds the checks run before a stream is built and the registration after it. prepareStream
 * validates the request and picks the thread's device; publishStream registers the finished
 * channel.
 */
#include "platform/sound/stream_setup.h"

#include "platform/sound/channel.h"
#include "platform/sound/device.h"
#include "platform/sound/device_list.h"
#include "platform/sound/registry.h"
#include "platform/sound/thread_state.h"

namespace snd::detail {

bool prepareStream(int rate, int channels, std::uint32_t flags, std::uint32_t knownFlags, int& deviceIndex,
                   SampleFormat& format)
{
    if (rate < 1 || rate > 768000 || channels < 1 || channels > 32 || (flags & ~knownFlags))
        return fail(Error::BadFormat);
    deviceIndex = threadState().device;
    Device* d = DeviceList::instance().at(deviceIndex);
    if (!d)
        return fail(Error::BadDevice);
    // Decoding streams skip the output and initialisation checks, so they need only an existing
    // device.
    if (!(flags & kDecode)) {
        // Only output devices play streams; device 0 hosts decoding streams.
        if (!d->asOutput())
            return fail(Error::BadDevice);
        if (!d->initialised())
            return fail(Error::NotInitialised);
    }
    format = SampleFormat{rate, channels, (flags & kFloat) != 0};
    return true;
}

Handle publishStream(std::shared_ptr<Channel> channel)
{
    // The handle is read before the move, because the channel goes into the registry.
    const Handle h = channel->handle();
    Registry::instance().add(std::move(channel));
    Registry::instance().reap();
    succeed();
    return h;
}

}  // namespace snd::detail

// Stream creation and freeing.
#include "platform/sound/channel.h"
#include "platform/sound/channel_links.h"
#include "platform/sound/device.h"
#include "platform/sound/device_list.h"
#include "platform/sound/output_device.h"
#include "platform/sound/push_stream.h"
#include "platform/sound/registry.h"
#include "platform/sound/sound.h"
#include "platform/sound/stream_setup.h"
#include "platform/sound/thread_state.h"
#include "platform/sound/user_stream.h"

namespace snd {

using namespace detail;

namespace {

// These are the flags accepted by user and push streams.
constexpr std::uint32_t kKnownFlags = kFloat | kDecode | kPrescan | kSoftware | kNonStop;

bool prepare(int rate, int channels, std::uint32_t flags, int& deviceIndex, SampleFormat& format)
{
    return prepareStream(rate, channels, flags, kKnownFlags, deviceIndex, format);
}

Handle publish(std::shared_ptr<Channel> channel) { return publishStream(std::move(channel)); }

}  // namespace

Handle streamCreate(int rate, int channels, std::uint32_t flags, StreamProc proc, void* user)
{
    // A user stream needs a callback; without one the call gives BadArgument.
    if (!proc)
        return failWith(Error::BadArgument, Handle(0));
    int deviceIndex = 0;
    SampleFormat format;
    if (!prepare(rate, channels, flags, deviceIndex, format))
        return 0;
    const Handle h = Registry::instance().newHandle();
    return publish(std::make_shared<UserStream>(h, deviceIndex, format, flags, proc, user));
}

Handle streamCreatePush(int rate, int channels, std::uint32_t flags)
{
    int deviceIndex = 0;
    SampleFormat format;
    if (!prepare(rate, channels, flags, deviceIndex, format))
        return 0;
    const Handle h = Registry::instance().newHandle();
    return publish(std::make_shared<PushStream>(h, deviceIndex, format, flags));
}

std::int64_t streamPutData(Handle stream, const void* data, std::uint32_t bytes)
{
    auto channel = findChannel(stream);
    if (!channel)
        return -1;
    auto* push = dynamic_cast<PushStream*>(channel.get());
    if (!push)
        return failWith(Error::NotAvailable, std::int64_t(-1));
    // put decides the result and the thread's error for a push stream.
    return push->put(data, bytes);
}

bool streamFree(Handle stream)
{
    // The channel leaves the registry first, so no other call can find it during teardown; a
    // second free gives BadHandle.
    auto channel = Registry::instance().take(stream);
    if (!channel)
        return fail(Error::BadHandle);
    // The channel is detached only if its device still exists and has an output side.
    if (Device* d = DeviceList::instance().at(channel->device()))
        if (OutputDevice* o = d->asOutput())
            o->detach(*channel);
    unlinkBeforeFree(*channel);  // leaves its mixer
    channel->shutdown();  // waits for a running callback unless inside one
    releaseAfterFree(*channel);  // a mixer's sources, a split's ring, filters
    // The channel is retired instead of being dropped, and reap then frees whatever retired
    // channels it can.
    Registry::instance().retire(std::move(channel));
    Registry::instance().reap();
    succeed();
    return true;
}

}  // namespace snd

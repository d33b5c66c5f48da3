// Stream creation and freeing.
#include "platform/sound/channel.h"
#include "platform/sound/device.h"
#include "platform/sound/device_list.h"
#include "platform/sound/output_device.h"
#include "platform/sound/push_stream.h"
#include "platform/sound/registry.h"
#include "platform/sound/sound.h"
#include "platform/sound/thread_state.h"
#include "platform/sound/user_stream.h"

namespace snd {

using namespace detail;

namespace {

constexpr std::uint32_t kKnownFlags = kFloat | kDecode | kPrescan | kSoftware | kNonStop;

// Checks what every new stream needs; gives its device and format.
bool prepare(int rate, int channels, std::uint32_t flags, int& deviceIndex, SampleFormat& format)
{
    if (rate < 1 || rate > 768000 || channels < 1 || channels > 32 || (flags & ~kKnownFlags))
        return fail(Error::BadFormat);
    deviceIndex = threadState().device;
    Device* d = DeviceList::instance().at(deviceIndex);
    if (!d)
        return fail(Error::BadDevice);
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

Handle publish(std::shared_ptr<Channel> channel)
{
    const Handle h = channel->handle();
    Registry::instance().add(std::move(channel));
    Registry::instance().reap();
    succeed();
    return h;
}

}  // namespace

Handle streamCreate(int rate, int channels, std::uint32_t flags, StreamProc proc, void* user)
{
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
    return push->put(data, bytes);
}

bool streamFree(Handle stream)
{
    auto channel = Registry::instance().take(stream);
    if (!channel)
        return fail(Error::BadHandle);
    if (Device* d = DeviceList::instance().at(channel->device()))
        if (OutputDevice* o = d->asOutput())
            o->detach(*channel);
    channel->shutdown();  // waits for a running callback unless inside one
    Registry::instance().retire(std::move(channel));
    Registry::instance().reap();
    succeed();
    return true;
}

}  // namespace snd

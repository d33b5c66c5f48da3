// Channel calls of the public API.
#include "platform/sound/channel.h"
#include "platform/sound/device.h"
#include "platform/sound/device_list.h"
#include "platform/sound/output_device.h"
#include "platform/sound/registry.h"
#include "platform/sound/sound.h"
#include "platform/sound/thread_state.h"

#include <cmath>

namespace snd {

using namespace detail;

namespace {

// A played channel and the output device that plays it.
struct Player {
    std::shared_ptr<Channel> channel;
    OutputDevice* device = nullptr;  // null (error set) when either is missing
};

// NotAvailable for decoding channels, NotInitialised when the device is not.
Player playerOf(Handle handle)
{
    // With no channel for the handle, the player returns with a null device and no error is set
    // here.
    Player p{findChannel(handle)};
    if (!p.channel)
        return p;
    // Decoding channels are read with channelGetData rather than played, so every playback call on
    // them fails with NotAvailable.
    if (p.channel->isDecoding()) {
        threadState().error = Error::NotAvailable;
        return p;
    }
    Device* d = DeviceList::instance().at(p.channel->device());
    OutputDevice* o = d ? d->asOutput() : nullptr;
    // An unknown device id, an input device and an uninitialised output all count as
    // NotInitialised.
    if (!o || !o->initialised()) {
        threadState().error = Error::NotInitialised;
        return p;
    }
    p.device = o;
    return p;
}

}  // namespace

bool channelPlay(Handle handle)
{
    const Player p = playerOf(handle);
    if (!p.device)
        return false;
    // A refusal from the device is reported as Busy.
    if (!p.device->play(p.channel))
        return fail(Error::Busy);
    succeed();
    return true;
}

bool channelPause(Handle handle)
{
    const Player p = playerOf(handle);
    if (!p.device)
        return false;
    // Pause is allowed only when the stored state is Playing, so a channel that is playing but
    // stalled still pauses.
    if (p.channel->state.load() != ActiveState::Playing)
        return fail(Error::NotAvailable);
    p.device->pause(*p.channel);
    succeed();
    return true;
}

bool channelStop(Handle handle)
{
    const Player p = playerOf(handle);
    if (!p.device)
        return false;
    // Unlike pause, stop has no state check.
    p.device->stop(*p.channel);
    succeed();
    return true;
}

ActiveState channelIsActive(Handle handle)
{
    auto channel = findChannel(handle);
    if (!channel)
        return ActiveState::Stopped;
    succeed();
    if (channel->isDecoding())
        return channel->ended() ? ActiveState::Stopped : ActiveState::Playing;
    const ActiveState state = channel->state.load();
    // Stalled is derived here, as a playing channel whose stalled() holds.
    return state == ActiveState::Playing && channel->stalled() ? ActiveState::Stalled : state;
}

std::int64_t channelGetPosition(Handle handle)
{
    auto channel = findChannel(handle);
    if (!channel)
        return -1;
    succeed();
    return std::int64_t(channel->position());
}

bool channelSetPosition(Handle handle, std::uint64_t bytes)
{
    auto channel = findChannel(handle);
    // The result is setPosition's; no error or success is recorded here.
    return channel && channel->setPosition(bytes);
}

std::int64_t channelGetLength(Handle handle)
{
    auto channel = findChannel(handle);
    if (!channel)
        return -1;
    const std::int64_t length = channel->length();
    // A negative length from the channel means the length is unknown.
    if (length < 0)
        return failWith(Error::NotAvailable, std::int64_t(-1));
    succeed();
    return length;
}

std::int64_t channelSeconds2Bytes(Handle handle, double seconds)
{
    auto channel = findChannel(handle);
    if (!channel)
        return -1;
    // The test is written as !(seconds >= 0.0) so that NaN is rejected as well as negatives and
    // infinity.
    if (!(seconds >= 0.0) || !std::isfinite(seconds))
        return failWith(Error::BadArgument, std::int64_t(-1));
    const SampleFormat& f = channel->format();
    // Whole frames; a product within a millionth of a frame of an integer
    // counts as that integer (0.1 s at 44100 Hz is 4410 frames).
    const double exact = seconds * f.rate;
    const double nearest = std::round(exact);
    // For example, 0.5 s at 44100 Hz gives 22050 frames, and 0.00003 s gives 1.323, floored to 1
    // frame; the frame count is then multiplied by the bytes per frame.
    const double frames = std::fabs(exact - nearest) < 1e-6 ? nearest : std::floor(exact);
    succeed();
    return std::int64_t(frames) * std::int64_t(f.bytesPerFrame());
}

double channelBytes2Seconds(Handle handle, std::int64_t bytes)
{
    auto channel = findChannel(handle);
    if (!channel)
        return -1.0;
    if (bytes < 0)
        return failWith(Error::BadArgument, -1.0);
    const SampleFormat& f = channel->format();
    succeed();
    // Integer division drops a partial frame first: with 4 bytes per frame at 44100 Hz, 176402
    // bytes are 44100 frames, which is 1.0 s.
    return double(bytes / f.bytesPerFrame()) / f.rate;
}

bool channelGetInfo(Handle handle, ChannelInfo& out)
{
    auto channel = findChannel(handle);
    if (!channel)
        return false;
    out.rate = channel->format().rate;
    out.channels = channel->format().channels;
    out.flags = channel->flags();
    out.device = channel->device();
    succeed();
    return true;
}

bool channelSetAttribute(Handle handle, Attribute attribute, float value)
{
    auto channel = findChannel(handle);
    if (!channel)
        return false;
    // Negative, NaN and infinite values fail for both attributes; Rate also rejects 0, while a
    // volume of 0 is accepted.
    if (!std::isfinite(value) || value < 0.0f)
        return fail(Error::BadArgument);
    switch (attribute) {
    case Attribute::Volume:
        channel->volume.store(value);
        break;
    case Attribute::Rate:
        if (value <= 0.0f)
            return fail(Error::BadArgument);
        channel->rateAttribute.store(value);
        break;
    }
    succeed();
    return true;
}

bool channelGetAttribute(Handle handle, Attribute attribute, float& value)
{
    auto channel = findChannel(handle);
    if (!channel)
        return false;
    // Any attribute other than Volume reads the rate.
    value = attribute == Attribute::Volume ? channel->volume.load() : channel->rateAttribute.load();
    succeed();
    return true;
}

std::uint32_t channelGetLevel(Handle handle)
{
    auto channel = findChannel(handle);
    // 0xFFFFFFFF is returned for an unknown handle.
    if (!channel)
        return 0xFFFFFFFFu;
    succeed();
    return channel->level();
}

std::int64_t channelGetData(Handle handle, void* buffer, std::uint32_t bytes, std::uint32_t flags)
{
    auto channel = findChannel(handle);
    if (!channel)
        return kReadFailed;
    // Only decoding channels can be read; a played channel fails with NotAvailable.
    if (!channel->isDecoding())
        return failWith(Error::NotAvailable, kReadFailed);
    // A null buffer is allowed only with a byte count of 0.
    if (bytes > 0 && !buffer)
        return failWith(Error::BadArgument, kReadFailed);
    // Only the kDataFloat bit of flags is looked at here; it asks for float samples.
    return channel->read(buffer, bytes, (flags & kDataFloat) != 0);
}

Handle channelSetDSP(Handle handle, DspProc proc, void* user, int priority)
{
    auto channel = findChannel(handle);
    // A missing channel gives the handle 0, as do the sync and tap calls below.
    return channel ? channel->addDsp(proc, user, priority) : 0;
}

bool channelRemoveDSP(Handle handle, Handle dsp)
{
    auto channel = findChannel(handle);
    return channel && channel->removeDsp(dsp);
}

Handle channelSetSync(Handle handle, SyncType type, std::uint64_t param, SyncProc proc, void* user)
{
    auto channel = findChannel(handle);
    return channel ? channel->addSync(type, param, proc, user) : 0;
}

bool channelRemoveSync(Handle handle, Handle sync)
{
    auto channel = findChannel(handle);
    return channel && channel->removeSync(sync);
}

Handle channelAddTap(Handle handle, TapProc proc, void* user)
{
    auto channel = findChannel(handle);
    return channel ? channel->addTap(proc, user) : 0;
}

bool channelRemoveTap(Handle handle, Handle tap)
{
    auto channel = findChannel(handle);
    return channel && channel->removeTap(tap);
}

bool channelLock(Handle handle, bool lock)
{
    auto channel = findChannel(handle);
    return channel && channel->lock(lock);
}

}  // namespace snd

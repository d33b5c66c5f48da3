/*
 * Frees each kind of handle through its matching sound-layer call. It uses the stored channel for
 * DSPs, syncs, taps and filters, and the drain flag for encoders.
 */
#include "platform/sound/handle_owner.h"

#include "platform/sound/sound_encode.h"
#include "platform/sound/sound_mixer.h"
#include "platform/sound/sound_record.h"

#include <utility>

namespace snd {

HandleOwner::HandleOwner(HandleOwner&& other) noexcept
    : kind_(other.kind_), channel_(other.channel_), handle_(other.release()), drain_(other.drain_)
{
}

HandleOwner& HandleOwner::operator=(HandleOwner&& other) noexcept
{
    if (this != &other) {
        // The current handle is freed before the other owner's is taken over.
        reset();
        kind_ = other.kind_;
        channel_ = other.channel_;
        drain_ = other.drain_;
        handle_ = other.release();
    }
    return *this;
}

bool HandleOwner::reset()
{
    // Kind and handle are cleared before the freeing call. The owner is therefore empty even if
    // that call fails, and a second reset returns true.
    const Kind kind = std::exchange(kind_, Kind::None);
    const Handle h = std::exchange(handle_, 0);
    switch (kind) {
    case Kind::None:
        return true;
    case Kind::Stream:
        return streamFree(h);
    case Kind::Dsp:
        return channelRemoveDSP(channel_, h);
    case Kind::Sync:
        return channelRemoveSync(channel_, h);
    case Kind::Tap:
        return channelRemoveTap(channel_, h);
    case Kind::Filter:
        return channelRemoveFilter(channel_, h);
    case Kind::Encoder:
        return encoderStop(h, drain_);
    case Kind::Recording:
        return recordStop(h);
    }
    return false;
}

Handle HandleOwner::release()
{
    kind_ = Kind::None;
    return std::exchange(handle_, 0);
}

}  // namespace snd

// Mixer calls of the public API.
#include "platform/sound/mixer_source.h"
#include "platform/sound/mixer_stream.h"
#include "platform/sound/registry.h"
#include "platform/sound/sound_mixer.h"
#include "platform/sound/split_group.h"
#include "platform/sound/stream_setup.h"
#include "platform/sound/thread_state.h"

#include <cmath>

namespace snd {

using namespace detail;

namespace {

// These are the flags a mixer stream may be created with.
constexpr std::uint32_t kMixerCreateFlags = kFloat | kDecode | kNonStop | kSoftware;
// These are the flags accepted when a source is added to a mixer.
constexpr std::uint32_t kMixerAddFlags = kMixerBuffer | kMixerMatrix | kMixerPaused;

std::shared_ptr<MixerStream> mixerHolding(const Channel& source)
{
    // The weak link is read under the membership mutex, the same one mixerRemoveChannel holds
    // while it changes the link.
    std::lock_guard membership(mixerMembershipMutex());
    return std::static_pointer_cast<MixerStream>(source.mixerLink.lock());
}

// The record of a source in its mixer; NotAvailable when it is in none.
std::shared_ptr<MixerSource> recordOf(Handle handle)
{
    auto source = findChannel(handle);
    if (!source)
        return nullptr;
    // A source that is in no mixer, or that its mixer has no record of, gives NotAvailable.
    auto mixer = mixerHolding(*source);
    auto record = mixer ? mixer->sourceRecord(*source) : nullptr;
    if (!record)
        threadState().error = Error::NotAvailable;
    return record;
}

}  // namespace

Handle mixerCreate(int rate, int channels, std::uint32_t flags)
{
    int deviceIndex = 0;
    SampleFormat format;
    if (!prepareStream(rate, channels, flags, kMixerCreateFlags, deviceIndex, format))
        return 0;
    const Handle h = Registry::instance().newHandle();
    return publishStream(std::make_shared<MixerStream>(h, deviceIndex, format, flags));
}

bool mixerAddChannel(Handle mixerHandle, Handle sourceHandle, std::uint32_t flags)
{
    auto mixer = findChannel(mixerHandle);
    if (!mixer)
        return false;
    auto source = findChannel(sourceHandle);
    if (!source)
        return false;
    auto* m = dynamic_cast<MixerStream*>(mixer.get());
    if (!m)
        return fail(Error::NotAvailable);
    // This rejects unknown flags and adding a mixer to itself.
    if ((flags & ~kMixerAddFlags) || mixer == source)
        return fail(Error::BadArgument);
    if (isSplitSource(*source))
        return fail(Error::Busy);  // its split streams read it
    // add receives both shared pointers; any error it returns is passed on.
    const Error e = m->add(mixer, source, flags);
    if (e != Error::None)
        return fail(e);
    succeed();
    return true;
}

bool mixerRemoveChannel(Handle sourceHandle)
{
    auto source = findChannel(sourceHandle);
    if (!source)
        return false;
    // The lock is held across both remove and the link reset, so mixerHolding never sees a link to
    // a mixer that no longer lists the source.
    std::lock_guard membership(mixerMembershipMutex());
    auto mixer = std::static_pointer_cast<MixerStream>(source->mixerLink.lock());
    if (!mixer || !mixer->remove(*source))
        return fail(Error::NotAvailable);
    source->mixerLink.reset();
    succeed();
    return true;
}

Handle mixerOf(Handle sourceHandle)
{
    auto source = findChannel(sourceHandle);
    if (!source)
        return 0;
    auto mixer = mixerHolding(*source);
    if (!mixer)
        return failWith(Error::NotAvailable, Handle(0));
    succeed();
    return mixer->handle();
}

bool mixerSetMatrix(Handle source, const float* matrix, int rows, int columns)
{
    auto record = recordOf(source);
    if (!record)
        return false;
    // The dimensions must match the record's. For example, 2 rows and 2 columns mean 4 floats.
    if (!matrix || rows != record->rows() || columns != record->columns())
        return fail(Error::BadArgument);
    // Every entry must be finite. Infinities and NaNs are found before anything is stored, so the
    // matrix stays unchanged on failure.
    for (int i = 0; i < rows * columns; ++i)
        if (!std::isfinite(matrix[i]))
            return fail(Error::BadArgument);
    record->setMatrix(matrix);
    succeed();
    return true;
}

bool mixerGetMatrix(Handle source, float* matrix, int rows, int columns)
{
    auto record = recordOf(source);
    if (!record)
        return false;
    if (!matrix || rows != record->rows() || columns != record->columns())
        return fail(Error::BadArgument);
    // This copies rows * columns floats into the caller's array.
    record->matrix(matrix);
    succeed();
    return true;
}

bool mixerSetSourcePaused(Handle source, bool paused)
{
    auto record = recordOf(source);
    if (!record)
        return false;
    record->setPaused(paused);
    succeed();
    return true;
}

std::int64_t mixerGetSourceFlags(Handle source)
{
    auto record = recordOf(source);
    if (!record)
        return -1;
    succeed();
    // -1 marks failure; flags are returned widened to 64 bits.
    return std::int64_t(record->flags());
}

}  // namespace snd

// Split stream calls of the public API.
#include "platform/sound/channel.h"
#include "platform/sound/config.h"
#include "platform/sound/mixer_stream.h"
#include "platform/sound/registry.h"
#include "platform/sound/sound_mixer.h"
#include "platform/sound/split_group.h"
#include "platform/sound/split_stream.h"
#include "platform/sound/stream_setup.h"
#include "platform/sound/thread_state.h"

#include <array>

namespace snd {

using namespace detail;

namespace {

constexpr std::uint32_t kSplitFlags = kFloat | kDecode | kSoftware;

// Copies the map (or the identity) and checks it against the source;
// answers the reader's channel count, 0 when the map is wrong.
int readMap(const int* channelMap, int sourceChannels, std::array<int, 32>& map)
{
    // A null map means the identity; for example, a 2-channel source gives {0, 1} and 2 channels.
    if (!channelMap) {
        for (int c = 0; c < sourceChannels; ++c)
            map[std::size_t(c)] = c;
        return sourceChannels;
    }
    int count = 0;
    // The map ends at -1. A 33rd entry or an index outside the source fails: {1, 0, -1} on stereo
    // swaps the channels, while {2, -1} gives 0. An empty map also gives 0.
    for (; channelMap[count] != -1; ++count) {
        if (count == 32 || channelMap[count] < 0 || channelMap[count] >= sourceChannels)
            return 0;
        map[std::size_t(count)] = channelMap[count];
    }
    return count;
}

}  // namespace

Handle splitCreate(Handle sourceHandle, std::uint32_t flags, const int* channelMap)
{
    auto source = findChannel(sourceHandle);
    if (!source)
        return 0;
    // Only a decoding source can be split.
    if (!source->isDecoding())
        return failWith(Error::NotAvailable, Handle(0));
    {
        // A source that belongs to a mixer cannot be split; this is checked under the membership
        // mutex.
        std::lock_guard membership(mixerMembershipMutex());
        if (!source->mixerLink.expired())
            return failWith(Error::Busy, Handle(0));  // its mixer reads it
    }
    std::array<int, 32> map{};
    const int channels = readMap(channelMap, source->format().channels, map);
    if (channels == 0)
        return failWith(Error::BadArgument, Handle(0));
    // The split delivers float samples if the source is float or if float was asked for.
    const bool isFloat = source->format().isFloat || (flags & kFloat);
    int deviceIndex = 0;
    SampleFormat format;
    // The forced float flag goes both to prepareStream and to the stream itself.
    if (!prepareStream(source->format().rate, channels, flags | (isFloat ? kFloat : 0u), kSplitFlags, deviceIndex,
                       format))
        return 0;
    // The split reads the source through a group made for that source, buffered for
    // splitBufferMs().
    auto group = SplitGroup::forSource(source, splitBufferMs());
    const Handle h = Registry::instance().newHandle();
    return publishStream(std::make_shared<SplitStream>(h, deviceIndex, format, flags | (isFloat ? kFloat : 0u),
                                                       std::move(group), map.data()));
}

std::int64_t splitAvailable(Handle split)
{
    auto channel = findChannel(split);
    if (!channel)
        return -1;
    auto* s = dynamic_cast<SplitStream*>(channel.get());
    if (!s)
        return failWith(Error::NotAvailable, std::int64_t(-1));
    succeed();
    // Frames are turned into bytes; for example, 1000 frames of float stereo at 8 bytes per frame
    // give 8000.
    return std::int64_t(s->availableFrames() * s->format().bytesPerFrame());
}

}  // namespace snd

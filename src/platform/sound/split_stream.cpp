/*
 * Exposes one reader of a split ring as a channel, keeping its own cursor into the shared group
 * and picking source channels through its map.
 */
#include "platform/sound/split_stream.h"

#include "platform/sound/split_group.h"

#include <algorithm>

namespace snd::detail {

SplitStream::SplitStream(Handle handle, int device, SampleFormat format, std::uint32_t flags,
                         std::shared_ptr<SplitGroup> group, const int* map)
    : Channel(handle, device, format, flags), group_(std::move(group)), cursor_(group_->head())
{
    std::copy_n(map, format.channels, map_.begin());
    group_->attachReader();
}

SplitStream::~SplitStream() { release(); }

void SplitStream::release()
{
    // The exchange makes the detach happen once when release runs before the destructor.
    if (attached_.exchange(false))
        group_->detachReader();
}

std::uint64_t SplitStream::availableFrames() const { return group_->available(cursor_.load()); }

Channel::Block SplitStream::produce(float* out, std::uint32_t frames)
{
    std::uint64_t cursor = cursor_.load(std::memory_order_relaxed);
    const SplitGroup::Read r = group_->read(cursor, map_.data(), format().channels, out, frames);
    cursor_.store(cursor, std::memory_order_relaxed);
    return {r.frames, r.ended};
}

bool SplitStream::seek(std::uint64_t)
{
    cursor_.store(group_->head(), std::memory_order_relaxed);
    return true;
}

}  // namespace snd::detail

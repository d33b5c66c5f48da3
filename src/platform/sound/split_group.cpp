/*
 * Lets several readers share one decoding source through a common ring of frames. forSource finds
 * or makes the group of a source under a process-wide table lock. read copies buffered frames to
 * each reader's own cursor. A reader that finds nothing buffered calls pull, which lets one thread
 * at a time run the source and append its block. When the source's seek generation changes,
 * buffered frames and any recorded end are dropped, so readers resume at the new position.
 */
#include "platform/sound/split_group.h"

#include "platform/sound/channel.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace snd::detail {

namespace {

constexpr std::uint64_t kNoEnd = std::numeric_limits<std::uint64_t>::max();

struct GroupTable {
    std::mutex mutex;  // leaf
    std::unordered_map<const Channel*, std::weak_ptr<SplitGroup>> groups;
};

GroupTable& table()
{
    static GroupTable t;
    return t;
}

}  // namespace

std::shared_ptr<SplitGroup> SplitGroup::forSource(const std::shared_ptr<Channel>& source, int ringMs)
{
    // Ring length in frames, never below two blocks: at 48000 Hz and 500 ms it is 48000*500/1000 =
    // 24000, unless 2*kMaxBlockFrames is larger.
    const std::uint64_t frames =
        std::max<std::uint64_t>(std::uint64_t(source->format().rate) * std::uint64_t(ringMs) / 1000u,
                                2u * kMaxBlockFrames);
    GroupTable& t = table();
    std::lock_guard lock(t.mutex);
    std::erase_if(t.groups, [](const auto& entry) { return entry.second.expired(); });
    auto& slot = t.groups[source.get()];
    auto group = slot.lock();
    if (!group) {
        group = std::make_shared<SplitGroup>(source, frames);
        slot = group;
    }
    return group;
}

bool isSplitSource(const Channel& channel)
{
    GroupTable& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.groups.find(&channel);
    if (it == t.groups.end())
        return false;
    auto group = it->second.lock();
    return group && group->hasReaders();
}

SplitGroup::SplitGroup(std::shared_ptr<Channel> source, std::uint64_t ringFrames)
    : source_(std::move(source)),
      channels_(source_->format().channels),
      ringFrames_(ringFrames),
      ring_(std::size_t(ringFrames) * std::size_t(channels_)),
      endAt_(kNoEnd),
      seenGeneration_(source_->seekGeneration()),
      pullScratch_(std::size_t(kMaxBlockFrames) * std::size_t(channels_))
{
}

std::uint64_t SplitGroup::head() const
{
    std::lock_guard lock(ringMutex_);
    return write_;
}

std::uint64_t SplitGroup::oldestLocked() const
{
    // Example: a ring of 1000 frames with write_ at 2500 has overwritten everything below 1500; if
    // a seek set discardBefore_ to 1800, the oldest readable frame is 1800.
    const std::uint64_t kept = write_ > ringFrames_ ? write_ - ringFrames_ : 0;
    return std::max(kept, discardBefore_);
}

void SplitGroup::followSourceLocked()
{
    const std::uint32_t generation = source_->seekGeneration();
    if (generation == seenGeneration_)
        return;
    seenGeneration_ = generation;
    discardBefore_ = write_;
    endAt_ = kNoEnd;
}

std::uint64_t SplitGroup::available(std::uint64_t cursor)
{
    std::lock_guard lock(ringMutex_);
    followSourceLocked();
    return write_ - std::max(cursor, oldestLocked());
}

SplitGroup::Read SplitGroup::read(std::uint64_t& cursor, const int* map, int mapCount, float* out,
                                  std::uint32_t frames)
{
    Read result;
    while (result.frames < frames) {
        {
            std::lock_guard lock(ringMutex_);
            followSourceLocked();
            cursor = std::max(cursor, oldestLocked());
            const std::uint64_t buffered = write_ - cursor;
            if (buffered > 0) {
                const auto n = std::uint32_t(std::min<std::uint64_t>(buffered, frames - result.frames));
                for (std::uint32_t f = 0; f < n; ++f) {
                    const float* in = ring_.data() + std::size_t((cursor + f) % ringFrames_) * std::size_t(channels_);
                    float* o = out + std::size_t(result.frames + f) * std::size_t(mapCount);
                    for (int k = 0; k < mapCount; ++k)
                        o[k] = in[map[k]];
                }
                cursor += n;
                result.frames += n;
                continue;
            }
            if (cursor >= endAt_) {
                result.ended = true;
                break;
            }
        }
        // Runs without ringMutex_ held, since pull takes pullMutex_ and then ringMutex_; on false
        // the reader returns what it has so far.
        if (!pull(cursor, frames - result.frames))
            break;  // the source has nothing now
    }
    return result;
}

bool SplitGroup::pull(std::uint64_t cursor, std::uint32_t frames)
{
    // The source's processing may reach this group again on the same thread, which would otherwise
    // block on the pullMutex_ it already holds.
    if (puller_.load(std::memory_order_acquire) == std::this_thread::get_id())
        return false;  // reached again through the source itself
    std::lock_guard pulling(pullMutex_);
    {
        std::lock_guard lock(ringMutex_);
        // Another reader appended, or the source ended, while this one waited; true makes read
        // look at the ring again.
        if (write_ > cursor || endAt_ != kNoEnd)
            return true;  // another reader pulled meanwhile
    }
    puller_.store(std::this_thread::get_id(), std::memory_order_release);
    const Channel::Block b = source_->process(pullScratch_.data(), std::min(frames, kMaxBlockFrames));
    puller_.store(std::thread::id(), std::memory_order_release);
    std::lock_guard lock(ringMutex_);
    // A seek during process moves the discard point to write_, so the block just decoded, appended
    // after it, stays readable.
    followSourceLocked();
    // In at most two pieces: up to the end of the ring, then from its start.
    const std::size_t at = std::size_t(write_ % ringFrames_);
    // Example: ring of 1000 frames, write_ at 1900, block of 250: at is 900, 100 frames go to the
    // end and 150 to the start.
    const std::size_t first = std::min<std::size_t>(b.frames, std::size_t(ringFrames_) - at);
    const std::size_t ch = std::size_t(channels_);
    std::copy_n(pullScratch_.data(), first * ch, ring_.data() + at * ch);
    std::copy_n(pullScratch_.data() + first * ch, (b.frames - first) * ch, ring_.data());
    write_ += b.frames;
    if (b.ended)
        endAt_ = write_;
    return b.frames > 0 || b.ended;
}

}  // namespace snd::detail

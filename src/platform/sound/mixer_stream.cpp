#include "platform/sound/mixer_stream.h"

#include "platform/sound/mixer_source.h"
#include "platform/sound/thread_state.h"

#include <algorithm>

namespace snd::detail {

std::mutex& mixerMembershipMutex()
{
    static std::mutex mutex;
    return mutex;
}

MixerStream::MixerStream(Handle handle, int device, SampleFormat format, std::uint32_t flags)
    : Channel(handle, device, format, flags)
{
    sources_.reserve(kMaxSources);
}

MixerStream::~MixerStream() = default;

namespace {
// True when `candidate` is `mixer` or one of the mixers `mixer` feeds.
bool feeds(const Channel& candidate, const Channel& mixer)
{
    std::shared_ptr<Channel> m;
    const Channel* at = &mixer;
    for (int depth = 0; at && depth < 64; ++depth) {
        if (at == &candidate)
            return true;
        m = at->mixerLink.lock();
        at = m.get();
    }
    return false;
}
}  // namespace

Error MixerStream::add(const std::shared_ptr<Channel>& self, const std::shared_ptr<Channel>& source,
                       std::uint32_t flags)
{
    if (!source->isDecoding())
        return Error::NotAvailable;
    // Allocated here, outside every lock: the mixing path never allocates.
    auto record = std::make_shared<MixerSource>(source, format().rate, format().channels, flags);
    if (!record->valid())
        return Error::BadFormat;
    {
        std::lock_guard membership(mixerMembershipMutex());
        if (source->freed() || freed())
            return Error::BadHandle;
        if (!source->mixerLink.expired())
            return Error::Busy;  // a source belongs to one mixer at a time
        if (feeds(*source, *this))
            return Error::BadArgument;  // the mixer would feed itself
        std::lock_guard lock(listMutex_);
        if (sources_.size() >= kMaxSources)
            return Error::Busy;
        sources_.push_back(std::move(record));
        source->mixerLink = self;
    }
    reapOutsideCallbacks(removed_);
    return Error::None;
}

bool MixerStream::remove(const Channel& source)
{
    std::shared_ptr<MixerSource> record;
    {
        std::lock_guard lock(listMutex_);
        auto it = std::find_if(sources_.begin(), sources_.end(),
                               [&](const auto& r) { return &r->channel() == &source; });
        if (it == sources_.end())
            return false;
        record = std::move(*it);
        sources_.erase(it);
    }
    // The mixing thread may still hold the record for its current block:
    // it is freed later, once nobody holds it.
    removed_.add(std::move(record));
    reapOutsideCallbacks(removed_);
    return true;
}

std::shared_ptr<MixerSource> MixerStream::sourceRecord(const Channel& source) const
{
    std::lock_guard lock(listMutex_);
    for (const auto& r : sources_)
        if (&r->channel() == &source)
            return r;
    return nullptr;
}

void MixerStream::release()
{
    // Freed: the sources stay alive and may join another mixer.
    std::vector<std::shared_ptr<MixerSource>> gone;
    {
        std::lock_guard membership(mixerMembershipMutex());
        std::lock_guard lock(listMutex_);
        gone.swap(sources_);
        for (const auto& r : gone)
            r->channel().mixerLink.reset();
    }
    for (auto& r : gone)
        removed_.add(std::move(r));
    reapOutsideCallbacks(removed_);
}

Channel::Block MixerStream::produce(float* out, std::uint32_t frames)
{
    const std::size_t samples = std::size_t(frames) * std::size_t(format().channels);
    std::fill_n(out, samples, 0.0f);
    if (producing_)
        return {0, false};  // reached again through a split of itself: nothing
    producing_ = true;
    std::size_t count = 0;
    {
        std::lock_guard lock(listMutex_);
        count = std::min(sources_.size(), kMaxSources);
        std::copy_n(sources_.begin(), count, snapshot_.begin());
    }
    std::uint32_t produced = 0;
    for (std::size_t i = 0; i < count; ++i) {
        MixerSource& s = *snapshot_[i];
        if (!s.paused())
            produced = std::max(produced, s.mixInto(out, frames));
    }
    for (std::size_t i = 0; i < count; ++i)
        snapshot_[i].reset();  // never the last owner (see remove())
    producing_ = false;
    // A non-stop mixer always delivers the whole block; a plain one what
    // its sources had ("nothing now" when they had nothing). Mixers never end.
    if (flags() & kNonStop)
        return {frames, false};
    return {produced, false};
}

bool MixerStream::seek(std::uint64_t)
{
    // The position count restarts; what is buffered of the sources goes.
    std::lock_guard lock(listMutex_);
    for (const auto& r : sources_)
        r->requestFlush();
    return true;
}

}  // namespace snd::detail

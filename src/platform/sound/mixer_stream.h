#pragma once
// A mixer: a channel whose block is the sum of its sources' blocks, each
// converted to the mixer's rate and placed through its matrix. Its sources
// are decoding channels; they are pulled by whoever processes the mixer,
// under the mixer's processing lock (parent before child).

#include "platform/sound/channel.h"
#include "rt/retired_list.h"

#include <array>
#include <memory>
#include <mutex>
#include <vector>

namespace snd::detail {

class MixerSource;

// Guards every channel's mixerLink: a source joins or leaves a mixer under it.
std::mutex& mixerMembershipMutex();

class MixerStream final : public Channel {
public:
    static constexpr std::size_t kMaxSources = 256;

    MixerStream(Handle handle, int device, SampleFormat format, std::uint32_t flags);
    ~MixerStream() override;

    // Control threads. Errors are set by the caller from the result.
    Error add(const std::shared_ptr<Channel>& self, const std::shared_ptr<Channel>& source, std::uint32_t flags);
    bool remove(const Channel& source);
    std::shared_ptr<MixerSource> sourceRecord(const Channel& source) const;
    void release() override;

protected:
    Block produce(float* out, std::uint32_t frames) override;
    bool seek(std::uint64_t frame) override;

private:
    mutable std::mutex listMutex_;  // leaf: guards sources_ (pointer work only)
    std::vector<std::shared_ptr<MixerSource>> sources_;
    // Removed records, freed once the mixing thread no longer holds them.
    rt::RetiredList<MixerSource> removed_;
    // Mixing thread only (under the processing lock).
    std::array<std::shared_ptr<MixerSource>, kMaxSources> snapshot_;
    bool producing_ = false;
};

}  // namespace snd::detail

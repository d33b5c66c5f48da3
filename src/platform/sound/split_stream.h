#pragma once
// A reader of a decoding source's split ring: delivers the source channels
// of its map, from its own read index. Setting its position (any value)
// drops what is buffered for it and continues with the newest data.

#include "platform/sound/channel.h"

#include <array>
#include <atomic>
#include <memory>

namespace snd::detail {

class SplitGroup;

class SplitStream final : public Channel {
public:
    SplitStream(Handle handle, int device, SampleFormat format, std::uint32_t flags,
                std::shared_ptr<SplitGroup> group, const int* map);

    ~SplitStream() override;
    std::uint64_t availableFrames() const;
    void release() override;  // leaves the ring's readers

protected:
    Block produce(float* out, std::uint32_t frames) override;
    bool seek(std::uint64_t frame) override;

private:
    const std::shared_ptr<SplitGroup> group_;
    std::array<int, 32> map_{};
    std::atomic<std::uint64_t> cursor_;
    std::atomic<bool> attached_{true};
};

}  // namespace snd::detail

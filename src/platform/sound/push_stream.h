#pragma once
// A stream fed by streamPutData. It never ends: run dry, it produces nothing
// and stays where it is; position 0 rewinds it (drops what is queued).

#include "platform/sound/channel.h"
#include "platform/sound/push_queue.h"

namespace snd::detail {

class PushStream final : public Channel {
public:
    PushStream(Handle handle, int device, SampleFormat format, std::uint32_t flags);
    std::int64_t put(const void* data, std::uint32_t bytes);

protected:
    Block produce(float* out, std::uint32_t frames) override;
    bool seek(std::uint64_t frame) override;

private:
    PushQueue queue_;
};

}  // namespace snd::detail

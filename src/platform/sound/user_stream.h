#pragma once
// A stream pulled through the caller's procedure.

#include "platform/sound/channel.h"

namespace snd::detail {

class UserStream final : public Channel {
public:
    UserStream(Handle handle, int device, SampleFormat format, std::uint32_t flags, StreamProc proc,
               void* user);

protected:
    Block produce(float* out, std::uint32_t frames) override;
    bool seek(std::uint64_t frame) override;

private:
    StreamProc proc_;
    void* user_;
};

}  // namespace snd::detail

#include "platform/sound/user_stream.h"

namespace snd::detail {

UserStream::UserStream(Handle handle, int device, SampleFormat format, std::uint32_t flags,
                       StreamProc proc, void* user)
    : Channel(handle, device, format, flags), proc_(proc), user_(user)
{
}

Channel::Block UserStream::produce(float* out, std::uint32_t frames)
{
    const std::uint32_t frameBytes = format().bytesPerFrame();
    unsigned char* own = ownScratch();
    Block block;
    // The procedure is asked again until the request is full, it has nothing
    // now (0 bytes) or it ends the stream.
    while (block.frames < frames) {
        const std::uint32_t ask = (frames - block.frames) * frameBytes;
        const ProcResult r = proc_(handle(), own + std::size_t(block.frames) * frameBytes, ask, user_);
        const std::uint32_t got = (r.bytes > ask ? ask : r.bytes) / frameBytes;
        block.frames += got;
        if (r.end) {
            block.ended = true;
            break;
        }
        if (got == 0)
            break;
    }
    ownScratchToFloat(out, block.frames);
    return block;
}

bool UserStream::seek(std::uint64_t)
{
    // The procedure owns its source: a new position only restarts the count
    // and, with seekGeneration(), lets consumers drop what they buffered.
    return true;
}

}  // namespace snd::detail

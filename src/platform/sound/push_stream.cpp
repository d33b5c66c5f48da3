/*
 * Feeds a channel from bytes put by the caller. put() copies them into a PushQueue and reports the
 * bytes queued. produce() takes only whole frames of the channel's format and converts them to
 * float.
 */
#include "platform/sound/push_stream.h"

#include "platform/sound/thread_state.h"

namespace snd::detail {

PushStream::PushStream(Handle handle, int device, SampleFormat format, std::uint32_t flags)
    : Channel(handle, device, format, flags)
{
}

std::int64_t PushStream::put(const void* data, std::uint32_t bytes)
{
    // A null pointer is accepted only with zero bytes, which queues nothing.
    if (bytes > 0 && !data)
        return failWith(Error::BadArgument, std::int64_t(-1));
    std::uint64_t queued = 0;
    if (!queue_.append(data, bytes, queued))
        return failWith(Error::NoMemory, std::int64_t(-1));
    succeed();
    return std::int64_t(queued);
}

Channel::Block PushStream::produce(float* out, std::uint32_t frames)
{
    const std::uint32_t frameBytes = format().bytesPerFrame();
    // Bytes round down to whole frames: with 4-byte frames and 1000 bytes queued, a request for
    // 1024 frames takes 1000 bytes, which is 250 frames.
    const std::uint32_t got = queue_.take(ownScratch(), frames * frameBytes, frameBytes) / frameBytes;
    ownScratchToFloat(out, got);
    return {got, false};
}

bool PushStream::seek(std::uint64_t frame)
{
    // Only a rewind to the start is supported, and other positions fail.
    if (frame != 0)
        return false;
    queue_.clear();
    return true;
}

}  // namespace snd::detail

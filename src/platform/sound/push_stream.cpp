#include "platform/sound/push_stream.h"

#include "platform/sound/thread_state.h"

#include <cstring>

namespace snd::detail {

PushStream::PushStream(Handle handle, int device, SampleFormat format, std::uint32_t flags)
    : Channel(handle, device, format, flags)
{
}

std::int64_t PushStream::put(const void* data, std::uint32_t bytes)
{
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
    unsigned char* own = ownScratch();
    const std::uint32_t got = queue_.take(own, frames * frameBytes, frameBytes) / frameBytes;
    const std::uint32_t samples = got * std::uint32_t(format().channels);
    if (format().isFloat)
        std::memcpy(out, own, std::size_t(samples) * 4);
    else
        s16ToFloat(reinterpret_cast<const std::int16_t*>(own), out, samples);
    return {got, false};
}

bool PushStream::seek(std::uint64_t frame)
{
    if (frame != 0)
        return false;
    queue_.clear();
    return true;
}

}  // namespace snd::detail

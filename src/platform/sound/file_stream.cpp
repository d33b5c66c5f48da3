/*
 * Adapts a FileDecoder to a Channel. The decoder fills the channel's scratch in the stream's
 * format, which is then converted to float. Seeks go straight to the decoder, and the byte length
 * is fixed at construction.
 */
#include "platform/sound/file_stream.h"

#include "platform/sound/file_decoder.h"

namespace snd::detail {

namespace {

std::int64_t bytesOf(std::int64_t frames, const SampleFormat& format)
{
    // An unknown length (-1) stays -1. Otherwise, for example, 1000 frames of 4-byte frames give
    // 4000.
    return frames < 0 ? -1 : frames * std::int64_t(format.bytesPerFrame());
}

}  // namespace

FileStream::FileStream(Handle handle, int device, SampleFormat format, std::uint32_t flags,
                       std::unique_ptr<FileDecoder> decoder)
    : Channel(handle, device, format, flags),
      decoder_(std::move(decoder)),
      length_(bytesOf(decoder_->length(), format)),
      fileSize_(decoder_->fileSize())
{
}

FileStream::~FileStream() = default;

Channel::Block FileStream::produce(float* out, std::uint32_t frames)
{
    Block block;
    block.frames = decoder_->read(ownScratch(), frames, block.ended);
    ownScratchToFloat(out, block.frames);
    return block;
}

bool FileStream::seek(std::uint64_t frame) { return decoder_->seek(frame); }

}  // namespace snd::detail

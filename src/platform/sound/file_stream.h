#pragma once
// A decoding stream that reads a local audio file.

#include "platform/sound/channel.h"

#include <memory>

namespace snd::detail {

class FileDecoder;

class FileStream final : public Channel {
public:
    FileStream(Handle handle, int device, SampleFormat format, std::uint32_t flags,
               std::unique_ptr<FileDecoder> decoder);
    ~FileStream() override;

    std::int64_t length() const override { return length_; }
    std::int64_t fileSize() const { return fileSize_; }

protected:
    Block produce(float* out, std::uint32_t frames) override;
    bool seek(std::uint64_t frame) override;

private:
    std::unique_ptr<FileDecoder> decoder_;
    const std::int64_t length_;  // bytes of the own format, -1 unknown
    const std::int64_t fileSize_;
};

}  // namespace snd::detail

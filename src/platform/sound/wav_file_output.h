#pragma once
// A WAV file being written: the header first, the samples after it, and the
// sizes written into the header when it is finished. A target that cannot
// seek (a FIFO) gets the header of a stream of unknown length instead.

#include "platform/sound/encode_output.h"
#include "platform/sound/fd_writer.h"
#include "platform/sound/sample_format.h"
#include "platform/sound/wav_header.h"

#include <string>

namespace snd::detail {

class WavFileOutput final : public EncodeOutput {
public:
    explicit WavFileOutput(const SampleFormat& format);
    // Creates (or truncates) the file and writes its header.
    bool open(const std::string& utf8Path);

    std::uint64_t capacity() const override { return layout_.maxDataBytes; }
    ssize_t writeSome(const void* data, std::size_t bytes) override;
    void interrupt() override { writer_.interrupt(); }
    bool finish(std::uint64_t dataBytes, bool wait) override;

private:
    const SampleFormat format_;
    const WavLayout layout_;
    FdWriter writer_;
    bool seekable_ = false;
};

}  // namespace snd::detail

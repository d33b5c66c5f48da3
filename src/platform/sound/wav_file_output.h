#pragma once
// A WAV file being written: the header first, the samples after it, and the
// sizes written into the header when it is finished. While it is written the
// header's sizes follow the samples at least twice a second and after every
// second of samples, so that a file whose writer was killed is a valid file
// up to its last second. A target that cannot seek (a FIFO) gets the header
// of a stream of unknown length instead.

#include "platform/sound/encode_output.h"
#include "platform/sound/fd_writer.h"
#include "platform/sound/sample_format.h"
#include "platform/sound/wav_header.h"

#include <chrono>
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

    // The most sample bytes written after the header's sizes were last
    // brought up to date (one second of samples, whole frames).
    std::uint64_t refreshBytes() const { return refreshBytes_; }

private:
    // Writes the sizes for `dataBytes` (cut to whole frames) into the header.
    bool writeSizes(std::uint64_t dataBytes);

    const SampleFormat format_;
    const WavLayout layout_;
    const std::uint64_t refreshBytes_;
    FdWriter writer_;
    bool seekable_ = false;
    std::uint64_t written_ = 0;      // sample bytes written so far
    std::uint64_t unrefreshed_ = 0;  // of them, not yet counted in the header
    std::chrono::steady_clock::time_point refreshedAt_{};
};

}  // namespace snd::detail

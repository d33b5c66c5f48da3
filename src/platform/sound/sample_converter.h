#pragma once
// Converts decoded FFmpeg frames to interleaved float or 16-bit samples at a
// rate and channel layout fixed when the stream opens (libswresample when the
// frame differs; a copy when it already matches).

#include <cstdint>
#include <vector>

struct AVFrame;
struct SwrContext;

namespace snd::detail {

class SampleConverter {
public:
    SampleConverter(int rate, int channels, bool toFloat);
    SampleConverter(const SampleConverter&) = delete;
    SampleConverter& operator=(const SampleConverter&) = delete;
    ~SampleConverter();

    // Converts `frame` into `out` (from its start); answers the frames
    // written, -1 on failure. `out` grows when needed.
    int convert(const AVFrame* frame, std::vector<unsigned char>& out);
    // Frames the resampler still holds at the end of the data (0 without one).
    int drain(std::vector<unsigned char>& out);
    // Drops what the resampler holds (after a seek).
    void reset();

    std::uint32_t bytesPerFrame() const { return bytesPerFrame_; }

private:
    bool matches(const AVFrame* frame) const;
    bool configure(const AVFrame* frame);
    int run(const std::uint8_t** in, int inFrames, std::vector<unsigned char>& out);

    const int rate_;
    const int channels_;
    const bool toFloat_;
    const std::uint32_t bytesPerFrame_;
    SwrContext* swr_ = nullptr;
    int swrFormat_ = -1;
    int swrRate_ = 0;
    int swrChannels_ = 0;
    std::uint64_t swrMask_ = 0;
};

}  // namespace snd::detail

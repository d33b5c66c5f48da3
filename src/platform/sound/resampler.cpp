#include "platform/sound/resampler.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <vector>

namespace snd::detail {

namespace {
// The filter of the resampler keeps at most this many frames of history.
constexpr std::uint32_t kDelayAllowance = 256;
}  // namespace

Resampler::~Resampler() { swr_free(&swr_); }

bool Resampler::open(int inRate, int outRate, int channels, std::uint32_t maxInFrames)
{
    swr_free(&swr_);
    inRate_ = inRate;
    outRate_ = outRate;
    AVChannelLayout layout;
    av_channel_layout_default(&layout, channels);
    const int made = swr_alloc_set_opts2(&swr_, &layout, AV_SAMPLE_FMT_FLT, outRate, &layout, AV_SAMPLE_FMT_FLT,
                                         inRate, 0, nullptr);
    av_channel_layout_uninit(&layout);
    if (made < 0 || swr_init(swr_) < 0) {
        swr_free(&swr_);
        return false;
    }
    // The converter grows its buffers on first use: run the largest block
    // of silence through it a few times now, so that later conversions of
    // at most that size allocate nothing. It leaves a few frames of silence
    // in the filter's history (a delay of well under a millisecond).
    std::vector<float> in(std::size_t(maxInFrames) * std::size_t(channels), 0.0f);
    const std::uint32_t outFrames = maxOutput(maxInFrames);
    std::vector<float> out(std::size_t(outFrames) * std::size_t(channels));
    for (int i = 0; i < 4; ++i)
        convert(in.data(), maxInFrames, out.data(), outFrames);
    return true;
}

std::uint32_t Resampler::convert(const float* in, std::uint32_t inFrames, float* out, std::uint32_t outCapacity)
{
    if (!swr_)
        return 0;
    auto* outPlanes = reinterpret_cast<std::uint8_t*>(out);
    const auto* inPlanes = reinterpret_cast<const std::uint8_t*>(in);
    const int n = swr_convert(swr_, &outPlanes, int(outCapacity), &inPlanes, int(inFrames));
    return n > 0 ? std::uint32_t(n) : 0u;
}

std::uint32_t Resampler::maxOutput(std::uint32_t inFrames) const
{
    const std::uint64_t scaled = (std::uint64_t(inFrames) * std::uint64_t(outRate_) + std::uint64_t(inRate_) - 1) /
                                 std::uint64_t(inRate_);
    return std::uint32_t(scaled) + kDelayAllowance;
}

std::uint32_t Resampler::inputFor(std::uint32_t outFrames) const
{
    return std::uint32_t((std::uint64_t(outFrames) * std::uint64_t(inRate_) + std::uint64_t(outRate_) - 1) /
                         std::uint64_t(outRate_));
}

}  // namespace snd::detail

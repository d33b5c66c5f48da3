/*
 * Turns decoded FFmpeg frames into interleaved samples at the rate, channel count and format fixed
 * at construction. convert() copies a frame straight through when matches() finds it already in
 * that form. Otherwise configure() rebuilds the swresample context, but only when the frame's
 * format, rate, channel count or native mask differs from the last one, and run() converts into
 * the caller's vector. drain() flushes what the resampler still holds at the end, and reset()
 * drops it after a seek.
 */
#include "platform/sound/sample_converter.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <cstring>

namespace snd::detail {

namespace {

// Decoders may leave the layout unspecified; swresample wants one.
AVChannelLayout layoutOf(const AVFrame* frame)
{
    AVChannelLayout layout{};
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_NATIVE)
        av_channel_layout_copy(&layout, &frame->ch_layout);
    else
        av_channel_layout_default(&layout, frame->ch_layout.nb_channels);
    return layout;
}

// Non-native orders give 0, so configure() treats two such frames with equal channel counts as the
// same layout.
std::uint64_t maskOf(const AVFrame* frame)
{
    return frame->ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? frame->ch_layout.u.mask : 0;
}

}  // namespace

SampleConverter::SampleConverter(int rate, int channels, bool toFloat)
    : rate_(rate),
      channels_(channels),
      toFloat_(toFloat),
      bytesPerFrame_(std::uint32_t(channels) * (toFloat ? 4u : 2u))
{
}

SampleConverter::~SampleConverter() { swr_free(&swr_); }

bool SampleConverter::matches(const AVFrame* frame) const
{
    const int wanted = toFloat_ ? AV_SAMPLE_FMT_FLT : AV_SAMPLE_FMT_S16;
    return frame->format == wanted && frame->sample_rate == rate_ &&
           frame->ch_layout.nb_channels == channels_;
}

bool SampleConverter::configure(const AVFrame* frame)
{
    if (swr_ && frame->format == swrFormat_ && frame->sample_rate == swrRate_ &&
        frame->ch_layout.nb_channels == swrChannels_ && maskOf(frame) == swrMask_)
        return true;
    swr_free(&swr_);
    AVChannelLayout in = layoutOf(frame);
    AVChannelLayout out{};
    av_channel_layout_default(&out, channels_);
    // The default output layout is kept only when the counts differ; with equal counts the input's
    // own channel order passes through unchanged.
    if (in.nb_channels == channels_)
        av_channel_layout_copy(&out, &in);  // same channels: keep their order
    const int r = swr_alloc_set_opts2(&swr_, &out, toFloat_ ? AV_SAMPLE_FMT_FLT : AV_SAMPLE_FMT_S16,
                                      rate_, &in, AVSampleFormat(frame->format), frame->sample_rate,
                                      0, nullptr);
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&out);
    // On failure the context is freed but the cached swr fields stay, so the next frame runs
    // configure() again.
    if (r < 0 || swr_init(swr_) < 0) {
        swr_free(&swr_);
        return false;
    }
    swrFormat_ = frame->format;
    swrRate_ = frame->sample_rate;
    swrChannels_ = frame->ch_layout.nb_channels;
    swrMask_ = maskOf(frame);
    return true;
}

int SampleConverter::convert(const AVFrame* frame, std::vector<unsigned char>& out)
{
    if (frame->nb_samples <= 0)
        return 0;
    if (matches(frame)) {
        const std::size_t bytes = std::size_t(frame->nb_samples) * bytesPerFrame_;
        if (out.size() < bytes)
            out.resize(bytes);
        // The plain copy of data[0] works because matches() accepts only the packed FLT or S16
        // formats, whose samples are already interleaved.
        std::memcpy(out.data(), frame->data[0], bytes);
        return frame->nb_samples;
    }
    if (!configure(frame))
        return -1;
    return run(const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples, out);
}

int SampleConverter::drain(std::vector<unsigned char>& out)
{
    // With no rate change nothing is flushed; otherwise run() with no input asks swresample to
    // empty its buffer.
    if (!swr_ || swrRate_ == rate_)
        return 0;
    return run(nullptr, 0, out);
}

int SampleConverter::run(const std::uint8_t** in, int inFrames, std::vector<unsigned char>& out)
{
    // The bound covers the new input plus frames already buffered, so out is grown once to hold
    // the whole result.
    const int capacity = swr_get_out_samples(swr_, inFrames);
    if (capacity < 0)
        return -1;
    const std::size_t bytes = std::size_t(capacity) * bytesPerFrame_;
    if (out.size() < bytes)
        out.resize(bytes);
    std::uint8_t* dst = out.data();
    return swr_convert(swr_, &dst, capacity, in, inFrames);
}

void SampleConverter::reset() { swr_free(&swr_); }

}  // namespace snd::detail

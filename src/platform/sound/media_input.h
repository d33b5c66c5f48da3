#pragma once
// One audio stream of a local file, demuxed and decoded by FFmpeg. Only the
// file protocol and audio demuxers are allowed, so a playlist or a concat
// script disguised as a track cannot make FFmpeg open other files or URLs.

#include <cstdint>
#include <string>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;

namespace snd::detail {

class MediaInput {
public:
    enum class OpenResult { Ok, CannotOpen, NotAudio };
    // DemuxOnly: no decoder is opened (nextFrame answers nullptr); rate and
    // channels are the container's. For scanToEnd, which reads packets only.
    enum class Use { Decode, DemuxOnly };

    MediaInput();
    MediaInput(const MediaInput&) = delete;
    MediaInput& operator=(const MediaInput&) = delete;
    ~MediaInput();

    OpenResult open(const std::string& utf8Path, Use use = Use::Decode);

    int rate() const { return rate_; }          // of the decoder at open
    int channels() const { return channels_; }  // of the decoder at open
    std::int64_t fileSize() const { return fileSize_; }
    // True when a tick of the stream's clock is longer than a sample (ASF's
    // milliseconds): timestamps cannot place a frame to the sample.
    bool coarseClock() const;
    std::int64_t firstTimestamp() const { return firstTimestamp_; }
    // FFmpeg's Ogg demuxer, once it has read the last page, mis-times that
    // page after any later seek: the owner opens such a file afresh to seek.
    bool seeksNeedFreshDemuxer() const { return isOgg_ && packetsRead_; }
    // The container's idea of where the audio ends, in frames (-1 unknown).
    std::int64_t endEstimate() const;

    // The next decoded frame (valid until the next call), nullptr when the
    // data has ended. Packets the decoder refuses are skipped.
    AVFrame* nextFrame();
    // Moves to the last seek point at or before `timestamp` (stream clock)
    // with a new decoder: a flushed one keeps some memory (AAC's window
    // shape), so what follows a seek would depend on what was decoded before.
    bool seek(std::int64_t timestamp);
    // Demuxes the rest of the stream without decoding (FFmpeg's seek index
    // fills on the way); answers the last packet timestamp, or kNoTimestamp.
    std::int64_t scanToEnd();

    // Conversions between the stream clock and sample frames at rate().
    std::int64_t framesOf(std::int64_t timestamp) const;
    std::int64_t timestampOf(std::int64_t frames) const;
    // Duration of the packet that gave `frame`, in frames (0 when unknown,
    // and always for Ogg, whose packet durations are guesses).
    std::int64_t packetFrames(const AVFrame* frame) const;
    // False for Ogg: the demuxer times the packet where a Vorbis stream
    // changes from long to short blocks 448 frames late, so inside the
    // stream frames are placed by counting, not by their timestamps.
    bool frameTimesHold() const { return !isOgg_; }

    static constexpr std::int64_t kNoTimestamp = INT64_MIN;

private:
    OpenResult findStream(Use use);
    bool openDecoder();
    void close();

    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    int stream_ = -1;
    int rate_ = 0;
    int channels_ = 0;
    int clockNum_ = 1;
    int clockDen_ = 1;
    std::int64_t fileSize_ = -1;
    std::int64_t firstTimestamp_ = kNoTimestamp;
    bool draining_ = false;
    bool isOgg_ = false;
    bool packetsRead_ = false;
};

}  // namespace snd::detail

/*
 * Reads one audio stream of a local file through FFmpeg. open restricts protocols and demuxers and
 * probes the file; findStream then picks the best audio stream, discards the rest and allocates
 * the packet, plus the frame and decoder when decoding. nextFrame feeds packets to the decoder
 * until a frame comes out, seek repositions and replaces the decoder, and scanToEnd reads the
 * remaining packets without decoding. Timestamps and frames convert through the stream's time base
 * and the chosen rate. close frees everything in one place and also runs on pointers that are
 * already null.
 */
#include "platform/sound/media_input.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/mathematics.h>
}

#include <cerrno>
#include <cstring>
#include <mutex>

namespace snd::detail {

namespace {

// Demuxers of the audio files we read. Everything else (playlists, HLS,
// concat scripts, images, video containers) is refused after probing.
constexpr const char* kAudioDemuxers = "mp3,ogg,aac,wav,w64,aiff,mov,asf,flac";

void quietLibraries()
{
    static std::once_flag once;
    // Set once per process, so FFmpeg prints only fatal messages.
    std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

}  // namespace

MediaInput::MediaInput() = default;

MediaInput::~MediaInput() { close(); }

void MediaInput::close()
{
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&codec_);
    avformat_close_input(&format_);
}

MediaInput::OpenResult MediaInput::open(const std::string& utf8Path, Use use)
{
    quietLibraries();
    if (utf8Path.empty())
        return OpenResult::CannotOpen;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", kAudioDemuxers, 0);
    av_dict_set(&options, "enable_drefs", "0", 0);  // MP4: no external data references
    // "file:" keeps a colon in the name from being read as a protocol.
    const std::string url = "file:" + utf8Path;
    const int r = avformat_open_input(&format_, url.c_str(), nullptr, &options);
    // avformat_open_input leaves unused options in the dictionary, so the dictionary is freed
    // whatever the result.
    av_dict_free(&options);
    if (r < 0) {
        format_ = nullptr;
        // A missing, unreadable or directory path is CannotOpen; any other error, such as a
        // demuxer outside the whitelist, is NotAudio.
        return r == AVERROR(ENOENT) || r == AVERROR(EACCES) || r == AVERROR(EISDIR)
                   ? OpenResult::CannotOpen
                   : OpenResult::NotAudio;
    }
    // On this failure format_ stays open until close runs in the destructor.
    if (avformat_find_stream_info(format_, nullptr) < 0)
        return OpenResult::NotAudio;
    return findStream(use);
}

MediaInput::OpenResult MediaInput::findStream(Use use)
{
    // A negative result means the file has no usable audio stream.
    stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (stream_ < 0)
        return OpenResult::NotAudio;
    for (unsigned i = 0; i < format_->nb_streams; ++i)
        if (int(i) != stream_)
            format_->streams[i]->discard = AVDISCARD_ALL;  // cover art, other tracks
    packet_ = av_packet_alloc();
    if (!packet_)
        return OpenResult::NotAudio;
    const AVStream* st = format_->streams[stream_];
    if (use == Use::Decode) {
        frame_ = av_frame_alloc();
        if (!frame_ || !openDecoder())
            return OpenResult::NotAudio;
        // Decode takes rate and channels from the opened decoder, which can differ from the
        // container's. DemuxOnly takes them from the stream parameters.
        rate_ = codec_->sample_rate;
        channels_ = codec_->ch_layout.nb_channels;
    } else {
        rate_ = st->codecpar->sample_rate;
        channels_ = st->codecpar->ch_layout.nb_channels;
    }
    clockNum_ = st->time_base.num;
    clockDen_ = st->time_base.den;
    // Every later conversion needs a positive rate and time base, so a zero in any of them refuses
    // the file.
    if (rate_ <= 0 || channels_ <= 0 || clockNum_ <= 0 || clockDen_ <= 0)
        return OpenResult::NotAudio;
    fileSize_ = format_->pb ? avio_size(format_->pb) : -1;
    isOgg_ = std::strcmp(format_->iformat->name, "ogg") == 0;
    return OpenResult::Ok;
}

bool MediaInput::openDecoder()
{
    // Frees any earlier decoder, so seek can call this again to get a fresh one; draining_ resets
    // with it.
    avcodec_free_context(&codec_);
    const AVStream* st = format_->streams[stream_];
    const AVCodec* decoder = avcodec_find_decoder(st->codecpar->codec_id);
    if (!decoder)
        return false;
    codec_ = avcodec_alloc_context3(decoder);
    if (!codec_ || avcodec_parameters_to_context(codec_, st->codecpar) < 0)
        return false;
    codec_->pkt_timebase = st->time_base;
    codec_->thread_count = 1;
    draining_ = false;
    return avcodec_open2(codec_, decoder, nullptr) >= 0;
}

bool MediaInput::coarseClock() const
{
    // Compares the tick length num/den with 1/rate without dividing. ASF's 1/1000 clock at 44100
    // Hz gives 44100 > 1000, which is coarse. A 1/44100 clock gives equality, which is not coarse.
    return std::int64_t(clockNum_) * rate_ > std::int64_t(clockDen_);
}

std::int64_t MediaInput::endEstimate() const
{
    const AVStream* st = format_->streams[stream_];
    // Prefers the stream's own start plus duration in stream ticks. Otherwise it rescales the
    // container duration from AV_TIME_BASE units to frames.
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0) {
        const std::int64_t start = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
        return framesOf(start + st->duration);
    }
    if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0)
        return av_rescale(format_->duration, rate_, AV_TIME_BASE);
    return -1;
}

AVFrame* MediaInput::nextFrame()
{
    if (!codec_)
        return nullptr;
    for (;;) {
        // Receives first so frames already buffered in the decoder come out before more packets
        // are read.
        int r = avcodec_receive_frame(codec_, frame_);
        if (r == 0)
            return frame_;
        if (r != AVERROR(EAGAIN) || draining_)
            return nullptr;  // drained (or a decoder failure, which ends the data)
        r = av_read_frame(format_, packet_);
        packetsRead_ = true;
        // At end of file or on a read error, a null packet is sent once to start draining. Later
        // receives then give the buffered frames until a non-EAGAIN result ends the loop.
        if (r < 0) {
            draining_ = true;
            avcodec_send_packet(codec_, nullptr);
            continue;
        }
        if (packet_->stream_index == stream_) {
            if (firstTimestamp_ == kNoTimestamp)
                firstTimestamp_ = packet_->pts;
            avcodec_send_packet(codec_, packet_);  // a refused packet is skipped
        }
        av_packet_unref(packet_);
    }
}

bool MediaInput::seek(std::int64_t timestamp)
{
    // Goes back to a seek point at or before timestamp; if that fails, avformat_seek_file accepts
    // any point up to timestamp.
    int r = av_seek_frame(format_, stream_, timestamp, AVSEEK_FLAG_BACKWARD);
    if (r < 0)
        r = avformat_seek_file(format_, stream_, INT64_MIN, timestamp, timestamp, 0);
    // openDecoder is evaluated first, so the decoder is replaced even when both seeks fail.
    return openDecoder() && r >= 0;
}

std::int64_t MediaInput::scanToEnd()
{
    std::int64_t last = kNoTimestamp;
    packetsRead_ = true;
    // Other streams are already discarded; packets without a pts are skipped, and the largest pts
    // is kept because packets can come out of order.
    while (av_read_frame(format_, packet_) >= 0) {
        if (packet_->stream_index == stream_ && packet_->pts != AV_NOPTS_VALUE) {
            if (firstTimestamp_ == kNoTimestamp)
                firstTimestamp_ = packet_->pts;
            if (packet_->pts > last)
                last = packet_->pts;
        }
        av_packet_unref(packet_);
    }
    return last;
}

std::int64_t MediaInput::framesOf(std::int64_t timestamp) const
{
    // Rounds to nearest, and PASS_MINMAX leaves INT64_MIN and INT64_MAX unchanged: with a 1/1000
    // clock at 48000 Hz, 21 ticks give 1008 frames.
    return av_rescale_q_rnd(timestamp, AVRational{clockNum_, clockDen_}, AVRational{1, rate_},
                            AVRounding(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

std::int64_t MediaInput::timestampOf(std::int64_t frames) const
{
    // Rounds down so the timestamp never lies past the wanted frame: 1000 frames at 48000 Hz with
    // a 1/1000 clock give 20 ticks rather than 21.
    return av_rescale_q_rnd(frames, AVRational{1, rate_}, AVRational{clockNum_, clockDen_},
                            AVRounding(AV_ROUND_DOWN | AV_ROUND_PASS_MINMAX));
}

std::int64_t MediaInput::packetFrames(const AVFrame* frame) const
{
    // The Ogg demuxer states 128 frames for the Vorbis frame of 576 where the
    // blocks change from long to short; the decoder trims an Ogg stream's
    // end itself, so its frames are taken whole.
    if (isOgg_)
        return 0;
#if LIBAVUTIL_VERSION_INT >= AV_VERSION_INT(58, 0, 0)
    // libavutil 58 and later keep the duration in frame->duration; earlier versions keep it in
    // pkt_duration.
    const std::int64_t duration = frame->duration;
#else
    const std::int64_t duration = frame->pkt_duration;
#endif
    // The duration is in stream ticks, and a zero or negative value counts as unknown.
    return duration > 0 ? framesOf(duration) : 0;
}

}  // namespace snd::detail

/*
 * Decodes an audio file through MediaInput and a converter into frames numbered from the first
 * decoded frame, with frame-exact seeking. A seek demuxes from a preroll before the target and
 * decodes forward, discarding frames up to position_ so that stateful decoders warm up. When the
 * landing point is unknown or past the target, decoding restarts from the file's start. Streams
 * without a reliable clock are placed through clock_, a table of pts and frame recorded by a full
 * decode. read() copies out the pending window and calls decodeMore() whenever it runs empty.
 */
#include "platform/sound/file_decoder.h"

#include "platform/sound/media_input.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <algorithm>
#include <cstring>

namespace snd::detail {

namespace {

constexpr int kMaxChannels = 32;
constexpr int kMaxRate = 768000;

// Frames decoded before a seek target and thrown away, so that decoders with
// memory (overlapped transforms, MP3's bit reservoir) deliver at the target
// exactly what a decode from the start delivers.
std::int64_t prerollFor(int rate) { return std::max<std::int64_t>(8192, rate / 5); }

// In fillGap(), holes longer than this many seconds are jumped over instead of filled.
constexpr std::int64_t kMaxGapSeconds = 10;

}  // namespace

std::unique_ptr<FileDecoder> FileDecoder::open(const std::string& utf8Path, bool toFloat, bool prescan,
                                               Error& error)
{
    auto input = std::make_unique<MediaInput>();
    switch (input->open(utf8Path)) {
    case MediaInput::OpenResult::CannotOpen:
        error = Error::BadArgument;
        return nullptr;
    case MediaInput::OpenResult::NotAudio:
        error = Error::BadFormat;
        return nullptr;
    case MediaInput::OpenResult::Ok:
        break;
    }
    if (input->channels() > kMaxChannels || input->rate() > kMaxRate) {
        error = Error::BadFormat;
        return nullptr;
    }
    std::unique_ptr<FileDecoder> decoder(new FileDecoder(std::move(input), utf8Path, toFloat));
    if (!decoder->start(prescan)) {
        error = Error::BadFormat;
        return nullptr;
    }
    return decoder;
}

// Example at 48000 Hz: the preroll is 9600 frames and the resync slack 240 frames. At 8000 Hz the
// floors give 8192 and 64.
FileDecoder::FileDecoder(std::unique_ptr<MediaInput> input, std::string path, bool toFloat)
    : input_(std::move(input)),
      path_(std::move(path)),
      converter_(input_->rate(), input_->channels(), toFloat),
      preroll_(prerollFor(input_->rate())),
      resyncSlack_(std::max(64, input_->rate() / 200))
{
}

FileDecoder::~FileDecoder() = default;

int FileDecoder::rate() const { return input_->rate(); }
int FileDecoder::channels() const { return input_->channels(); }
std::int64_t FileDecoder::fileSize() const { return input_->fileSize(); }

bool FileDecoder::start(bool prescan)
{
    const AVFrame* first = input_->nextFrame();
    if (!first)
        return false;  // no audio at all
    coarse_ = input_->coarseClock() || first->pts == AV_NOPTS_VALUE;
    // A first frame with a later timestamp still becomes frame 0.
    origin_ = coarse_ ? 0 : input_->framesOf(first->pts);
    if (input_->firstTimestamp() != MediaInput::kNoTimestamp)
        firstPacket_ = input_->firstTimestamp();
    if (prescan) {
        // Files with an exact clock try the cheap end scan first and fall back to a full decode.
        const bool scanned = coarse_ ? scanByDecoding() : scanLength() || scanByDecoding();
        if (!scanned)
            return false;
        // This is set only after the scan, because seek() checks length_ and the scans seek before
        // the length is known.
        exactLength_ = true;
    } else {
        const std::int64_t end = input_->endEstimate();
        length_ = end >= 0 ? std::max<std::int64_t>(0, end - origin_) : -1;
    }
    // The probe frame and the scan have moved the input, so decoding restarts at frame 0.
    return seek(0);
}

// Demuxes a second handle of the file to its last packet (cheap: nothing is
// decoded), then decodes from just before that packet: the end is where the
// last frame ends after the trimming the container asks for.
bool FileDecoder::scanLength()
{
    MediaInput scanner;
    if (scanner.open(path_, MediaInput::Use::DemuxOnly) != MediaInput::OpenResult::Ok)
        return false;
    const std::int64_t last = scanner.scanToEnd();
    if (last == MediaInput::kNoTimestamp)
        return false;
    // seek() itself backs off by the preroll from this target.
    const std::int64_t from = std::max<std::int64_t>(0, input_->framesOf(last) - origin_);
    if (!seek(std::uint64_t(from)))
        return false;
    while (decodeMore()) {
    }
    if (!placed_)
        return false;
    length_ = std::max(from, expected_);
    return true;
}

bool FileDecoder::scanByDecoding()
{
    clock_.clear();
    length_ = -1;
    // Each frame with a pts decoded from the start records its pts and frame, for coarse seeks and
    // locate().
    recordClock_ = true;
    const bool ok = rewindToStart();
    position_ = 0;
    while (ok && decodeMore()) {
    }
    recordClock_ = false;
    if (!ok)
        return false;
    length_ = placed_ ? expected_ : 0;
    return true;
}

void FileDecoder::refreshInput()
{
    if (!input_->seeksNeedFreshDemuxer())
        return;
    auto fresh = std::make_unique<MediaInput>();
    // The fresh demuxer replaces the old one only if it opens with the same rate and channels;
    // otherwise the old one is kept.
    if (fresh->open(path_) == MediaInput::OpenResult::Ok && fresh->rate() == input_->rate() &&
        fresh->channels() == input_->channels())
        input_ = std::move(fresh);
}

void FileDecoder::forget()
{
    refreshInput();
    pendingUsed_ = 0;
    pendingCount_ = 0;
    placed_ = false;
    fromStart_ = false;
    drained_ = false;
    converter_.reset();
}

bool FileDecoder::rewindToStart()
{
    forget();
    // fromStart_ lets the first frame be placed at 0 without a timestamp. rewound_ stops
    // decodeMore() from rewinding again when that frame lies past position_.
    fromStart_ = true;
    rewound_ = true;
    return input_->seek(firstPacket_);
}

bool FileDecoder::seek(std::uint64_t frame)
{
    // A target equal to the exact length is accepted and reads as the end.
    if (exactLength_ && std::int64_t(frame) > length_)
        return false;
    forget();
    rewound_ = false;
    position_ = std::int64_t(frame);
    // Example: a target of 100000 with a preroll of 9600 makes demuxing start near 90400, and the
    // frames before 100000 are decoded and discarded.
    const std::int64_t from = position_ - preroll_;
    if (from <= 0)
        return rewindToStart();
    bool moved = false;
    if (coarse_) {
        // The last recorded frame at or before `from`.
        auto it = std::upper_bound(clock_.begin(), clock_.end(), from,
                                   [](std::int64_t f, const auto& e) { return f < e.second; });
        // upper_bound finds the first entry past `from`, so the one before it is the last recorded
        // frame at or before `from`, and the full preroll is kept.
        if (it != clock_.begin())
            moved = input_->seek(std::prev(it)->first);
    } else {
        moved = input_->seek(input_->timestampOf(from + origin_));
    }
    // A seek that fails or has no table entry falls back to decoding from the start.
    return moved || rewindToStart();
}

bool FileDecoder::locate(const AVFrame* frame, std::int64_t& at)
{
    const bool first = fromStart_;
    fromStart_ = false;
    if (!coarse_ && frame->pts != AV_NOPTS_VALUE) {
        at = input_->framesOf(frame->pts) - origin_;
        return true;
    }
    if (first) {
        at = 0;
        return true;
    }
    // Under a coarse clock only a pts recorded by the scan places the frame. lower_bound expects
    // clock_ to be ascending by pts.
    auto it = std::lower_bound(clock_.begin(), clock_.end(), frame->pts,
                               [](const auto& e, std::int64_t pts) { return e.first < pts; });
    if (frame->pts == AV_NOPTS_VALUE || it == clock_.end() || it->first != frame->pts)
        return false;
    at = it->second;
    return true;
}

bool FileDecoder::decodeMore()
{
    pendingUsed_ = 0;
    pendingCount_ = 0;
    std::int64_t start = expected_;
    std::int64_t count = 0;
    if (const AVFrame* frame = input_->nextFrame()) {
        if (!placed_) {
            // A landing point past the target means the preroll fell short, so decoding restarts
            // from the file's start. It returns true with nothing pending, so read() loops.
            if (!locate(frame, start) || (start > position_ && !rewound_))
                return rewindToStart();  // decode again from the start
            placed_ = true;
        } else if (!coarse_ && frame->pts != AV_NOPTS_VALUE && input_->frameTimesHold()) {
            // Follow the timestamps where the decoder's output strays from
            // them (frames lost or repeated where the stream's format changes).
            const std::int64_t at = input_->framesOf(frame->pts) - origin_;
            // Example at 48000 Hz with slack 240: expected 10000 and a timestamp at 10500 move
            // start to 10500, while a timestamp at 10100 leaves it at 10000.
            if (at > expected_ + resyncSlack_ || at < expected_ - resyncSlack_)
                start = at;
        }
        count = converter_.convert(frame, pending_);
        if (count < 0)
            return false;
        // The container may shorten the last packet (edit lists).
        const std::int64_t packet = coarse_ ? 0 : input_->packetFrames(frame);
        if (packet > 0 && packet < count)
            count = packet;
        if (recordClock_ && frame->pts != AV_NOPTS_VALUE)
            clock_.emplace_back(frame->pts, start);
    } else {
        // The converter is drained once, and only after a frame has been placed.
        if (drained_ || !placed_)
            return false;
        drained_ = true;
        count = converter_.drain(pending_);  // a resampler's last frames
        if (count <= 0)
            return false;
    }
    expected_ = start + count;
    // Data that starts past position_ is either padded with silence or the position jumps ahead.
    if (start > position_)
        start = fillGap(start, count);
    const std::int64_t end = exactLength_ ? std::min(expected_, length_) : expected_;
    // Frames wholly before position_ are preroll and stay unused. With position 100000 and 1152
    // frames, start 90000 leaves nothing pending, while start 99500 gives the window from 500 to
    // 1152.
    if (end > position_) {
        pendingUsed_ = position_ - start;
        pendingCount_ = end - start;
    }
    return true;
}

// The data resumes later than the position: silence fills the hole (up to a
// bound; past it the position jumps, for files with broken timestamps).
std::int64_t FileDecoder::fillGap(std::int64_t start, std::int64_t count)
{
    const std::int64_t gap = start - position_;
    if (gap > kMaxGapSeconds * std::int64_t(rate())) {
        position_ = start;
        return start;
    }
    const std::size_t frameBytes = converter_.bytesPerFrame();
    const std::size_t used = std::size_t(count) * frameBytes;
    const std::size_t hole = std::size_t(gap) * frameBytes;
    if (pending_.size() < used + hole)
        pending_.resize(used + hole);
    // Example: position 1000, start 1100, 500 frames of 8 bytes. The 4000 bytes move up by 800,
    // 800 zero bytes go in front, and the window starts at the position.
    std::memmove(pending_.data() + hole, pending_.data(), used);
    std::memset(pending_.data(), 0, hole);
    return position_;
}

std::uint32_t FileDecoder::read(void* out, std::uint32_t frames, bool& ended)
{
    const std::uint32_t frameBytes = converter_.bytesPerFrame();
    auto* dst = static_cast<unsigned char*>(out);
    std::uint32_t got = 0;
    ended = false;
    while (got < frames) {
        if (pendingUsed_ < pendingCount_) {
            const auto n = std::uint32_t(std::min<std::int64_t>(frames - got, pendingCount_ - pendingUsed_));
            std::memcpy(dst + std::size_t(got) * frameBytes,
                        pending_.data() + std::size_t(pendingUsed_) * frameBytes, std::size_t(n) * frameBytes);
            got += n;
            pendingUsed_ += n;
            position_ += n;
            continue;
        }
        // decodeMore() may return true with nothing pending (preroll or a rewind), so the loop
        // tries again. Only the exact end or a failed decode ends the read early, returning fewer
        // frames than asked.
        if ((exactLength_ && position_ >= length_) || !decodeMore()) {
            ended = true;
            break;
        }
    }
    return got;
}

}  // namespace snd::detail

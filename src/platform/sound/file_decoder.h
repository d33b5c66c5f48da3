#pragma once
// Decodes a file stream's audio into interleaved float or 16-bit frames with
// exact positions: frame 0 is the first sample the decoder delivers after
// the container's encoder delay, the length excludes the padding the
// container marks, and a seek lands on the asked frame.
//
// Positions come from the frames' timestamps where the stream clock counts
// samples. On clocks coarser than a sample (ASF/WMA: milliseconds) the
// pre-scan decodes the file once and keeps, per decoded frame, its timestamp
// and position; seeks find their frame in that table.

#include "platform/sound/sample_converter.h"
#include "platform/sound/sound.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct AVFrame;

namespace snd::detail {

class MediaInput;

class FileDecoder {
public:
    // nullptr on failure, with the reason in `error`.
    static std::unique_ptr<FileDecoder> open(const std::string& utf8Path, bool toFloat, bool prescan,
                                             Error& error);
    ~FileDecoder();
    FileDecoder(const FileDecoder&) = delete;
    FileDecoder& operator=(const FileDecoder&) = delete;

    int rate() const;
    int channels() const;
    std::int64_t fileSize() const;
    // Frames: exact after a pre-scan, else the container's estimate (-1 unknown).
    std::int64_t length() const { return length_; }

    // Fills up to `frames` frames (the stream's format); `ended` when the
    // data ends with them.
    std::uint32_t read(void* out, std::uint32_t frames, bool& ended);
    bool seek(std::uint64_t frame);

private:
    FileDecoder(std::unique_ptr<MediaInput> input, std::string path, bool toFloat);
    bool start(bool prescan);
    bool scanLength();           // through the last packets
    bool scanByDecoding();       // whole file, filling the clock table
    bool decodeMore();           // the next frame into pending_; false at the end
    std::int64_t fillGap(std::int64_t start, std::int64_t count);
    bool locate(const AVFrame* frame, std::int64_t& at);
    bool rewindToStart();
    void refreshInput();  // a fresh demuxer where seeks need one
    void forget();

    std::unique_ptr<MediaInput> input_;
    const std::string path_;
    SampleConverter converter_;
    const std::int64_t preroll_;
    const std::int64_t resyncSlack_;  // frames the decoder may stray from the timestamps

    bool coarse_ = false;
    bool exactLength_ = false;
    std::int64_t origin_ = 0;   // timestamp of frame 0, in frames
    std::int64_t firstPacket_ = 0;  // timestamp of the first packet (stream clock)
    std::int64_t length_ = -1;
    bool recordClock_ = false;
    std::vector<std::pair<std::int64_t, std::int64_t>> clock_;  // timestamp, position

    std::vector<unsigned char> pending_;  // the last decoded frame, converted
    std::int64_t pendingUsed_ = 0;
    std::int64_t pendingCount_ = 0;
    std::int64_t position_ = 0;  // next frame to deliver
    std::int64_t expected_ = 0;  // position of the next decoded frame, once placed
    bool placed_ = false;
    bool fromStart_ = false;  // the next frame is the file's first
    bool rewound_ = false;
    bool drained_ = false;
};

}  // namespace snd::detail

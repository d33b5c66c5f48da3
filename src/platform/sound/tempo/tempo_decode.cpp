#include "platform/sound/tempo/tempo_decode.h"

#include "dsp/base/dsp_instance.h"
#include "dsp/base/dsp_result.h"
#include "dsp/beat/block_preparation.h"
#include "dsp/beat/tempo_track_if.h"
#include "platform/sound/thread_state.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace snd {

namespace {

// The tracker's tempo window, as the track analysis sets it.
constexpr float kTempoWindowSeconds = 30.0f;
// Below this the few beats read give a guess more often than the tempo.
constexpr double kShortestStretchSeconds = 8.0;
constexpr int kBlockFrames = dspbeat::kAnalysisBlockFrames;
constexpr float kFailed = -1.0f;

struct Measured {
    float bpm = kFailed;
    Error error = Error::None;
};

Measured failed(Error error) { return {kFailed, error}; }

// Puts the channel at `startSeconds` unless it stands there already; false
// with the layer's error when it cannot be put there.
bool seekTo(Handle channel, double startSeconds, Error& error)
{
    const std::int64_t start = channelSeconds2Bytes(channel, startSeconds);
    if (start >= 0 && (channelGetPosition(channel) == start || channelSetPosition(channel, std::uint64_t(start))))
        return true;
    error = lastError();
    return false;
}

// Feeds `frames` frames of the channel (fewer at its end) to the tracker in
// prepared blocks; the frames fed, -1 with `error` when a read fails.
std::int64_t feed(Handle channel, const ChannelInfo& info, std::int64_t frames, CTempoTrack_If& tracker, Error& error)
{
    const auto width = std::size_t(info.channels);
    std::vector<float> interleaved(kBlockFrames * width);
    std::vector<std::vector<float>> planes(width, std::vector<float>(kBlockFrames));
    std::vector<float*> pointers;
    for (auto& plane : planes)
        pointers.push_back(plane.data());
    const std::int64_t frameBytes = std::int64_t(sizeof(float) * width);
    std::int64_t done = 0;
    while (done < frames) {
        const std::int64_t want = std::min<std::int64_t>(kBlockFrames, frames - done);
        const std::int64_t got =
            channelGetData(channel, interleaved.data(), std::uint32_t(want * frameBytes), kDataFloat);
        if (got == kReadFailed) {
            error = lastError();
            return -1;
        }
        if (got <= 0)
            break;  // the end, or nothing more for now
        const int block = int(got / frameBytes);
        dspbeat::prepareAnalysisBlock(interleaved.data(), block, info.channels, pointers.data());
        if (tracker.PreAnalysis(pointers.data(), block) != kDspOk) {
            error = Error::NoMemory;
            return -1;
        }
        done += block;
    }
    return done;
}

Measured measure(Handle channel, double startSeconds, double endSeconds, std::uint32_t flags)
{
    ChannelInfo info;
    if (!channelGetInfo(channel, info))
        return failed(lastError());
    if ((flags & ~std::uint32_t(kTempoFreeSource)) != 0 || !std::isfinite(startSeconds) || startSeconds < 0.0 ||
        std::isnan(endSeconds) || endSeconds < startSeconds)
        return failed(Error::BadArgument);
    if ((info.flags & kDecode) == 0)
        return failed(Error::NotAvailable);
    DspInstance<CTempoTrack_If> tracker;
    if (dspCreateInstance(tracker, info.rate, info.channels, CTempoTrack_If::kTempoTrack3, kTempoWindowSeconds) !=
            kDspOk ||
        !tracker)
        return failed(Error::BadFormat);
    tracker->SetBeatMusicOpt(true);
    Error error = Error::None;
    if (!seekTo(channel, startSeconds, error))
        return failed(error);
    const double seconds = std::min(endSeconds - startSeconds, 1e7);
    const std::int64_t fed = feed(channel, info, std::int64_t(std::floor(seconds * info.rate)), *tracker, error);
    if (fed < 0)
        return failed(error);
    // A short stretch, or too few onsets for a tempo: none, which is no failure.
    if (double(fed) < kShortestStretchSeconds * info.rate || tracker->FinishPreAnalysis(true) != kDspOk ||
        tracker->Process(0.0f, 0, false, false) != kDspOk)
        return {0.0f, Error::None};
    const float bpm = tracker->GetOverallTempo(CTempoTrack_If::kTempoModeStraight);
    return {std::isfinite(bpm) && bpm > 0.0f ? bpm : 0.0f, Error::None};
}

}  // namespace

float decodeTempo(Handle channel, double startSeconds, double endSeconds, std::uint32_t flags)
{
    const Measured result = measure(channel, startSeconds, endSeconds, flags);
    if ((flags & kTempoFreeSource) != 0)
        streamFree(channel);
    if (result.error != Error::None)
        return detail::failWith(result.error, result.bpm);
    detail::succeed();
    return result.bpm;
}

}  // namespace snd

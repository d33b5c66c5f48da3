/*
 * Tempo tracker that feeds pre-analysis input to the onset tracker and keeps the channel sum in a
 * loop buffer of loopFrames frames, started at the first onset. FinishPreAnalysis turns that loop
 * into a start tempo with CDaLoopa, checks it against a histogram of a tracking pass and sets the
 * beat tracker's energy ratio; Process then runs the tracking passes. Reset restores the empty
 * state, including the loop buffer that finishing releases. The beatBuffer and onsetBuffer
 * pointers are re-read after each call that rebuilds a mark list.
 */
#include "dsp/beat/tempo_track.h"

#include "dsp/base/dsp_result.h"
#include "dsp/beat/loop_tempo.h"
#include "dsp/beat/tempo_summary.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace {
// Initial capacity of the beat mark list.
constexpr int kTrack0ListCapacity = 8192;
}

int CTempoTrack::CreateInstance(CTempoTrack*& out, int sampleRate, int channels, COnsetTracking* onsetTracker)
{
    out = nullptr;
    // The rate bound keeps kLoopSeconds x rate, the loop buffer length, inside int; a bad rate is
    // also reported as kDspErrMemory.
    if (sampleRate <= 0 || sampleRate > std::numeric_limits<int>::max() / kLoopSeconds) {
        return kDspErrMemory;
    }
    auto* p = new (std::nothrow) CTempoTrack(sampleRate, channels);
    if (!p) {
        return kDspErrMemory;
    }
    // Each step runs only when the ones before it succeeded; trackerBeats is set even when the
    // list is missing.
    bool built = CBeatMarksIf::CreateInstance(p->beatMarks) == kDspOk &&
                 p->beatMarks->GenerateInitialBuffers(kTrack0ListCapacity) == kDspOk;
    p->trackerBeats = p->beatMarks;
    built = built && p->attachOnsetTracker(onsetTracker) && p->allocateLoopBuffer();
    // On any failure the half-built tracker is destroyed, its destructor releasing what was made
    // so far, and out stays null.
    if (!built) {
        DestroyInstance(p);
        return kDspErrMemory;
    }
    out = p;
    return kDspOk;
}

int CTempoTrack::DestroyInstance(CTempoTrack*& p)
{
    // Null is rejected; on success the caller's pointer is cleared.
    if (!p) {
        return kDspErrInvalidArgument;
    }
    delete p;
    p = nullptr;
    return kDspOk;
}

CTempoTrack::CTempoTrack(int rate, int channelCount)
    : CTempoTrackBase(rate, channelCount),
      loopFrames(kLoopSeconds * rate)
{
}

CTempoTrack::~CTempoTrack()
{
    CBeatTrackIf::DestroyInstance(beatTracker);
    if (beatMarks) {
        CBeatMarksIf::DestroyInstance(beatMarks);
    }
}

bool CTempoTrack::allocateLoopBuffer()
{
    // Zero-filled; a buffer that already exists is kept as it is.
    if (!loopBuffer) {
        loopBuffer.reset(new (std::nothrow) float[static_cast<size_t>(loopFrames)]());
    }
    return loopBuffer != nullptr;
}

int CTempoTrack::Reset()
{
    // beatBuffer is re-read after the list reset, and the loop state returns to empty and
    // unaligned.
    resetShared(0);
    beatMarks->Reset();
    beatBuffer = entriesOf(beatMarks);
    loopFill = 0;
    loopDropped = 0;
    aligned = 0;
    // The buffer released by finishing is needed again for new input.
    return allocateLoopBuffer() ? kDspOk : kDspErrMemory;
}

void CTempoTrack::appendSum(float** channelData, int from, int frames)
{
    // Stores the sum, not the mean, of the channels at the buffer's end; the caller keeps loopFill
    // + frames within loopFrames.
    float* to = loopBuffer.get() + loopFill;
    std::fill(to, to + frames, 0.0f);
    for (int c = 0; c < channels; ++c) {
        const float* src = channelData[c] + from;
        for (int i = 0; i < frames; ++i) {
            to[i] += src[i];
        }
    }
    loopFill += frames;
}

void CTempoTrack::dropFront(int frames)
{
    // A negative request drops nothing and a large one empties the buffer; loopDropped
    // accumulates, so buffer index i holds input frame loopDropped + i.
    const int drop = std::clamp(frames, 0, loopFill);
    std::memmove(loopBuffer.get(), loopBuffer.get() + drop, static_cast<size_t>(loopFill - drop) * sizeof(float));
    loopFill -= drop;
    loopDropped += drop;
}

void CTempoTrack::alignToFirstOnset()
{
    // Without onsets alignment is undone, so a later first onset aligns the buffer again.
    if (onsetCount() == 0) {
        aligned = 0;
        return;
    }
    if (!aligned) {
        // Drops everything before the first onset's frame; an onset already dropped gives a
        // negative count, clamped to no drop, and one past the buffer's end empties it.
        dropFront(onsetMarks->GetMark(0) - loopDropped);
        aligned = 1;
    }
}

void CTempoTrack::bufferPiece(float** channelData, int from, int frames)
{
    if (!loopBuffer) {
        return;
    }
    // Below capacity the piece is appended; otherwise just enough old frames are dropped to end
    // exactly full: with 100 frames, 90 filled and a piece of 30, 20 are dropped.
    if (loopFill + frames < loopFrames) {
        appendSum(channelData, from, frames);
    } else if (!(aligned && loopFill == loopFrames)) {
        const int room = std::max(0, loopFrames - loopFill);
        dropFront(frames - room);
        appendSum(channelData, from, frames);
    }
}

int CTempoTrack::PreAnalysis(float** channelData, int frames)
{
    if (!channelsUsable(channelData, frames)) {
        return kDspErrInvalidArgument;
    }
    // A block that admitBlock refuses is accepted without any work.
    if (!admitBlock(frames)) {
        return kDspOk;
    }
    // Pieces shorter than the loop buffer: dropping makes room for each.
    const int longest = std::max(1, loopFrames - 1);
    // Pieces of at most loopFrames - 1 frames keep the drop within the fill; each piece is
    // buffered, handed to the onset tracker, then aligned, so an onset found in it can move the
    // start at once.
    for (int from = 0; from < frames; from += longest) {
        const int n = std::min(longest, frames - from);
        bufferPiece(channelData, from, n);
        feedOnsets(channelData, from, n);
        if (loopBuffer) {
            alignToFirstOnset();
        }
    }
    return kDspOk;
}

float CTempoTrack::loopTempo()
{
    CDaLoopa* loopa = nullptr;
    // Returns 0 when the analyser cannot be created; otherwise it is built for the loopFill frames
    // held and destroyed after one pass.
    if (CDaLoopa::CreateInstance(loopa, 3, 2048, 256, loopFill, sampleRate) != kDspOk) {
        return 0.0f;
    }
    loopa->Process(loopBuffer.get());
    const float bpm = loopa->GetBPM();
    CDaLoopa::DestroyInstance(loopa);
    return bpm;
}

int CTempoTrack::FinishPreAnalysis(bool useLoopTempo)
{
    initialBpm = 0.0f;
    // Only a buffer of at least kMinLoopFrames gives a loop tempo, and a tempo up to 55 is doubled
    // once; the buffer is released after use and when the loop tempo is not wanted, but a
    // too-short buffer is kept when it is wanted.
    if (useLoopTempo && loopBuffer && loopFill >= kMinLoopFrames) {
        float g = loopTempo();
        if (g <= 55.0f) {
            g *= 2.0f;
        }
        initialBpm = g;
        loopBuffer.reset();
    } else if (!useLoopTempo) {
        loopBuffer.reset();
    }
    // beatBuffer is re-read even when warming up fails.
    const int warmed = finishOnsetsAndWarmUp(beatMarks);
    beatBuffer = entriesOf(beatMarks);
    if (warmed != kDspOk) {
        return warmed;
    }
    // Both tempos get one halving above 150 before they are compared: 160 becomes 80.
    if (initialBpm > 150.0f) {
        initialBpm *= 0.5f;
    }
    int bins = 0;
    // Runs a full tracking pass through Process to fill the histogram.
    float h = static_cast<float>(CalculateBeatHistogram(bins));
    if (h > 150.0f) {
        h *= 0.5f;
    }
    if (initialBpm > 0.0f) {
        initialBpm = ChooseStartTempo(initialBpm, h);
    }
    beatTracker->SetUseEnergyRatio(0.05f);
    return kDspOk;
}

float CTempoTrack::ChooseStartTempo(float loop, float histogram)
{
    if (!(loop > 0.0f)) {
        return loop;
    }
    // A histogram without a tempo (0) keeps the loop tempo: replaced by 0, a found tempo would be lost.
    if (histogram > 0.0f && 1.0f - std::fabs(loop - histogram) / loop < 0.94f) {
        loop = histogram;
    }
    // A tempo up to 55 is doubled once, so 50 becomes 100.
    if (loop <= 55.0f) {
        loop *= 2.0f;
    }
    return loop;
}

int CTempoTrack::CalculateBeatHistogram(int& bins)
{
    bins = 0;
    // Bins are periods of rate x 0.6 / BPM frames: at 44100 Hz lo is 110 (240 BPM) and hi is 529
    // (50 BPM), 420 bins.
    const int lo = static_cast<int>(std::floor(sampleRate * 0.6 / 240.0));
    const int hi = static_cast<int>(std::floor(sampleRate * 0.6 / 50.0));
    std::vector<int> histogram(static_cast<size_t>(hi - lo + 1), 0);
    // Tracking failure gives 0 with bins still 0.
    if (Process(1.1f, 0, false, true) != kDspOk) {
        return 0;
    }
    const int n = beatMarks->GetNumOfMarks();
    const stBeatInfoEntry* marks = entriesOf(beatMarks);
    for (int i = 0; i < n; ++i) {
        const float tempo = marks[i].tempo;
        if (tempo > 50.0f && tempo < 240.0f) {
            // The tempo is cut to 0.1 BPM before mapping: 120 at 44100 Hz gives floor(26460 / 120)
            // = 220, bin 110.
            const double period = std::floor(tempo * 10.0) * 0.1;
            const int bin = static_cast<int>(std::floor(sampleRate * 0.6 / period)) - lo;
            if (bin >= 0 && bin < static_cast<int>(histogram.size())) {
                ++histogram[static_cast<size_t>(bin)];
            }
        }
    }
    bins = static_cast<int>(std::count_if(histogram.begin(), histogram.end(), [](int c) { return c > 0; }));
    // An empty histogram has no fullest bin: 0 says no tempo, where its first bin would claim 240 BPM.
    if (bins == 0) {
        return 0;
    }
    // Lower bins are higher tempos, so among equal counts the fastest tempo wins.
    const int b = static_cast<int>(std::max_element(histogram.begin(), histogram.end()) - histogram.begin());
    // Maps the bin back to whole BPM, truncated: bin 110 at 44100 Hz gives floor(2646000 / 22000)
    // = 120.
    return static_cast<int>(std::floor(sampleRate * 60.0 / ((b + lo) * 100.0)));
}

int CTempoTrack::IsBPMEstimateReady()
{
    // Ready only once the loop buffer holds exactly loopFrames frames.
    return loopFill == loopFrames ? 1 : 0;
}

float CTempoTrack::CalculateInitialBPMEstimate()
{
    // Unlike FinishPreAnalysis, this neither doubles slow tempos nor releases the buffer.
    if (!loopBuffer || loopFill < kMinLoopFrames) {
        return 0.0f;
    }
    initialBpm = loopTempo();
    return initialBpm;
}

int CTempoTrack::GetPreAnalysisResult(stBeatInfoEntry*& onsets, int* numOnsets, stBeatGrid*& grids, int* numGrids,
                                      float* power, int* downbeatPosition, int* barLength)
{
    const int result = exportPreAnalysis(onsets, numOnsets, grids, numGrids, power);
    if (result != kDspOk) {
        return result;
    }
    // Downbeat and bar length are always reported as 0.
    if (downbeatPosition) {
        *downbeatPosition = 0;
    }
    if (barLength) {
        *barLength = 0;
    }
    return kDspOk;
}

int CTempoTrack::SetPreAnalysisResult(stBeatInfoEntry* onsets, int numOnsets, stBeatGrid* grids, int, float power,
                                      int, int)
{
    // The unnamed arguments are ignored, and beatBuffer is re-read whatever the import returns.
    const int result = importPreAnalysis(onsets, numOnsets, grids, power, 0);
    beatBuffer = entriesOf(beatMarks);
    return result;
}

int CTempoTrack::SetInitialBPMEstimate(float bpm)
{
    // Infinite and NaN tempos are rejected before setStartTempo.
    if (!std::isfinite(bpm)) {
        return kDspErrInvalidArgument;
    }
    return setStartTempo(bpm, 0);
}

int CTempoTrack::Process(float speed, int startPosition, bool reanchor, bool adaptTempo)
{
    // Tracking needs finished pre-analysis and at least 7 onsets.
    if (!preAnalysisDone || onsetCount() < 7) {
        return kDspErrNotApplicable;
    }
    const int tracked = trackPasses(speed, startPosition, reanchor, adaptTempo, 0, beatMarks, nullptr);
    // Both cached pointers are re-read after the pass.
    onsetBuffer = onsetTracker->GetMarkBuffer();
    beatBuffer = entriesOf(beatMarks);
    return tracked;
}

int CTempoTrack::GetNumBeatMarks(eTempoModes_t)
{
    // 0 until pre-analysis has finished.
    return preAnalysisDone ? beatMarks->GetNumOfMarks() : 0;
}

float CTempoTrack::GetOverallTempo(eTempoModes_t)
{
    // Histogram bins of 5 BPM.
    return dspbeat::OverallTempo(entriesOf(beatMarks), beatMarks->GetNumOfMarks(), 5.0f);
}

int CTempoTrack::GetTimeSignatureIdx(eTempoModes_t)
{
    // The same index for every mode.
    return 8;
}

int CTempoTrack::GetFirstDownBeatEstimate(int beatsPerBar, eTempoModes_t)
{
    // -1 before pre-analysis or without a beat tracker.
    if (!preAnalysisDone || !beatTracker) {
        return -1;
    }
    return beatTracker->GetOnsetOffset(beatsPerBar);
}

int CTempoTrack::GetBeatMark(stBeatInfo* out, int index, eTempoModes_t)
{
    return copyMark(beatMarks, out, index);
}

int CTempoTrack::SetBeatMusicOpt(bool)
{
    // The option is accepted and ignored.
    return kDspOk;
}

/*
 * Beat tracker with downbeat analysis. Each input block is cut into pieces that feed the shared
 * onset tracker and a mono sum buffer. When the buffer would pass one and a half windows, its
 * first window is run through CDownbeat and the buffer slides on by 99 % of a window. The window
 * result with the highest meter score times bar score is kept in bestDownbeat, and
 * FinishPreAnalysis takes the start tempo from that bar. Process tracks list 0 backwards and
 * forwards from the downbeat and builds the straight grid into list 1. The straight tempo mode
 * reads list 1 and every other mode reads list 0.
 */
#include "dsp/beat/tempo_track3.h"

#include "dsp/base/dsp_result.h"
#include "dsp/beat/tempo_summary.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace {
constexpr int kTrack3ListCapacity = 8192;
constexpr int kTrack3AnalysePiece = 1024;
} // namespace

int CTempoTrack3::CreateInstance(CTempoTrack3*& out, int sampleRate, int channels, float windowSeconds,
                                 COnsetTracking* onsetTracker)
{
    out = nullptr;
    // Bad arguments report the same memory error as a failed allocation.
    if (!std::isfinite(windowSeconds) || !(windowSeconds > 0.0f) || sampleRate <= 0) {
        return kDspErrMemory;
    }
    // Example: 44100 Hz and 30 s give a window of 1323000 frames and a buffer of 2646001 frames,
    // so every window plus a piece below half a window fits.
    const double window = std::floor(static_cast<double>(sampleRate) * windowSeconds);
    const double buffer = std::floor(2.0 * sampleRate * static_cast<double>(windowSeconds) + 1.5);
    if (window < 1.0 || buffer > static_cast<double>(std::numeric_limits<int>::max())) {
        return kDspErrMemory;
    }
    auto* p = new (std::nothrow)
        CTempoTrack3(sampleRate, channels, windowSeconds, static_cast<int>(window), static_cast<int>(buffer));
    if (!p) {
        return kDspErrMemory;
    }
    // On failure, DestroyInstance runs the destructor, which frees whatever build created up to
    // that point.
    if (!p->build(onsetTracker)) {
        DestroyInstance(p);
        return kDspErrMemory;
    }
    out = p;
    return kDspOk;
}

int CTempoTrack3::DestroyInstance(CTempoTrack3*& p)
{
    if (!p) {
        return kDspErrInvalidArgument;
    }
    delete p;
    p = nullptr;
    return kDspOk;
}

CTempoTrack3::CTempoTrack3(int rate, int channelCount, float seconds, int window, int bufferFrames)
    : CTempoTrackBase(rate, channelCount),
      preBufferSize(bufferFrames),
      windowSeconds(seconds),
      windowOverlap(0.01f * seconds),
      windowFrames(window)
{
    // Reset replaces this whole result with a value-initialised one.
    bestDownbeat.beatsPerBar = 8;
}

bool CTempoTrack3::build(COnsetTracking* external)
{
    for (CBeatMarksIf*& list : beatMarks) {
        if (CBeatMarksIf::CreateInstance(list) != kDspOk || list->GenerateInitialBuffers(kTrack3ListCapacity) != kDspOk) {
            return false;
        }
    }
    // The tracker writes its dynamic beats into list 0, and list 1 receives the straight grid.
    trackerBeats = beatMarks[0];
    if (!attachOnsetTracker(external)) {
        return false;
    }
    // Not cleared: a window reads only frames bufferPiece wrote. The buffer
    // holds two windows (10 MiB for 30 s at 44.1 kHz); left as it comes from
    // the system, only the pages a track fills become resident.
    preBuffer = new (std::nothrow) float[static_cast<size_t>(preBufferSize)];
    // The downbeat analyser is mono because bufferPiece stores a sum of all channels.
    return preBuffer && CDownbeat::CreateInstance(downbeat, sampleRate, 1, 0) == kDspOk;
}

CTempoTrack3::~CTempoTrack3()
{
    CBeatTrackIf::DestroyInstance(beatTracker);
    for (CBeatMarksIf*& list : beatMarks) {
        if (list) {
            CBeatMarksIf::DestroyInstance(list);
        }
    }
    if (downbeat) {
        CDownbeat::DestroyInstance(downbeat);
    }
    delete[] preBuffer;
}

void CTempoTrack3::refreshBeatBuffers()
{
    // Called after each step that changes the onsets or the lists, so the cached entry pointers
    // come from the lists' current buffers.
    onsetBuffer = onsetTracker->GetMarkBuffer();
    beatBuffer[0] = entriesOf(beatMarks[0]);
    beatBuffer[1] = entriesOf(beatMarks[1]);
}

int CTempoTrack3::Reset()
{
    timeSignature = -1;
    // The beat tracker is restarted at position 1, matching SetPreAnalysisResult and
    // SetInitialBPMEstimate.
    resetShared(1);
    downbeat->Reset();
    beatMarks[0]->Reset();
    beatMarks[1]->Reset();
    preFill = 0;
    preOffset = 0;
    straightBpm = 0.0f;
    analysedWindows = 0;
    bestDownbeat = CDownbeat::stDownbeatResult{};
    refreshBeatBuffers();
    return kDspOk;
}

void CTempoTrack3::addChannelSum(float** channelData, int from, int frames, float* to)
{
    // This adds to `to` rather than overwriting it, so the caller must zero the target first; the
    // result is an unscaled sum of the channels.
    for (int c = 0; c < channels; ++c) {
        const float* src = channelData[c] + from;
        for (int i = 0; i < frames; ++i) {
            to[i] += src[i];
        }
    }
}

int CTempoTrack3::PreAnalysis(float** channelData, int frames)
{
    if (!channelsUsable(channelData, frames)) {
        return kDspErrInvalidArgument;
    }
    if (!admitBlock(frames)) {
        // A block that would reach the position limit is dropped, yet the call still reports
        // success.
        return kDspOk;
    }
    // A block is taken in pieces shorter than half a window, so that one
    // window analysis always makes room for the piece.
    const int longest = std::max(1, (windowFrames - 1) / 2);
    for (int from = 0; from < frames; from += longest) {
        const int n = std::min(longest, frames - from);
        feedOnsets(channelData, from, n);
        bufferPiece(channelData, from, n);
    }
    return kDspOk;
}

void CTempoTrack3::bufferPiece(float** channelData, int from, int frames)
{
    // Since a piece is under W/2, preFill is above W whenever this test is true, so a whole window
    // is buffered; afterwards preFill + frames stays below 2W, which is within the buffer.
    if (static_cast<double>(preFill) + frames > 1.5 * windowFrames) {
        analyseWindow(windowFrames);
        const double step = static_cast<double>(windowSeconds) - static_cast<double>(windowOverlap);
        // Example: a 30 s window at 44100 Hz drops 1309770 frames, so the next window overlaps the
        // previous one by 13230 frames.
        int drop = static_cast<int>(std::floor(sampleRate * step));
        // The drop is raised to whatever makes the piece fit, and it is capped at the buffered
        // frame count.
        drop = std::clamp(std::max(drop, preFill + frames - preBufferSize), 0, preFill);
        std::memmove(preBuffer, preBuffer + drop, static_cast<size_t>(preFill - drop) * sizeof(float));
        preFill -= drop;
        // preOffset is the track position of preBuffer[0], which the downbeat analysis needs as
        // its window start.
        preOffset += drop;
    }
    std::fill(preBuffer + preFill, preBuffer + preFill + frames, 0.0f);
    addChannelSum(channelData, from, frames, preBuffer + preFill);
    preFill += frames;
}

void CTempoTrack3::analyseWindow(int length)
{
    // The onsets seen up to now are re-read before each window, because the onset tracker has gone
    // on growing since the last one.
    onsetBuffer = onsetTracker->GetMarkBuffer();
    if (downbeat->SetOnsetMarks(onsetBuffer, onsetCount()) != kDspOk ||
        downbeat->SetAnalysisBounds(preOffset, length) != kDspOk) {
        return;
    }
    // The window is fed in 1024-frame pieces and stops early once the analyser reports it has seen
    // enough.
    for (int at = 0; at < length && !downbeat->IsWindowComplete(); at += kTrack3AnalysePiece) {
        float* mono = preBuffer + at;
        downbeat->Analyse(&mono, std::min(kTrack3AnalysePiece, length - at));
    }
    // The counter also rises when Process or GetResults fails.
    ++analysedWindows;
    CDownbeat::stDownbeatResult r;
    if (downbeat->Process() == kDspOk && downbeat->GetResults(&r) == kDspOk) {
        offerWindowResult(r);
    }
}

void CTempoTrack3::offerWindowResult(CDownbeat::stDownbeatResult r)
{
    // With the beat-music option, bars whose beat count is a multiple of 4 get a higher score;
    // this applies only to windows analysed after SetBeatMusicOpt.
    if (beatMusicOpt && r.beatsPerBar % 4 == 0) {
        r.barScore *= 1.5f;
    }
    // A result must beat the stored one strictly, so on a tie the earlier window is kept.
    if (r.meterScore * r.barScore > bestDownbeat.meterScore * bestDownbeat.barScore) {
        bestDownbeat = r;
        if (r.barLength > 0) {
            // Example: a 4-beat bar of 88200 frames at 44100 Hz gives 4 × 60 × 44100 / 88200 = 120
            // BPM.
            initialBpm = static_cast<float>(r.beatsPerBar * 60.0 * sampleRate / r.barLength);
        }
    }
}

int CTempoTrack3::FinishPreAnalysis(bool useDownbeatTempo)
{
    // The last window is analysed when more than a window is still buffered, capped at W frames
    // from the start. It is also analysed when nothing has been dropped yet, as with a short
    // track, and then covers every buffered frame.
    if (preFill > windowFrames || preOffset == 0) {
        preFill = std::min(preFill, windowFrames);
        analyseWindow(preFill);
    }
    if (onsetCount() < 4) {
        return kDspErrTooFewOnsets;
    }
    // Any tempo set while windows were analysed is discarded here; without useDownbeatTempo the
    // tracker starts from 0 BPM.
    initialBpm = 0.0f;
    if (useDownbeatTempo && bestDownbeat.barLength > 0) {
        initialBpm = BarTempo(bestDownbeat.beatsPerBar, bestDownbeat.barLength, sampleRate);
    }
    const int warmed = finishOnsetsAndWarmUp(beatMarks[0]);
    // The pointers are refreshed even when warm-up fails, because the onsets have been finished in
    // either case.
    refreshBeatBuffers();
    if (warmed != kDspOk) {
        return warmed;
    }
    if (initialBpm > 180.0f) {
        initialBpm *= 0.5f;
    }
    // The warm-up ran with energy ratio 0; later tracking passes use 0.05.
    beatTracker->SetUseEnergyRatio(0.05f);
    return kDspOk;
}

float CTempoTrack3::BarTempo(int beatsPerBar, int barLength, int rate)
{
    if (barLength <= 0) {
        return 0.0f;
    }
    // Example: 4 beats in a 44100-frame bar at 44100 Hz give 240, halved to 120; 3 beats in 176400
    // frames give 45, doubled to 90.
    float bpm = static_cast<float>(beatsPerBar * (rate * 60.0 / barLength));
    // A bar without beats has no tempo (folding 0 would never end).
    if (!(bpm > 0.0f) || !std::isfinite(bpm)) {
        return 0.0f;
    }
    while (bpm > 165.0f) {
        bpm *= 0.5f;
    }
    while (bpm < 65.0f) {
        bpm *= 2.0f;
    }
    return bpm;
}

int CTempoTrack3::IsBPMEstimateReady()
{
    return bestDownbeat.barLength > 0 ? 1 : 0;
}

float CTempoTrack3::CalculateInitialBPMEstimate()
{
    if (!(initialBpm > 0.0f) || !std::isfinite(initialBpm)) {
        initialBpm = 0.0f;
        return initialBpm;
    }
    // The result is folded into 65 to 180 BPM and stored back, so 200 becomes 100 and 50 becomes
    // 100.
    while (initialBpm > 180.0f) {
        initialBpm *= 0.5f;
    }
    while (initialBpm < 65.0f) {
        initialBpm *= 2.0f;
    }
    return initialBpm;
}

int CTempoTrack3::GetPreAnalysisResult(stBeatInfoEntry*& onsets, int* numOnsets, stBeatGrid*& grids,
                                       int* numGrids, float* power, int* downbeatPosition, int* barLength)
{
    const int result = exportPreAnalysis(onsets, numOnsets, grids, numGrids, power);
    if (result != kDspOk) {
        return result;
    }
    if (downbeatPosition) {
        *downbeatPosition = bestDownbeat.downbeatPosition;
    }
    if (barLength) {
        *barLength = bestDownbeat.barLength;
    }
    return kDspOk;
}

int CTempoTrack3::SetPreAnalysisResult(stBeatInfoEntry* onsets, int numOnsets, stBeatGrid* grids, int,
                                       float power, int downbeatPosition, int barLength)
{
    // The numGrids argument is not used here.
    const int result = importPreAnalysis(onsets, numOnsets, grids, power, 1);
    refreshBeatBuffers();
    if (result != kDspOk) {
        return result;
    }
    // Only the downbeat position and the bar length are restored; the meter and the scores of
    // bestDownbeat stay as they were.
    bestDownbeat.downbeatPosition = downbeatPosition;
    bestDownbeat.barLength = barLength;
    return kDspOk;
}

int CTempoTrack3::SetInitialBPMEstimate(float bpm)
{
    if (!std::isfinite(bpm)) {
        return kDspErrInvalidArgument;
    }
    return setStartTempo(bpm, 1);
}

int CTempoTrack3::Process(float speed, int startPosition, bool reanchor, bool adaptTempo)
{
    // Tracking needs a finished or imported pre-analysis and at least 7 onsets.
    if (!preAnalysisDone || onsetCount() < 7) {
        return kDspErrNotApplicable;
    }
    // A start of 0 means start at the best downbeat, and then the tracker is re-anchored there for
    // the forward pass.
    if (startPosition == 0) {
        startPosition = bestDownbeat.downbeatPosition;
        if (startPosition != 0) {
            reanchor = true;
        }
    }
    const int tracked = trackPasses(speed, startPosition, reanchor, adaptTempo, 1, beatMarks[0], beatMarks[1]);
    refreshBeatBuffers();
    if (tracked != kDspOk) {
        return tracked;
    }
    ComputeStaticBeatMarks();
    return kDspOk;
}

void CTempoTrack3::ComputeStaticBeatMarks()
{
    dspbeat::CStraightGrid grid(sampleRate);
    beatBuffer[0] = entriesOf(beatMarks[0]);
    // The straight grid is fitted to the dynamic marks and anchored at the downbeat; it writes
    // list 1 and returns the grid tempo, which stays 0 until Process runs.
    straightBpm = grid.Compute(beatBuffer[0], beatMarks[0]->GetNumOfMarks(), bestDownbeat.downbeatPosition,
                               *beatMarks[1]);
    beatBuffer[1] = entriesOf(beatMarks[1]);
}

int CTempoTrack3::GetNumBeatMarks(eTempoModes_t mode)
{
    return preAnalysisDone ? listOf(mode)->GetNumOfMarks() : 0;
}

float CTempoTrack3::GetOverallTempo(eTempoModes_t mode)
{
    if (mode == kTempoModeStraight) {
        return straightBpm;
    }
    return dspbeat::OverallTempo(entriesOf(beatMarks[0]), beatMarks[0]->GetNumOfMarks(), 10.0f);
}

int CTempoTrack3::FindClosestBeatMark(stBeatInfoEntry* marks, int count, int position)
{
    return dspbeat::FindClosestBeatMark(marks, count, position);
}

int CTempoTrack3::downbeatMark(eTempoModes_t mode, int* marksPerBar)
{
    CBeatMarksIf* list = listOf(mode);
    stBeatInfoEntry* marks = entriesOf(list);
    const int n = list->GetNumOfMarks();
    const int i0 = FindClosestBeatMark(marks, n, bestDownbeat.downbeatPosition);
    *marksPerBar = 0;
    if (n > 0) {
        // The sum is taken in 64 bits, so a position near the int32 limit plus the bar length does
        // not overflow.
        const int64_t barEnd = static_cast<int64_t>(marks[i0].position) + bestDownbeat.barLength;
        *marksPerBar = dspbeat::FindClosestBeatMark(marks + i0, n - i0, barEnd);
    }
    return i0;
}

int CTempoTrack3::GetTimeSignatureIdx(eTempoModes_t mode)
{
    if (!preAnalysisDone) {
        return -1;
    }
    downbeatMark(mode, &timeSignature);
    return dspbeat::FoldBeatsPerBar(timeSignature);
}

int CTempoTrack3::GetFirstDownBeatEstimate(int beatsPerBar, eTempoModes_t mode)
{
    if (!preAnalysisDone) {
        return -1;
    }
    if (beatsPerBar <= 0) {
        beatsPerBar = GetTimeSignatureIdx(mode);
    }
    if (beatsPerBar <= 0) {
        return 0;
    }
    int marksPerBar = 0;
    // Example: if the downbeat is mark 9 in a 4-beat bar, this returns 1, so marks 1, 5 and 9 fall
    // on downbeats.
    return downbeatMark(mode, &marksPerBar) % beatsPerBar;
}

int CTempoTrack3::GetBeatMark(stBeatInfo* out, int index, eTempoModes_t mode)
{
    return copyMark(listOf(mode), out, index);
}

int CTempoTrack3::SetBeatMusicOpt(bool enabled)
{
    beatMusicOpt = enabled ? 1 : 0;
    return kDspOk;
}

/*
 * Shared machinery of both beat-tracker versions. It holds the onset tracker, whether external or
 * owned, the beat-grid tracker, and the grid state saved after warm-up that every later tracker
 * reset starts from. Subclasses feed blocks through admitBlock and feedOnsets, and finish with
 * finishOnsetsAndWarmUp, or with importPreAnalysis when a saved result is loaded. They then run
 * trackPasses. preAnalysisDone gates the export and the tracking, and resetShared clears it.
 */
#include "dsp/beat/tempo_track_base.h"

#include "dsp/base/dsp_result.h"
#include "dsp/base/dsp_veclib.h"
#include "dsp/beat/channel_mix.h"
#include "dsp/beat/onset_tracking_intern.h"

#include <algorithm>

CTempoTrackBase::CTempoTrackBase(int rate, int channelCount)
    : sampleRate(rate),
      channels(channelCount),
      piece(static_cast<size_t>(std::max(1, channelCount)), nullptr)
{
    dspVecLibDispatcher(-1);
}

CTempoTrackBase::~CTempoTrackBase()
{
    CBeatTrackIf::DestroyInstance(beatTracker);
    // An onset tracker passed in by the caller stays the caller's to destroy.
    if (!externalOnsetTracker && onsetTracker) {
        COnsetTracking::DestroyInstance(onsetTracker);
    }
}

bool CTempoTrackBase::attachOnsetTracker(COnsetTracking* external)
{
    if (external) {
        onsetTracker = external;
        externalOnsetTracker = 1;
    } else {
        // A creation failure is detected below through the null pointer, not through the return
        // value.
        COnsetTrackingIntern::CreateInstance(onsetTracker, sampleRate, channels, 0, 1, nullptr, 0);
        externalOnsetTracker = 0;
    }
    if (!onsetTracker) {
        return false;
    }
    onsetMarks = onsetTracker->GetOnsetMarks();
    onsetBuffer = onsetTracker->GetMarkBuffer();
    return true;
}

bool CTempoTrackBase::admitBlock(int frames)
{
    // A rejected block does not advance inputFrames, so a later, smaller block can still be
    // admitted.
    if (inputFrames + frames >= kMaxInputFrames) {
        return false;
    }
    inputFrames += frames;
    return true;
}

bool CTempoTrackBase::channelsUsable(float** channelData, int frames) const
{
    return frames >= 0 && dspbeat::ChannelsSet(channelData, channels);
}

void CTempoTrackBase::feedOnsets(float** channelData, int from, int frames)
{
    for (int c = 0; c < channels; ++c) {
        // Each channel pointer is moved to `from` in the reused vector, which has a slot for every
        // channel.
        piece[static_cast<size_t>(c)] = channelData[c] + from;
    }
    onsetTracker->Process(piece.data(), frames);
}

stBeatInfoEntry* CTempoTrackBase::entriesOf(CBeatMarksIf* list)
{
    stBeatInfoEntry* entries = nullptr;
    list->GetMarkBuffer(entries);
    return entries;
}

int CTempoTrackBase::CheckForBeatTracker()
{
    if (beatTracker) {
        return kDspOk;
    }
    // An existing tracker is kept even if initialBpm has changed since it was created.
    return CBeatTrackIf::CreateInstance(beatTracker, onsetMarks, trackerBeats, initialBpm, sampleRate);
}

int CTempoTrackBase::finishOnsetsAndWarmUp(CBeatMarksIf* beats)
{
    onsetTracker->FinishProcessing();
    onsetBuffer = onsetTracker->GetMarkBuffer();
    // Any earlier tracker is replaced, so the new one starts from the current initialBpm and
    // writes into `beats`.
    CBeatTrackIf::DestroyInstance(beatTracker);
    const int created = CBeatTrackIf::CreateInstance(beatTracker, onsetMarks, beats, initialBpm, sampleRate);
    if (created != kDspOk) {
        return created;
    }
    // The warm-up runs with energy ratio 0 and tempo adaptation on, over two pre-processing
    // passes.
    beatTracker->SetUseEnergyRatio(0.0f);
    beatTracker->SetBPMAdapt(1);
    beatTracker->PreProcessData();
    beatTracker->PreProcessData();
    stBeatGrid* grids = nullptr;
    beatTracker->GetState(grids, &gridPower);
    // This saved grid state is what every later Reset of the tracker starts from, including those
    // in trackPasses, setStartTempo and resetShared.
    std::copy(grids, grids + CBeatTrackIf::kGridCount, gridState);
    preAnalysisDone = 1;
    return kDspOk;
}

int CTempoTrackBase::trackPasses(float speed, int start, bool reanchor, bool adaptTempo, int snapStart,
                                 CBeatMarksIf* dynamic, CBeatMarksIf* straight)
{
    const int created = CheckForBeatTracker();
    if (created != kDspOk) {
        return created;
    }
    auto resetTracker = [&] {
        // A non-zero speed selects the speed-scaled reset and is remembered in lastSpeed; at 0 the
        // start is placed by snapStart.
        if (speed != 0.0f) {
            beatTracker->Reset(initialBpm, speed, gridState, gridPower, start);
            lastSpeed = speed;
        } else {
            beatTracker->Reset(initialBpm, gridState, gridPower, start, snapStart);
        }
    };
    auto clearLists = [&] {
        dynamic->Reset();
        if (straight) {
            straight->Reset();
        }
    };
    resetTracker();
    clearLists();
    beatTracker->SetBPMAdapt(adaptTempo ? 1 : 0);
    beatTracker->ProcessDataBkwd();
    // With reanchor, the tracker restarts from the saved state at `start`, and the forward marks
    // join the backward ones. Without it, the lists are emptied and the tracker goes forward
    // without a reset.
    if (reanchor) {
        resetTracker();
    } else {
        clearLists();
    }
    beatTracker->ProcessData();
    return kDspOk;
}

void CTempoTrackBase::resetShared(int trackerStart)
{
    onsetTracker->Reset();
    onsetTracker->ResetOnsets();
    onsetBuffer = onsetTracker->GetMarkBuffer();
    if (beatTracker) {
        // The tracker is kept but reset with 0 BPM from the saved grid state.
        beatTracker->Reset(0.0f, gridState, gridPower, trackerStart, 0);
    }
    preAnalysisDone = 0;
    initialBpm = 0.0f;
    lastSpeed = 1.0f;
    // Resetting inputFrames restarts the position limit for the next track.
    inputFrames = 0;
}

int CTempoTrackBase::exportPreAnalysis(stBeatInfoEntry*& onsets, int* numOnsets, stBeatGrid*& grids,
                                       int* numGrids, float* power)
{
    if (!preAnalysisDone) {
        return kDspErrNotApplicable;
    }
    onsetBuffer = onsetTracker->GetMarkBuffer();
    // The caller gets pointers into the onset tracker's buffer and into gridState, not copies.
    onsets = onsetBuffer;
    grids = gridState;
    if (numOnsets) {
        *numOnsets = onsetCount();
    }
    if (numGrids) {
        *numGrids = CBeatTrackIf::kGridCount;
    }
    if (power) {
        *power = gridPower;
    }
    return kDspOk;
}

int CTempoTrackBase::importPreAnalysis(const stBeatInfoEntry* onsets, int numOnsets, const stBeatGrid* grids,
                                       float power, int trackerStart)
{
    // Grids are always required, and onsets only when the count is positive.
    if (!grids || numOnsets < 0 || (numOnsets > 0 && !onsets)) {
        return kDspErrInvalidArgument;
    }
    const int created = CheckForBeatTracker();
    if (created != kDspOk) {
        return created;
    }
    onsetMarks->PutBuffers(onsets, numOnsets);
    onsetBuffer = onsetTracker->GetMarkBuffer();
    // The tracker is reset from the supplied grids and the resulting state is read back, so
    // gridState holds what the tracker actually adopted.
    beatTracker->Reset(initialBpm, grids, power, trackerStart, 0);
    stBeatGrid* state = nullptr;
    beatTracker->GetState(state, &gridPower);
    std::copy(state, state + CBeatTrackIf::kGridCount, gridState);
    preAnalysisDone = 1;
    beatTracker->SetUseEnergyRatio(0.05f);
    return kDspOk;
}

int CTempoTrackBase::setStartTempo(float bpm, int trackerStart)
{
    const int created = CheckForBeatTracker();
    if (created != kDspOk) {
        return created;
    }
    initialBpm = bpm;
    beatTracker->Reset(bpm, gridState, gridPower, trackerStart, 0);
    return kDspOk;
}

int CTempoTrackBase::copyMark(CBeatMarksIf* list, stBeatInfo* out, int index)
{
    if (!out || index < 0 || index >= list->GetNumOfMarks()) {
        return kDspErrInvalidArgument;
    }
    stBeatInfoEntry* entries = nullptr;
    list->GetMarkBuffer(entries);
    out->position = entries[index].position;
    out->tempo = entries[index].tempo;
    out->confidence = entries[index].confidence;
    return kDspOk;
}

int CTempoTrackBase::GetResult(CTempoTrackResultIf* sink, eTempoModes_t mode)
{
    if (!sink) {
        return kDspErrInvalidArgument;
    }
    const int n = GetNumBeatMarks(mode);
    sink->SetFirstDownbeat(GetFirstDownBeatEstimate(0, mode));
    sink->SetOverallTempo(GetOverallTempo(mode));
    sink->SetBeatsPerBar(GetTimeSignatureIdx(mode));
    sink->SetNumBeats(n);
    for (int i = 0; i < n; ++i) {
        stBeatInfo mark;
        if (GetBeatMark(&mark, i, mode) == kDspOk) {
            // Positions are converted from frames to seconds; 88200 at 44100 Hz gives 2.0 s. A
            // mark that cannot be read leaves its slot unset.
            sink->SetBeat(i, static_cast<float>(static_cast<double>(mark.position) / sampleRate), mark.tempo,
                          mark.confidence);
        }
    }
    return kDspOk;
}

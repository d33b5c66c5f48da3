/*
 * Forms the public side of the onset tracker. CreateInstance checks the rate and the channel count
 * and builds the concrete COnsetTrackingIntern. The base class owns the onset list and passes
 * every query and edit of the list on to it; processing is virtual and belongs to the derived
 * tracker.
 */
#include "dsp/beat/onset_tracking.h"

#include "dsp/beat/onset_tracking_intern.h"

namespace {
constexpr int kInitialOnsetCapacity = 8192;
}

int COnsetTracking::CreateInstance(COnsetTracking*& out, float sampleRate, int channels)
{
    out = nullptr;
    // Written as a negated >= so that a NaN rate is rejected as well.
    if (!(sampleRate >= 11025.0f) || channels < 1) {
        return kDspErrInvalidArgument;
    }
    // Adding 0.1 before the truncation turns 44099.95 into 44100. The 0 for the update interval
    // makes the derived tracker use its default interval.
    COnsetTrackingIntern::CreateInstance(out, static_cast<int>(sampleRate + 0.1f), channels, 0, 1, nullptr, 0);
    return out ? kDspOk : kDspErrMemory;
}

int COnsetTracking::DestroyInstance(COnsetTracking*& p)
{
    if (!p) {
        return kDspErrInvalidArgument;
    }
    delete p;
    p = nullptr;
    return kDspOk;
}

COnsetTracking::~COnsetTracking() = default;

bool COnsetTracking::allocateOnsetList()
{
    // Once the list is filled past this capacity, growing it is left to the mark list itself.
    return onsetMarks.GenerateInitialBuffers(kInitialOnsetCapacity) == kDspOk;
}

int COnsetTracking::Reset()
{
    // Leaves the onset list alone; ResetOnsets is the call that clears the marks.
    return kDspOk;
}

stBeatInfoEntry* COnsetTracking::GetMarkBuffer()
{
    stBeatInfoEntry* entries = nullptr;
    onsetMarks.GetMarkBuffer(entries);
    return entries;
}

int COnsetTracking::GetNumOfOnsetMarks() const
{
    return onsetMarks.GetNumOfMarks();
}

int64_t COnsetTracking::GetOnsetTime(int i)
{
    return onsetMarks.GetMark(i);
}

float COnsetTracking::GetOnsetEnergy(int i)
{
    return onsetMarks.GetTransitionEnergy(i);
}

int COnsetTracking::AddOnset(int position, float energy)
{
    return onsetMarks.AddMark(position, energy);
}

int COnsetTracking::ResetOnsets()
{
    return onsetMarks.Reset();
}

int COnsetTracking::GetVersion(DspVersionKind kind)
{
    switch (kind) {
    case kDspVersionMajor:
        return 1;
    case kDspVersionMinor:
        return 5;
    case kDspVersionPatch:
        return 1;
    case kDspVersionBuild:
        return 17;
    }
    return 1;
}

const char* COnsetTracking::GetBuildDate()
{
    return "Jan 25 2014";
}

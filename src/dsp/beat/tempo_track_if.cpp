/*
 * Builds and tears down the concrete beat trackers behind CTempoTrack_If and answers version
 * queries. CreateInstance picks the tracker by version and folds any failure of that tracker's own
 * factory into kDspErrMemory. DestroyInstance finds the concrete type at run time and hands the
 * object to that type's own destroy function.
 */
#include "dsp/beat/tempo_track_if.h"

#include "dsp/base/dsp_result.h"
#include "dsp/beat/tempo_track.h"
#include "dsp/beat/tempo_track3.h"

int CTempoTrack_If::CreateInstance(CTempoTrack_If*& out, int sampleRate, int channels,
                                   eTempoTrackVersion_t version, float windowSeconds)
{
    out = nullptr;
    if (version == kTempoTrack3) {
        CTempoTrack3* p = nullptr;
        // Only version 1 receives the window length; both factories get nullptr as their last
        // argument.
        const int result = CTempoTrack3::CreateInstance(p, sampleRate, channels, windowSeconds, nullptr);
        // p is copied out whatever the result.
        out = p;
        // Every nonzero code from the concrete factory becomes kDspErrMemory, so a bad rate and a
        // failed allocation look the same to the caller.
        return result == kDspOk ? kDspOk : kDspErrMemory;
    }
    if (version == kTempoTrack) {
        CTempoTrack* p = nullptr;
        const int result = CTempoTrack::CreateInstance(p, sampleRate, channels, nullptr);
        out = p;
        return result == kDspOk ? kDspOk : kDspErrMemory;
    }
    return kDspOk;
}

int CTempoTrack_If::DestroyInstance(CTempoTrack_If*& p)
{
    if (!p) {
        return kDspErrInvalidArgument;
    }
    // CTempoTrack3 is tried before CTempoTrack, and each type is destroyed through its own
    // DestroyInstance on the derived pointer.
    if (auto* v1 = dynamic_cast<CTempoTrack3*>(p)) {
        CTempoTrack3::DestroyInstance(v1);
        p = nullptr;
    } else if (auto* v0 = dynamic_cast<CTempoTrack*>(p)) {
        CTempoTrack::DestroyInstance(v0);
        p = nullptr;
    }
    return kDspOk;
}

int CTempoTrack_If::GetVersion(Version_t part)
{
    switch (part) {
    case kMinor:
        return 2;
    case kPatch:
        return 0;
    case kBuild:
        return 371;
    default:
        // kMajor and any value not listed take this branch.
        return 3;
    }
}

const char* CTempoTrack_If::GetBuildDate()
{
    return "Jan 25 2014";
}

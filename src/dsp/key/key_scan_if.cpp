/*
 * Static entry points of the key detector: CreateInstance checks the rate and channel count,
 * settles the concert pitch and builds a CKeyDetect that AdoptInitialised turns into the final
 * result code; DestroyInstance frees through dspDestroyObject.
 */
#include "dsp/key/key_scan_if.h"

#include "dsp/base/dsp_result.h"
#include "dsp/key/engine_factory.h"
#include "dsp/key/key_detect.h"

#include <cmath>

int CKeyScan_If::CreateInstance(CKeyScan_If*& out, int sampleRate, int channels, float concertPitch,
                                bool fastResampler)
{
    // Clearing out before any check means every early error return leaves the caller holding null.
    out = nullptr;
    if (sampleRate < dspKeyScan::CKeyDetect::kAnalysisRate) {
        return kDspErrSampleRate;
    }
    if (channels < 1) {
        return kDspErrChannels;
    }
    // The negated comparison also catches NaN, because NaN > 400 is false; isfinite then catches
    // positive infinity, which passes the comparison.
    if (!(concertPitch > 400.f) || !std::isfinite(concertPitch)) {
        concertPitch = dspKeyScan::CKeyDetect::kDefaultConcertPitch;
    }
    return dspKeyScan::AdoptInitialised(out, new dspKeyScan::CKeyDetect(sampleRate, channels, concertPitch,
                                                                         fastResampler));
}

int CKeyScan_If::DestroyInstance(CKeyScan_If*& p)
{
    return dspDestroyObject(p);
}

int CKeyScan_If::GetVersion(CKeyScan_If::Version_t kind)
{
    switch (kind) {
    case 3:
        return 397;
    case 1:
        return 1;
    default:
        return 2;
    }
}

const char* CKeyScan_If::GetBuildDate()
{
    return "Jan 25 2014";
}

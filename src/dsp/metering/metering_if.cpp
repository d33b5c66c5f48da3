/*
 * Creates and destroys level meters and reports the library's version. CreateInstance checks the
 * type, sample rate and channel count in that order. It then maps the type to its concrete meter
 * class, discards a meter whose constructor recorded an init error, and gives the two PPM fall
 * types their times through SetParam. Callers receive only a fully built meter, or null together
 * with an error code.
 */
#include "dsp/metering/metering_if.h"

#include "dsp/base/dsp_result.h"
#include "dsp/metering/fast_true_peak_metering_adapter.h"
#include "dsp/metering/leq_1770.h"
#include "dsp/metering/leq_a.h"
#include "dsp/metering/ppm.h"
#include "dsp/metering/rms.h"
#include "dsp/metering/true_peak_metering_adapter.h"
#include "dsp/metering/vu.h"

namespace {

// All three PPM variants share one class, which tells them apart by the type it is passed.
dspMetering::CMetering* build(int sampleRate, int channels, CMeteringIf::MeterTypes_t type)
{
    using namespace dspMetering;
    switch (type) {
    case CMeteringIf::kMeterPPM:
    case CMeteringIf::kMeterPPMFall2400:
    case CMeteringIf::kMeterPPMFall2800:
        return new CPPM(sampleRate, channels, type);
    case CMeteringIf::kMeterRMS:
        return new CRMS(sampleRate, channels, type);
    case CMeteringIf::kMeterVU:
        return new CVU(sampleRate, channels, type);
    case CMeteringIf::kMeterLeqA:
        return new CLEQA(sampleRate, channels, type);
    case CMeteringIf::kMeterLeq1770:
        return new CLeq1770(sampleRate, channels, type);
    case CMeteringIf::kMeterTruePeakFast:
        return new CFastTruePeakMeteringAdapter(sampleRate, channels, type);
    case CMeteringIf::kMeterTruePeak:
        return new CTruePeakMeteringAdapter(sampleRate, channels, type);
    default:
        return nullptr;
    }
}

} // namespace

int CMeteringIf::CreateInstance(CMeteringIf*& out, int sampleRate, int channels, CMeteringIf::MeterTypes_t type)
{
    out = nullptr;
    // Checks run in this order, so a call with both a bad type and a bad rate reports the bad
    // type. On every error path out stays null.
    if (type < kMeterPPM || type >= kNumMeterTypes) {
        return kDspErrInvalidArgument;
    }
    if (sampleRate <= 0) {
        return kDspErrSampleRate;
    }
    if (channels < 1) {
        return kDspErrChannels;
    }
    dspMetering::CMetering* meter = build(sampleRate, channels, type);
    if (!meter) {
        return kDspErrMemory;
    }
    // Constructors cannot return an error, so a failed allocation shows up here instead. The
    // half-built meter is deleted rather than handed to the caller.
    if (meter->GetInitError() != kDspOk) {
        delete meter;
        return kDspErrMemory;
    }
    // Applies the same attack and release times as the constructor defaults again, this time
    // through the public SetParam.
    if (type == kMeterPPMFall2400) {
        meter->SetParam(kParamAttack, 5.f);
        meter->SetParam(kParamRelease, 2400.f);
    } else if (type == kMeterPPMFall2800) {
        meter->SetParam(kParamAttack, 10.f);
        meter->SetParam(kParamRelease, 2800.f);
    }
    out = meter;
    return kDspOk;
}

int CMeteringIf::DestroyInstance(CMeteringIf*& p)
{
    if (!p) {
        return kDspErrInvalidArgument;
    }
    // p is cleared so the caller's pointer cannot be deleted a second time through this call.
    delete p;
    p = nullptr;
    return kDspOk;
}

// Any kind not listed here, including the major version, returns 2.
int CMeteringIf::GetVersion(CMeteringIf::Version_t kind)
{
    switch (kind) {
    case kDspVersionMinor:
        return 1;
    case kDspVersionPatch:
        return 4;
    case kDspVersionBuild:
        return 580;
    default:
        return 2;
    }
}

const char* CMeteringIf::GetBuildDate()
{
    return "Mar 15 2014";
}

/*
 * Implements the static part of the loudness interface: the undefined reading, creation and
 * destruction, which deal only in EBU R128 meters, and version queries passed on to the metering
 * interface.
 */
#include "dsp/metering/loudness_if.h"

#include "dsp/base/dsp_result.h"
#include "dsp/base/dsp_veclib.h"
#include "dsp/metering/loudness_conversion.h"
#include "dsp/metering/loudness_ebur128.h"
#include "dsp/metering/metering_if.h"

const float CLoudnessIf::kfUndefinedLUFS = dspMetering::Energy2LUFS(0.f);

int CLoudnessIf::CreateInstance(CLoudnessIf*& out, int sampleRate, int channels, unsigned long long lengthInFrames,
                                int blockSize)
{
    out = nullptr;
    dspVecLibDispatcher(-1);
    dspMetering::CLoudnessEBUR128* meter = nullptr;
    const int result = dspMetering::CLoudnessEBUR128::CreateInstance(meter, sampleRate, channels, lengthInFrames,
                                                                     blockSize);
    // On failure the inner CreateInstance has already destroyed whatever it built, so out simply
    // stays null.
    out = result == kDspOk ? meter : nullptr;
    return result;
}

int CLoudnessIf::DestroyInstance(CLoudnessIf*& p)
{
    // The cast rejects null and any other meter type, and both are left alive.
    auto* meter = dynamic_cast<dspMetering::CLoudnessEBUR128*>(p);
    if (!meter) {
        return kDspErrInvalidArgument;
    }
    p = nullptr;
    return dspMetering::CLoudnessEBUR128::DestroyInstance(meter);
}

// Both interfaces belong to the metering library and answer its version.
int CLoudnessIf::GetVersion(CLoudnessIf::Version_t kind)
{
    return CMeteringIf::GetVersion(kind);
}

const char* CLoudnessIf::GetBuildDate()
{
    return CMeteringIf::GetBuildDate();
}

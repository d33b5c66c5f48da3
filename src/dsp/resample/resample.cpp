/*
 * Exposes the converter through plain C functions over an opaque handle. Creation checks its
 * arguments and hands back the instance built by CResampleBase::Create. Every later call casts the
 * handle back and forwards to the matching member, and destruction deletes the instance and nulls
 * the caller's pointer. The conversion and query calls return 0 on a null handle, without touching
 * any converter.
 */
#include "dsp/resample/resample.h"

#include "dsp/base/dsp_result.h"
#include "dsp/resample/resample_base.h"

namespace {
constexpr int kMaxZeroCrossings = 120;

CResampleBase* instance(void* handle)
{
    return static_cast<CResampleBase*>(handle);
}
} // namespace

extern "C" {

int ResampleCreateInstance(void** out, int zeroCrossings, int maxBlockFrames, int channels, int sampleType,
                           int userArg)
{
    // Zero crossings are bounded here as well as in Create, so an out-of-range count returns
    // before anything is allocated.
    if (!out || zeroCrossings <= 0 || zeroCrossings > kMaxZeroCrossings) {
        return kDspErrInvalidArgument;
    }
    CResampleBase* created = nullptr;
    const int result = CResampleBase::Create(created, sampleType, zeroCrossings, maxBlockFrames, channels, userArg);
    if (result != kDspOk) {
        return result;
    }
    // The caller's pointer is written only once a non-null instance exists, so it stays untouched
    // on every error path.
    if (!created) {
        return kDspErrMemory;
    }
    *out = created;
    return kDspOk;
}

int Resample(void* handle, const void* in, void* out, float inputRate, float outputRate, int channels, int frames)
{
    // Negative counts are rejected before the unsigned casts below, which would turn them into
    // huge values; Process then clamps frames to the block size.
    if (!handle || channels < 0 || frames < 0) {
        return 0;
    }
    return instance(handle)->Process(static_cast<const char*>(in), static_cast<char*>(out), inputRate, outputRate,
                                     static_cast<unsigned>(channels), static_cast<unsigned>(frames));
}

int ResampleFixedOutput(void* handle, const void* in, void* out, float inputRate, float outputRate, int channels,
                        int frames, int outFrames)
{
    // Only the handle is checked here; ProcessFixedOutput itself rejects a channel mismatch and
    // clamps negative frames and outFrames to zero.
    if (!handle) {
        return 0;
    }
    return instance(handle)->ProcessFixedOutput(static_cast<const char*>(in), static_cast<char*>(out), inputRate,
                                                outputRate, channels, frames, outFrames);
}

int ResampleGetSamplesNeeded(void* handle, int outFrames, float inputRate, float outputRate)
{
    return handle ? instance(handle)->getNumOfSamplesNeeded(outFrames, inputRate, outputRate) : 0;
}

int GetNumFramesNeededFixedOutput(void* handle, int outFrames, float inputRate, float outputRate)
{
    return handle ? instance(handle)->GetNumFramesNeededFixedOutput(outFrames, inputRate, outputRate) : 0;
}

int ResampleReset(void* handle)
{
    return handle ? instance(handle)->Reset() : kDspErrInvalidArgument;
}

int ResampleDestroyInstance(void** p)
{
    // Both a null pointer and a null handle still return success, so destroying twice through the
    // same pointer does nothing the second time.
    if (p && *p) {
        CResampleBase::Destroy(instance(*p));
        *p = nullptr;
    }
    return kDspOk;
}

int ResampleGetVersion(int kind)
{
    switch (kind) {
    case kDspVersionMinor:
        return 1;
    case kDspVersionPatch:
        return 4;
    case kDspVersionBuild:
        return 565;
    default:
        return 3;
    }
}

const char* ResampleGetBuildDate()
{
    return "Mar 15 2014";
}

} // extern "C"

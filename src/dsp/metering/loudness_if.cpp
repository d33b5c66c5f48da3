#include "dsp/metering/loudness_if.h"

#include "dsp/base/dsp_allocator.h"
#include "dsp/base/dsp_result.h"
#include "dsp/base/dsp_veclib.h"
#include "dsp/metering/loudness_conversion.h"
#include "dsp/metering/loudness_ebur128.h"

const float CLoudnessIf::kfUndefinedLUFS = dspMetering::Energy2LUFS(0.f);

void* CLoudnessIf::operator new(std::size_t size) noexcept
{
    return dspAllocator::malloc(static_cast<int>(size), dspAlloc::kAlign4);
}

void CLoudnessIf::operator delete(void* block) noexcept
{
    dspAllocator::free(block);
}

int CLoudnessIf::CreateInstance(CLoudnessIf*& out, int sampleRate, int channels, unsigned long long lengthInFrames,
                                int blockSize)
{
    out = nullptr;
    dspVecLibDispatcher(-1);
    dspMetering::CLoudnessEBUR128* meter = nullptr;
    const int result = dspMetering::CLoudnessEBUR128::CreateInstance(meter, sampleRate, channels, lengthInFrames,
                                                                     blockSize);
    out = result == kDspOk ? meter : nullptr;
    return result;
}

int CLoudnessIf::DestroyInstance(CLoudnessIf*& p)
{
    auto* meter = dynamic_cast<dspMetering::CLoudnessEBUR128*>(p);
    if (!meter) {
        return kDspErrInvalidArgument;
    }
    p = nullptr;
    return dspMetering::CLoudnessEBUR128::DestroyInstance(meter);
}

int CLoudnessIf::GetVersion(CLoudnessIf::Version_t kind)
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

const char* CLoudnessIf::GetBuildDate()
{
    return "Mar 15 2014";
}

/*
 * Factory functions of the engine interface. CreateInstance checks the channel count, then the
 * sample rate, then the block size, builds a CStretchMC and runs its Init before handing the
 * engine out; DestroyInstance deletes it.
 */
#include "dsp/timestretch/stretch_if.h"

#include "dsp/base/dsp_result.h"
#include "dsp/timestretch/stretch_mc.h"

#include <cmath>

int CStretchIf::CreateInstance(CStretchIf*& out, int blockSize, int channels, float sampleRate,
                               CStretchIf::_stretch_proc_mode mode)
{
    if (channels < 1 || channels > 2) {
        return kDspErrInvalidArgument; // out is left as it was
    }
    out = nullptr;
    if (!std::isfinite(sampleRate) || !(sampleRate > 0.f)) {
        return kDspErrSampleRate;
    }
    // The block size limit is four times the FFT size chosen for the rate: at 44100 Hz the size is
    // 4096, so blocks of 1 .. 16384 frames are accepted.
    if (blockSize < 1 || blockSize > 4 * CStretchMC::fftSizeForRate(sampleRate)) {
        return kDspErrInvalidArgument;
    }
    CStretchMC* engine = new CStretchMC(blockSize, channels, sampleRate, mode);
    if (!engine) {
        return kDspErrMemory;
    }
    // Any failure of Init is reported as a memory error, after the half-built engine is deleted.
    if (engine->Init() != kDspOk) {
        delete engine;
        return kDspErrMemory;
    }
    out = engine;
    return kDspOk;
}

int CStretchIf::DestroyInstance(CStretchIf* p)
{
    delete p;
    return kDspOk;
}

int CStretchIf::GetVersion(CStretchIf::Version_t which)
{
    switch (which) {
    case kDspVersionBuild:
        return 1271;
    case kDspVersionPatch:
        return 9;
    default:
        return 2;
    }
}

const char* CStretchIf::GetBuildDate()
{
    return "Feb 18 2014";
}

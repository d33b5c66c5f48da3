/*
 * Creates and destroys chorus/flanger engines behind the interface. Creation refuses a channel
 * count below 1 and discards any engine whose lines or oscillators were not all allocated.
 */
#include "dsp/effects/chorus_flanger/chorus_flanger_if.h"

#include "dsp/base/dsp_result.h"
#include "dsp/effects/chorus_flanger/chorus_flanger.h"

int CChorusFlangerIf::CreateInstance(CChorusFlangerIf*& out, float sampleRate, int channels)
{
    out = nullptr;
    if (channels < 1) {
        return kBadArgument;
    }
    auto* engine = new fxChorusFlanger::CChorusFlanger(sampleRate, channels);
    if (engine == nullptr) {
        return kDspErrMemory;
    }
    // An engine that failed part of its allocation is deleted here, so the caller never receives
    // it and `out` stays null.
    if (!engine->IsComplete()) {
        delete engine;
        return kDspErrMemory;
    }
    out = engine;
    return kOk;
}

int CChorusFlangerIf::DestroyInstance(CChorusFlangerIf*& p)
{
    // The dynamic_cast yields null both for a null pointer and for any other implementation of the
    // interface, so either case is refused and `p` is left unchanged.
    if (dynamic_cast<fxChorusFlanger::CChorusFlanger*>(p) == nullptr) {
        return kBadArgument;
    }
    delete p;
    p = nullptr;
    return kOk;
}

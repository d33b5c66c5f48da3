/*
 * Creates and destroys equaliser engines behind the interface. It refuses fewer than one channel
 * and deletes any engine whose per-channel state could not be allocated, so `instance` is set only
 * to a complete engine.
 */
#include "dsp/effects/parametric_eq/parametric_eq_if.h"

#include "dsp/base/dsp_result.h"
#include "dsp/effects/parametric_eq/parametric_eq.h"

int CParametricEqIf::CreateInstance(CParametricEqIf*& instance, float sampleRate, int channels)
{
    instance = nullptr;
    if (channels < 1) {
        return kBadArgument;
    }
    auto* eq = new fxParamEQ::CParametricEq(sampleRate, channels);
    if (eq == nullptr) {
        return kDspErrMemory;
    }
    if (!eq->IsComplete()) {
        delete eq;
        return kDspErrMemory;
    }
    instance = eq;
    return kOk;
}

int CParametricEqIf::DestroyInstance(CParametricEqIf*& instance)
{
    if (instance == nullptr) {
        return kBadArgument;
    }
    delete instance;
    instance = nullptr;
    return kOk;
}

/*
 * Creates and destroys the resonant low-pass engine behind its interface, handing out an engine
 * only when its constructor finished allocating.
 */
#include "dsp/effects/resonance_lp/resonance_lp_if.h"

#include "dsp/base/dsp_result.h"
#include "dsp/effects/resonance_lp/resonance_lp.h"

int CResonanceLpIf::CreateInstance(CResonanceLpIf*& out, float sampleRate, int channels)
{
    out = nullptr;
    if (channels < 1) {
        return kBadArgument;
    }
    auto* engine = new fxResonanceLp::CResonanceLp(sampleRate, channels);
    if (engine == nullptr) {
        return kDspErrMemory;
    }
    // An engine whose own allocations failed is deleted, so the caller never holds a partial one.
    if (!engine->IsComplete()) {
        delete engine;
        return kDspErrMemory;
    }
    out = engine;
    return kOk;
}

int CResonanceLpIf::DestroyInstance(CResonanceLpIf*& engine)
{
    if (engine == nullptr) {
        return kBadArgument;
    }
    delete engine;
    engine = nullptr;
    return kOk;
}

/*
 * Creates and destroys delay engines behind the interface. Creation refuses fewer than one channel
 * and deletes an engine that reports itself incomplete, so `out` is set only for a complete
 * engine.
 */
#include "dsp/effects/delay/delay_if.h"

#include "dsp/base/dsp_result.h"
#include "dsp/effects/delay/delay.h"

int CDelayIf::CreateInstance(CDelayIf*& out, float sampleRate, int channels, float maxDelaySeconds,
                             float maxModulationRange)
{
    out = nullptr;
    if (channels < 1) {
        return kBadArgument;
    }
    auto* delay = new fxDelay::CDelay(sampleRate, channels, maxDelaySeconds, maxModulationRange);
    if (delay == nullptr) {
        return kDspErrMemory;
    }
    if (!delay->IsComplete()) {
        delete delay;
        return kDspErrMemory;
    }
    out = delay;
    return kOk;
}

int CDelayIf::DestroyInstance(CDelayIf*& p)
{
    if (p == nullptr) {
        return kBadArgument;
    }
    delete p;
    p = nullptr;
    return kOk;
}

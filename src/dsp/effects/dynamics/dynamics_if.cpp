/*
 * Creates and destroys dynamics engines behind the interface. Creation refuses fewer than one
 * channel and deletes an engine that reports itself incomplete, so `instance` is set only for a
 * complete engine.
 */
#include "dsp/effects/dynamics/dynamics_if.h"

#include "dsp/base/dsp_result.h"
#include "dsp/effects/dynamics/dynamics.h"

int CDynamicsIf::CreateInstance(CDynamicsIf*& instance, float sampleRate, int channels)
{
    instance = nullptr;
    if (channels < 1) {
        return kBadArgument;
    }
    auto* engine = new fxDynamics::CDynamics(sampleRate, channels);
    if (engine == nullptr) {
        return kDspErrMemory;
    }
    if (!engine->IsComplete()) {
        delete engine;
        return kDspErrMemory;
    }
    instance = engine;
    return kOk;
}

int CDynamicsIf::DestroyInstance(CDynamicsIf*& instance)
{
    if (instance == nullptr) {
        return kBadArgument;
    }
    delete instance;
    instance = nullptr;
    return kOk;
}

/*
 * Creates and destroys phaser engines. A channel count below one is refused. An engine missing its
 * channel memory or oscillators is deleted and reported as a memory error, leaving `out` null.
 */
#include "dsp/effects/phaser/phaser_if.h"

#include "dsp/base/dsp_result.h"
#include "dsp/effects/phaser/phaser.h"

int CPhaserIf::CreateInstance(CPhaserIf*& out, float sampleRate, int channels)
{
    out = nullptr;
    if (channels < 1) {
        return kBadArgument;
    }
    auto* engine = new fxPhaser::CPhaser(sampleRate, channels);
    if (engine == nullptr) {
        return kDspErrMemory;
    }
    if (!engine->IsComplete()) {
        delete engine;
        return kDspErrMemory;
    }
    out = engine;
    return kOk;
}

int CPhaserIf::DestroyInstance(CPhaserIf*& engine)
{
    if (engine == nullptr) {
        return kBadArgument;
    }
    delete engine;
    engine = nullptr;
    return kOk;
}

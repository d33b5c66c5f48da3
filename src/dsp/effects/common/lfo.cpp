/*
 * Factory for the oscillators. CreateInstance maps a shape to one of the five concrete classes,
 * each built at the given sample rate, and DestroyInstance deletes through the base class and
 * nulls the pointer.
 */
#include "dsp/effects/common/lfo.h"

#include "dsp/base/dsp_result.h"
#include "dsp/effects/common/no_lfo.h"
#include "dsp/effects/common/noise_lfo.h"
#include "dsp/effects/common/saw_lfo.h"
#include "dsp/effects/common/sine_lfo.h"
#include "dsp/effects/common/triang_lfo.h"

namespace fxpack {

int CLFO::CreateInstance(CLFO*& out, float sampleRate, LFOType type)
{
    CLFO* made = nullptr;
    // Switching on the unsigned value sends negative shapes to the default case as well. There
    // `out` is left untouched rather than nulled, and the result is kDspErrInvalidArgument.
    switch (static_cast<unsigned int>(type)) {
    case kLFOSine:
        made = new CSineLFO(sampleRate);
        break;
    case kLFOSaw:
        made = new CSawLFO(sampleRate);
        break;
    case kLFOTriangle:
        made = new CTriangLFO(sampleRate);
        break;
    case kLFONone:
        made = new CNoLFO(sampleRate);
        break;
    case kLFONoise:
        made = new CNoiseLFO(sampleRate);
        break;
    default:
        return kDspErrInvalidArgument;
    }
    out = made;
    return made ? kDspOk : kDspErrMemory;
}

int CLFO::DestroyInstance(CLFO*& lfo)
{
    // Deleting a null pointer does nothing, so every call returns kDspOk.
    delete lfo;
    lfo = nullptr;
    return kDspOk;
}

} // namespace fxpack

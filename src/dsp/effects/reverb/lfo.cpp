/*
 * Builds the reverb oscillators by shape number and frees them, with a truncating fractional-part
 * helper the shapes share.
 */
#include "dsp/effects/reverb/lfo.h"

#include "dsp/base/dsp_result.h"
#include "dsp/effects/reverb/no_lfo.h"
#include "dsp/effects/reverb/noise_lfo.h"
#include "dsp/effects/reverb/saw_lfo.h"
#include "dsp/effects/reverb/sine_lfo.h"
#include "dsp/effects/reverb/triang_lfo.h"

namespace fxreverb {

float CLFO::fraction(float x)
{
    // Truncation keeps the sign: 2.75 gives 0.75, -1.25 gives -0.25.
    return x - static_cast<float>(static_cast<int>(x));
}

int CLFO::CreateInstance(CLFO*& out, int sampleRate, LFOType type)
{
    const float rate = static_cast<float>(sampleRate);
    CLFO* made = nullptr;
    // The unsigned cast sends negative type values to the default case as well, leaving out
    // untouched.
    switch (static_cast<unsigned int>(type)) {
    case kLFOSine:
        made = new CSineLFO(rate);
        break;
    case kLFOSaw:
        made = new CSawLFO(rate);
        break;
    case kLFOTriangle:
        made = new CTriangLFO(rate);
        break;
    case kLFONoise:
        made = new CNoiseLFO(rate);
        break;
    case kLFONone:
        made = new CNoLFO(rate);
        break;
    default:
        return kDspErrInvalidArgument;
    }
    out = made;
    return made ? kDspOk : kDspErrMemory;
}

int CLFO::DestroyInstance(CLFO*& p)
{
    // Deleting null is allowed, so a null p also returns kDspOk.
    delete p;
    p = nullptr;
    return kDspOk;
}

} // namespace fxreverb

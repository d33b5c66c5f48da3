/*
 * Creates and destroys the bit crusher engine behind its interface. It also defines the two input
 * limiters that Process chooses between by the overflow parameter.
 */
#include "dsp/effects/bitcrush/bit_crush_if.h"

#include "dsp/effects/bitcrush/bit_crush.h"

int CBitCrushIf::CreateInstance(CBitCrushIf*& out, float sampleRate, int channels)
{
    out = nullptr;
    if (channels < 1) {
        return kBadArgument;
    }
    auto* engine = new fxBitCrush::CBitCrush(sampleRate, channels);
    if (engine == nullptr) {
        return kNoMemory;
    }
    out = engine;
    return kOk;
}

int CBitCrushIf::DestroyInstance(CBitCrushIf*& p)
{
    if (p == nullptr) {
        return kBadArgument;
    }
    delete p;
    p = nullptr;
    return kOk;
}

void ClipSample(float& x)
{
    if (x > 0.5f) {
        x = 0.5f;
    } else if (x < -0.5f) {
        x = -0.5f;
    }
}

void OverflowSample(float& x)
{
    if (x > 0.5f) {
        // For example, 0.7 becomes -0.3. Only one wrap is made, so input beyond ±1.5 stays outside
        // -0.5 .. 0.5.
        x -= 1.f;
    } else if (x < -0.5f) {
        x += 1.f;
    }
}

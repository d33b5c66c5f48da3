#pragma once
// The resonant low-pass engine's interface: per channel four cascaded
// one-pole low-passes with feedback from the fourth pole to the input, whose
// cut-off an oscillator sweeps between a base cut-off and a depth frequency.
// Buffers are planar, processed in place or from input to output.
//
// Result codes: kOk (0), kBadArgument (2) for a refused argument (the
// previous value stays in force), kDspErrMemory without memory.
#include "dsp/effects/common/lfo_types.h"

class CResonanceLpIf {
public:
    static constexpr int kOk = 0;
    static constexpr int kBadArgument = 2;

    // The parameters, with their accepted ranges (bounds included).
    enum RlpParameter_t : int {
        kDepth = 0,          // Hz, 20 .. 19980 and at most half the rate: where the sweep goes
        kModulationFreq = 1, // Hz, 0 .. 20
        kCutOff = 2,         // Hz, 20 .. 20000 and at most half the rate: the sweep's base
        kResonance = 3,      // 0 .. 4
        kNumOfParameters = 4
    };

    // Sets `out` to null; kBadArgument when channels < 1, else a new engine.
    static int CreateInstance(CResonanceLpIf*& out, float sampleRate, int channels);
    // kBadArgument for null; else destroys the engine, nulls `engine`, kOk.
    static int DestroyInstance(CResonanceLpIf*& engine);

    virtual ~CResonanceLpIf() = default;

    // kBadArgument for null buffers or count < 1. Bypassed: a copy, with the
    // oscillators and the filter state held.
    virtual int Process(float** in, float** out, int count) = 0;
    // kBadArgument for a type outside 0 .. 4: the oscillators stay as they were.
    virtual int SetLfoType(fxLfoType_t type) = 0;
    virtual fxLfoType_t GetLfoType() const = 0;
    virtual int SetLfoPhaseBetweenChannels(fxPhaseOffsetBetweenChannels_t offset) = 0;
    virtual fxPhaseOffsetBetweenChannels_t GetLfoPhaseBetweenChannels() const = 0;
    // With the oscillator type none a new cut-off keeps the span derived
    // when the depth was last set; otherwise the span follows the cut-off.
    virtual int SetParam(RlpParameter_t parameter, float value) = 0;
    virtual float GetParam(RlpParameter_t parameter) const = 0;
    virtual int SetAddDenormalNoise(bool add) = 0;
    virtual bool GetAddDenormalNoise() const = 0;
    virtual int SetBypass(bool bypass) = 0;
    virtual bool GetBypass() const = 0;
    // Clears the filter state and restarts the oscillators' cycles.
    virtual int Reset() = 0;
};

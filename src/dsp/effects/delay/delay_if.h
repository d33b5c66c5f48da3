#pragma once
// The delay engine's interface: per channel a feedback delay with a low-pass
// in the feedback path, cross feedback between channel pairs (0 with 1, 2
// with 3, ...), an oscillator-modulated output tap, dry, wet and wetness
// controls, optional denormal noise, and a bypass that keeps the delay lines
// running. Buffers are planar (one float array per channel), processed in
// place or from input to output.
//
// Result codes: kOk (0) on success, kBadArgument (2) for a refused argument
// (the previous value stays in force), kDspErrMemory when the instance
// cannot be allocated.
#include "dsp/effects/common/lfo_types.h"

class CDelayIf {
public:
    static constexpr int kOk = 0;
    static constexpr int kBadArgument = 2;

    // The parameters, with their accepted ranges (bounds included).
    enum DelParameter_t : int {
        kModulationRange = 0, // 0 .. 1 of the mean delay, at most the maximum modulation range (0)
        kModulationFreq = 1,  // Hz, 0 .. 20 (0.1)
        kMeanDelay = 2,       // s, 0 .. 60, at most (1 - range) x maximum delay (0.3)
        kFeedback = 3,        // 0 .. 0.9999 (0)
        kDry = 4,             // 0 .. 1 (0.70710677)
        kWet = 5,             // 0 .. 1 (0.70710677)
        kLowPass = 6,         // low-pass amount in the feedback, 0 .. 0.9999 (0.2)
        kCrossFeedback = 7,   // 0 .. 1 (0.3)
        kWetness = 8,         // 0 .. 1 (1)
        kNumOfParameters = 9
    };

    // Sets `out` to null; kBadArgument when channels < 1, else a new engine
    // with lines for maxDelaySeconds (12 s when 0 or less) and the largest
    // modulation range it accepts (1 when negative, at most 1).
    static int CreateInstance(CDelayIf*& out, float sampleRate, int channels, float maxDelaySeconds,
                              float maxModulationRange);
    // kBadArgument for null; else destroys the engine, nulls `p`, kOk.
    static int DestroyInstance(CDelayIf*& p);

    virtual ~CDelayIf() = default;

    // Always kOk; frames < 1 does nothing.
    virtual int Process(float** in, float** out, int frames) = 0;
    // kBadArgument for a type outside 0 .. 4: the oscillators stay as they were.
    virtual int SetLfoType(fxLfoType_t type) = 0;
    virtual fxLfoType_t GetLfoType() const = 0;
    virtual int SetLfoPhaseBetweenChannels(fxPhaseOffsetBetweenChannels_t offset) = 0;
    virtual fxPhaseOffsetBetweenChannels_t GetLfoPhaseBetweenChannels() const = 0;
    virtual int SetParam(DelParameter_t parameter, float value) = 0;
    virtual float GetParam(DelParameter_t parameter) const = 0;
    virtual int SetAddDenormalNoise(bool add) = 0;
    virtual bool GetAddDenormalNoise() const = 0;
    virtual int SetBypass(bool bypass) = 0;
    virtual bool GetBypass() const = 0;
    // Silences the lines, restarts the oscillators' cycles, clears the
    // feedback; parameters and flags stay.
    virtual int Reset() = 0;
};

#pragma once
// The phaser engine's interface: a chain of up to ten first-order all-pass
// stages whose break frequencies an oscillator per channel sweeps, with
// feedback of the smoothed chain output to its input, a blend of the chain's
// input, a feedforward of its output, a cross-channel mix and a wetness.
// The stage states are one set for all channels. Buffers are planar,
// processed in place or from input to output.
//
// Result codes: kOk (0), kBadArgument (2) for a refused argument (the
// previous value stays in force), kDspErrMemory without memory.
#include "dsp/effects/common/lfo_types.h"

class CPhaserIf {
public:
    static constexpr int kOk = 0;
    static constexpr int kBadArgument = 2;
    static constexpr int kMaxStages = 10;

    // The parameters, with their accepted ranges (bounds included).
    enum PhParameter_t : int {
        kModulationRange = 0, // 0 .. 1: how far the oscillator raises the stage frequencies
        kModulationFreq = 1,  // Hz, 0 .. 20
        kFeedback = 2,        // 0 .. 0.9999
        kFeedforward = 3,     // gain of the chain's output, 0 .. 1
        kBlend = 4,           // gain of the chain's input, 0 .. 1
        kLowPass = 5,         // low-pass amount in the feedback, 0 .. 0.9999
        kCrossChannel = 6,    // 0 .. 1
        kWetness = 7,         // 0 .. 1
        kNumOfParameters = 8
    };

    // Sets `out` to null; kBadArgument when channels < 1, else a new engine.
    static int CreateInstance(CPhaserIf*& out, float sampleRate, int channels);
    // kBadArgument for null; else destroys the engine, nulls `engine`, kOk.
    static int DestroyInstance(CPhaserIf*& engine);

    virtual ~CPhaserIf() = default;

    // Always kOk. Bypassed: a copy, while the chain, the oscillators and the
    // feedback keep running on the input.
    virtual int Process(float** in, float** out, int count) = 0;
    // kBadArgument for a type outside 0 .. 4: the oscillators stay as they were.
    virtual int SetLfoType(fxLfoType_t type) = 0;
    virtual fxLfoType_t GetLfoType() const = 0;
    virtual int SetLfoPhaseBetweenChannels(fxPhaseOffsetBetweenChannels_t offset) = 0;
    virtual fxPhaseOffsetBetweenChannels_t GetLfoPhaseBetweenChannels() const = 0;
    virtual int SetParam(PhParameter_t parameter, float value) = 0;
    virtual float GetParam(PhParameter_t parameter) const = 0;
    // kBadArgument outside 0 .. 10; the stage states are kept.
    virtual int SetNumOfStages(int stages) = 0;
    virtual int GetNumOfStages() const = 0;
    virtual int SetAddDenormalNoise(bool add) = 0;
    virtual bool GetAddDenormalNoise() const = 0;
    virtual int SetBypass(bool bypass) = 0;
    virtual bool GetBypass() const = 0;
    // Clears the stage states, feedback and wet values; restarts the oscillators.
    virtual int Reset() = 0;
};

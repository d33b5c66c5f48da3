#pragma once
// The chorus/flanger engine's interface: per channel a short delay line whose
// read position an oscillator sweeps, with feedback of the swept signal
// through a low-pass, cross feedback between channel pairs, separate gains
// for the swept signal and for the input, an overall effect amount, five
// presets, optional denormal noise and a bypass that keeps the delay lines
// running. Buffers are planar, processed in place or from input to output.
//
// Result codes: kOk (0), kBadArgument (2) for a refused argument (the
// previous value stays in force), kDspErrMemory without memory.
#include "dsp/effects/common/lfo_types.h"

class CChorusFlangerIf {
public:
    static constexpr int kOk = 0;
    static constexpr int kBadArgument = 2;

    // The parameters, with their accepted ranges (bounds included).
    enum ChFlParameter_t : int {
        kModulationRange = 0, // s, peak-to-peak sweep added to the delay, 0 .. 0.1
        kModulationFreq = 1,  // Hz, 0 .. 20
        kDelay = 2,           // s, 0 .. 0.15
        kFeedback = 3,        // -0.9999 .. 0.9999 (negative inverts the fed-back signal)
        kFeedforward = 4,     // gain of the swept signal, 0 .. 1
        kBlend = 5,           // gain of the input with the feedback, 0 .. 1
        kLowPass = 6,         // low-pass amount in the feedback, 0 .. 0.9999
        kCrossFeedback = 7,   // 0 .. 1
        kAmount = 8,          // effect amount, 0 .. 1
        kNumOfParameters = 9
    };

    enum ChFlPreset_t : int {
        kDefaultChorus = 0,  // "default chorus"
        kWhiteChorus = 1,    // "white chorus (feedback)"
        kFlanger = 2,        // "flanger"
        kFlangerFeedback = 3, // "flanger (feedback)"
        kVibrato = 4,        // "vibrato"
        kNumOfPresets = 5
    };

    // Sets `out` to null; kBadArgument when channels < 1, else a new engine
    // with preset 0 applied.
    static int CreateInstance(CChorusFlangerIf*& out, float sampleRate, int channels);
    // kBadArgument for null or an object of another class; else destroys the
    // engine, nulls `p`, kOk.
    static int DestroyInstance(CChorusFlangerIf*& p);

    virtual ~CChorusFlangerIf() = default;

    // Always kOk; frames < 1 does nothing.
    virtual int Process(float** in, float** out, int frames) = 0;
    // The preset's nine parameters, a sine oscillator and a 90-degree offset;
    // kBadArgument for a preset outside 0 .. 4 (nothing changes).
    virtual int SetPreset(ChFlPreset_t preset) = 0;
    virtual ChFlPreset_t GetPreset() const = 0;
    // kBadArgument for a type outside 0 .. 4: the oscillators stay as they were.
    virtual int SetLfoType(fxLfoType_t type) = 0;
    virtual fxLfoType_t GetLfoType() const = 0;
    virtual int SetLfoPhaseBetweenChannels(fxPhaseOffsetBetweenChannels_t offset) = 0;
    virtual fxPhaseOffsetBetweenChannels_t GetLfoPhaseBetweenChannels() const = 0;
    virtual int SetParam(ChFlParameter_t parameter, float value) = 0;
    virtual float GetParam(ChFlParameter_t parameter) const = 0;
    virtual int SetAddDenormalNoise(bool add) = 0;
    virtual bool GetAddDenormalNoise() const = 0;
    virtual int SetBypass(bool bypass) = 0;
    virtual bool GetBypass() const = 0;
    // Silences the lines, restarts the oscillators' cycles, clears the
    // feedback; parameters, preset and flags stay.
    virtual int Reset() = 0;
};

#pragma once
// The dynamics engine's interface: a four-mode dynamics processor
// (compressor, limiter, expander, noise gate) on planar float buffers, with
// an optional side-chain input, channel link, smoothed gain changes, a post
// processing gain and a look-ahead delay of up to 10 ms.
//
// Result codes: kOk (0), kBadArgument (2) for a refused argument (the
// previous value stays in force), kDspErrMemory when the instance cannot be
// allocated. No lock inside: the user serialises every call on an instance.

class CDynamicsIf {
public:
    static constexpr int kOk = 0;
    static constexpr int kBadArgument = 2;

    // The settings pane lists the modes in this order.
    enum DynMode_t : int {
        kCompressor = 0, // larger of peak and RMS level, ratio, smoothed gain
        kLimiter = 1,    // peak level, gain applied directly, output clipped to -1 .. 1
        kExpander = 2,   // RMS level, ratio, smoothed gain
        kNoiseGate = 3,  // RMS level, open or closed to -120 dB, smoothed gain
        kNumOfModes = 4
    };

    // The parameters with their accepted ranges (bounds included) and their
    // values at creation.
    enum DynParameter_t : int {
        kThreshold = 0,   // dB, -120 .. 0 (-6)
        kRatio = 1,       // 1 .. 100 (2)
        kAttackTime = 2,  // s, 1e-12 .. 0.1 (0.001)
        kReleaseTime = 3, // s, 0.001 .. 4 (0.2)
        kPostGain = 4,    // dB, -80 .. 80 (0)
        kLookAhead = 5,   // s, 0 .. 0.01 (0)
        kNumOfParameters = 6
    };

    // Sets `instance` to null; kBadArgument when channels < 1, else a new
    // engine (compressor mode) in `instance` and kOk.
    static int CreateInstance(CDynamicsIf*& instance, float sampleRate, int channels);
    // kBadArgument for null; else destroys the engine, nulls `instance`, kOk.
    static int DestroyInstance(CDynamicsIf*& instance);

    virtual ~CDynamicsIf() = default;

    // Processes `frames` samples of every channel from in[c] to out[c] (the
    // same arrays allowed); the levels come from sideChain when it is not
    // null. Arrays must not be null; frames < 1 processes nothing. kOk.
    virtual int Process(float** in, float** sideChain, float** out, int frames) = 0;
    // The largest gain reduction (dB, 0 or negative) and the highest RMS
    // level (dB) of `channel` in the last block; kBadArgument for a channel
    // outside 0 .. channels - 1 (the references untouched).
    virtual int GetCurrentLevels(int channel, float& gainChangeDb, float& rmsDb) const = 0;
    // Stored as given; a mode above kNoiseGate makes Process write nothing.
    virtual int SetMode(DynMode_t mode) = 0;
    virtual DynMode_t GetMode() const = 0;
    virtual int SetChannelLink(bool link) = 0;
    virtual bool GetChannelLink() const = 0;
    // Takes effect at the next block.
    virtual int SetParam(DynParameter_t parameter, float value) = 0;
    virtual float GetParam(DynParameter_t parameter) const = 0;
    // A bypassed engine still delays by the look-ahead; its gain decays.
    virtual int SetBypass(bool bypass) = 0;
    virtual bool GetBypass() const = 0;
    // Detector and gain state to silence (the output fades in again); the
    // look-ahead lines keep their contents.
    virtual int Reset() = 0;
};

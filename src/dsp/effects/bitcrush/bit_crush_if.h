#pragma once
// The bit crusher engine's interface: planar float buffers, every kept
// sample quantised to 2^d + 1 output levels, only every D-th sample kept (the
// others set to 0), the input limited by clipping or by one wrap-around.
//
// Result codes: kOk (0), kDspErrMemory (1) when the instance cannot be
// allocated, kBadArgument (2) for a refused argument (the previous value
// stays in force).

class CBitCrushIf {
public:
    static constexpr int kOk = 0;
    static constexpr int kNoMemory = 1;
    static constexpr int kBadArgument = 2;

    // The parameters with their accepted ranges (bounds included).
    enum BitCrushParameter_t : int {
        kBitDepth = 0,         // bits, 1 .. 32 (16 at creation; the whole part is used)
        kDownsample = 1,       // samples, 1 .. 128 (1; the whole part is used)
        kClipThreshold = 2,    // dB, -100 .. 0 (0; a whole part of 0 acts as 0 dB)
        kOverflow = 3,         // above 0.5: wrap around instead of clipping (0)
        kNumOfParameters = 4
    };

    // Sets `out` to null; kBadArgument when channels < 1, else a new engine
    // in `out` and kOk.
    static int CreateInstance(CBitCrushIf*& out, float sampleRate, int channels);
    // kBadArgument for null; else destroys the engine, nulls `p`, kOk.
    static int DestroyInstance(CBitCrushIf*& p);

    virtual ~CBitCrushIf() = default;

    // Processes `frames` samples of every channel from in[c] to out[c] (the
    // same arrays allowed); kBadArgument for null arrays or frames < 1. The
    // downsample counter is one for all channels and runs on across calls:
    // channel 1 continues where channel 0 stopped.
    virtual int Process(float** in, float** out, int frames) = 0;
    // kBadArgument for a value outside the parameter's range. Setting the
    // downsample factor also sets the counter to it (the next sample is kept).
    virtual int SetParam(BitCrushParameter_t parameter, float value) = 0;
    // The value as set (not truncated).
    virtual float GetParam(BitCrushParameter_t parameter) const = 0;
    // A bypassed engine copies input to output.
    virtual int SetBypass(bool bypass) = 0;
    virtual bool GetBypass() const = 0;
    // The counter to the downsample factor.
    virtual int Reset() = 0;
};

// The input limiters of the processing, on the input scaled to -0.5 .. 0.5.
// Clipping: to -0.5 .. 0.5.
void ClipSample(float& x);
// One wrap-around: above 0.5 x - 1, below -0.5 x + 1.
void OverflowSample(float& x);

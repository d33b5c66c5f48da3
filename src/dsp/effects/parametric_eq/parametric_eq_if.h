#pragma once
// The parametric equaliser engine's interface: one first- or second-order
// section per channel, of one of thirteen shapes, set by a centre or cut-off
// frequency, a Q and a gain in dB. Buffers are planar (one float array per
// channel), processed in place or from input to output.
//
// Result codes: kOk (0) on success, kBadArgument (2) for a refused argument
// (the previous value stays in force), kDspErrMemory when the instance
// cannot be allocated.

class CParametricEqIf {
public:
    static constexpr int kOk = 0;
    static constexpr int kBadArgument = 2;

    // The response shape; the settings pane lists them in this order.
    enum EqType_t : int {
        kLowPass1 = 0,   // first-order low-pass: fc
        kLowPass2 = 1,   // second-order low-pass: fc, Q
        kHighPass1 = 2,  // first-order high-pass: fc
        kHighPass2 = 3,  // second-order high-pass: fc, Q
        kBandPass2 = 4,  // second-order band-pass (0 dB peak): fc, Q
        kLowShelf1 = 5,  // first-order low shelf: fc, gain
        kLowShelf2 = 6,  // second-order low shelf: fc, Q, gain
        kHighShelf1 = 7, // first-order high shelf: fc, gain
        kHighShelf2 = 8, // second-order high shelf: fc, Q, gain
        kPeak2 = 9,      // second-order peak: fc, Q, gain
        kNotch2 = 10,    // second-order notch: fc, Q
        kAllPass1 = 11,  // first-order all-pass: fc
        kAllPass2 = 12,  // second-order all-pass: fc, Q
        kNumOfTypes = 13
    };

    // The parameters, with their accepted ranges (bounds included).
    enum EqParameter_t : int {
        kFrequency = 0, // Hz, 10 .. 20000 (1000 at creation)
        kQ = 1,         // 0.1 .. 24 (1 at creation)
        kGain = 2,      // dB, -24 .. 24 (0 at creation)
        kNumOfParameters = 3
    };

    // Sets `instance` to null; kBadArgument when channels < 1, else a new
    // engine in `instance` and kOk. The sample rate is taken as given.
    static int CreateInstance(CParametricEqIf*& instance, float sampleRate, int channels);
    // kBadArgument for null; else destroys the engine, nulls `instance`, kOk.
    static int DestroyInstance(CParametricEqIf*& instance);

    virtual ~CParametricEqIf() = default;

    // Filters `frames` samples of every channel from in[c] to out[c] (in and
    // out may be the same arrays); kBadArgument for null arrays or frames < 1.
    virtual int Process(float** in, float** out, int frames) = 0;
    // kBadArgument for a type outside 0 .. 12 (the type stays).
    virtual int SetType(EqType_t type) = 0;
    virtual EqType_t GetType() const = 0;
    // kBadArgument for an unknown parameter or a value outside its range.
    virtual int SetParam(EqParameter_t parameter, float value) = 0;
    virtual float GetParam(EqParameter_t parameter) const = 0;
    // The magnitude of the configured response at `frequency` Hz, in dB,
    // whatever the bypass flag says. Changes nothing in the engine, so it may
    // run while another thread processes; not while another thread sets.
    virtual float GetMagnitudeInDb(float frequency) const = 0;
    virtual int SetAddDenormalNoise(bool add) = 0;
    virtual bool GetAddDenormalNoise() const = 0;
    // A bypassed engine copies input to output and keeps its state.
    virtual int SetBypass(bool bypass) = 0;
    virtual bool GetBypass() const = 0;
    // Clears the filter state of every channel.
    virtual int Reset() = 0;
};

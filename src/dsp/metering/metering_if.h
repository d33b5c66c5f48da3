#pragma once
// Level meters of the signal-processing engines. One meter measures one
// multichannel stream of interleaved float frames: every input sample becomes
// the meter reading after the meter's ballistics (rectification or squaring,
// an optional weighting filter, attack and release smoothing, an optional
// scale and an optional conversion to decibels), and the meter keeps
// per-channel maxima of those readings.
//
// Meters are created and destroyed only through CreateInstance and
// DestroyInstance; the operations are called through this interface.
// Creation allocates everything; Process and ApplyFilterFunction allocate
// nothing and take no lock, so they may run in an audio callback. One caller
// at a time per meter.
#include "dsp/base/dsp_allocator.h"
#include "dsp/base/dsp_result.h"

#include <cstddef>

class CMeteringIf : public dspAllocated {
public:
    enum MeterTypes_t : int {
        kMeterPPM = 0,            // peak programme meter: 10 ms rise, 1500 ms decay
        kMeterPPMFall2400 = 1,    // 5 ms attack, 24 dB fall in 2400 ms, calibrated on a 1 kHz sine
        kMeterPPMFall2800 = 2,    // 10 ms attack, 24 dB fall in 2800 ms, calibrated on a 1 kHz sine
        kMeterRMS = 3,            // 300 ms
        kMeterVU = 4,             // 2.1 Hz VU ballistics
        kMeterLeqA = 5,           // A-weighted Leq (approximation of the weighting curve)
        kMeterLeq1770 = 6,        // K-weighted Leq of ITU-R BS.1770
        kMeterTruePeakFast = 7,   // true peak through cubic Hermite interpolation (x4.13)
        kMeterTruePeak = 8,       // true peak through the x4 (x6 below 44100 Hz) FIR upsampler
        kNumMeterTypes = 9,
    };
    enum Parameters_t : int {
        kParamAttack = 0,         // attack or integration time, ms
        kParamRelease = 1,        // release or fall time, ms
    };
    enum Maxima_t : int {
        kMaxLastBlock = 0,        // maxima of the readings of the last Process call
        kMaxOverall = 1,          // maxima since creation or the last Reset
    };
    // Kind argument of GetVersion (see DspVersionKind).
    using Version_t = int;

    // Sets out to null, then builds a meter of the given type. kDspOk;
    // kDspErrInvalidArgument for a type outside 0 .. 8; kDspErrSampleRate for
    // a sample rate not above 0; kDspErrChannels for a channel count below 1;
    // kDspErrMemory when memory could not be had.
    // Types 1 and 2 calibrate their scale on a long test signal here (and in
    // every SetParam): never create or set them on the audio thread.
    static int CreateInstance(CMeteringIf*& out, int sampleRate, int channels, CMeteringIf::MeterTypes_t type);
    // kDspErrInvalidArgument for a null pointer; otherwise destroys the meter,
    // sets p to null, kDspOk.
    static int DestroyInstance(CMeteringIf*& p);
    // Version 2.1.4, build 580: kind 1 gives 1, kind 2 gives 4, kind 3 gives
    // 580, any other kind 2.
    static int GetVersion(CMeteringIf::Version_t kind);
    // "Mar 15 2014".
    static const char* GetBuildDate();

    // Meters the frames x channels interleaved floats of in and writes one
    // reading per sample to out (same layout). in and out may be the same array.
    // kDspOk.
    virtual int Process(float* in, float* out, int frames) = 0;
    // Copies in to out (with the denormal noise when it is on) and, for the
    // weighted Leq types 5 and 6, runs their weighting filter on out. kDspOk.
    virtual int ApplyFilterFunction(float* in, float* out, int frames) = 0;
    // kDspErrInvalidArgument for a negative value or an unknown parameter
    // (nothing changes); else kDspOk.
    virtual int SetParam(CMeteringIf::Parameters_t param, float value) = 0;
    // The value last set for the parameter (0 for an unknown parameter).
    virtual float GetParam(CMeteringIf::Parameters_t param) = 0;
    virtual int SetAddDenormalNoise(bool on) = 0;
    virtual bool GetAddDenormalNoise() = 0;
    virtual int SetOutputInDB(bool on) = 0;
    virtual bool GetOutputInDB() = 0;
    // Copies the per-channel maxima (channels floats) to out. With decibel
    // output they are decibel readings, never below the reading of silence
    // (-340 dB). kDspErrInvalidArgument for a null out or an unknown
    // selection; else kDspOk.
    virtual int GetMax(CMeteringIf::Maxima_t which, float* out) = 0;
    // keepState true keeps the smoothing and filter state and the scale and
    // restarts only the overall maxima; false also clears the state and sets
    // the scale back to 1. kDspOk.
    virtual int Reset(bool keepState) = 0;
    virtual ~CMeteringIf() = default;

protected:
    CMeteringIf() = default;
    CMeteringIf(const CMeteringIf&) = delete;
    CMeteringIf& operator=(const CMeteringIf&) = delete;
};

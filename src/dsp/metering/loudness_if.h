#pragma once
// Programme loudness, loudness range and momentary and short-term loudness of
// a multichannel stream after ITU-R BS.1770 and EBU R128: K-weighting,
// channel-weighted mean-square energy, an absolute gate at -70 LUFS and a
// relative gate 10 LU (programme loudness) or 20 LU (loudness range) below
// the absolute-gated mean.
//
// Meters are created and destroyed only through CreateInstance and
// DestroyInstance; the operations are called through this interface.
// Creation allocates everything that Process needs (the gating-block store is
// sized from the announced length), so Process allocates nothing; only the
// loudness range allocates and sorts. No locking: one thread per meter.
#include "dsp/base/dsp_allocator.h"
#include "dsp/base/dsp_result.h"

#include <cstddef>

class CLoudnessIf : public dspAllocated {
public:
    // Per channel: the weight of the channel in the loudness sum.
    enum ChannelType_t : int {
        kChannelNormal = 0,   // weight 1 (any value but the two below)
        kChannelSurround = 1, // weight +1.5 dB (1.4125376)
        kChannelUnused = 2,   // weight 0: left out of the measurement
    };
    // Kind argument of GetVersion (see DspVersionKind).
    using Version_t = int;

    // The reading of a loudness that is not defined (no measured block yet,
    // no block in the range): the loudness of an energy of 0, about -379.99.
    static const float kfUndefinedLUFS;
    // The programme loudness when blocks were measured but none passed the gates.
    static constexpr float kfMinLUFS = -120.f;

    // Builds the EBU R128 meter: out is set to null first and holds the meter
    // on success. lengthInFrames caps the measurement: blocks past it are
    // filtered and windowed but not stored. blockSize is the largest number of
    // frames the meter interleaves at once (longer Process calls are split).
    // kDspOk; kDspErrInvalidArgument for a rate, channel count, length or
    // block size not above 0 and for a rate too low for the gating windows;
    // kDspErrChannels for more than 64 channels; kDspErrMemory when memory
    // could not be had.
    static int CreateInstance(CLoudnessIf*& out, int sampleRate, int channels, unsigned long long lengthInFrames,
                              int blockSize);
    // kDspErrInvalidArgument when p is null or not an EBU R128 meter (nothing
    // destroyed); otherwise destroys it, sets p to null, kDspOk.
    static int DestroyInstance(CLoudnessIf*& p);
    // Version 2.1.4, build 580: kind 1 gives 1, kind 2 gives 4, kind 3 gives
    // 580, any other kind 2.
    static int GetVersion(CLoudnessIf::Version_t kind);
    // "Mar 15 2014".
    static const char* GetBuildDate();

    // Weights every channel by its type (one value per channel); null is ignored.
    virtual void SetChannelConfig(const CLoudnessIf::ChannelType_t* types) = 0;
    // Measures `frames` frames of the non-interleaved channel arrays (one per
    // channel). kDspOk; kDspErrInvalidArgument for null arrays or a negative
    // count.
    virtual int Process(const float* const* channels, int frames) = 0;
    // Loudness of the last 400 ms (or of what has arrived of them), LUFS.
    virtual float GetMomentaryLoudness() const = 0;
    // Loudness of the last 3 s (or of what has arrived of them), LUFS.
    virtual float GetShortTermLoudness() const = 0;
    virtual float GetMaximumMomentaryLoudness() const = 0;
    virtual float GetMaximumShortTermLoudness() const = 0;
    // Gated loudness of everything measured, LUFS.
    virtual float GetProgrammeLoudness() const = 0;
    // Loudness range, LU.
    virtual float GetLoudnessRange() const = 0;
    // Loudness range, LU, with its low and high bounds in LUFS.
    virtual float GetLoudnessRange(float& low, float& high) = 0;
    virtual bool IsRunning() const = 0;
    // Drops the measured blocks at the next Process; filter, windows and
    // flags stay.
    virtual void Reset() = 0;
    virtual void Pause() = 0;
    virtual void Start() = 0;
    // Empties the windows at once and drops the measured blocks at the next
    // Process; the K-weighting filter keeps running.
    virtual void ResetInstance() = 0;
    virtual ~CLoudnessIf() = default;

protected:
    CLoudnessIf() = default;
    CLoudnessIf(const CLoudnessIf&) = delete;
    CLoudnessIf& operator=(const CLoudnessIf&) = delete;
};

#pragma once
// Time-stretch and pitch-shift engine: turns a stream of input frames into
// output blocks of a fixed size whose duration is scaled by a stretch factor
// and whose pitch is scaled by a pitch factor, independently of each other.
//
// Pull model: before each block ask GetFramesNeeded(), supply that many
// frames to ProcessData, which delivers exactly one block. Typical use:
//   CreateInstance(e, 128, 2, rate, kProcModeStandard); SetStereoInputMode(0);
//   GetMaxFramesNeeded(0.1, 1.0) to size the caller's arrays; Reset();
//   SetStretchQPitchFactor(1.0, 1.0, false); then per block:
//   SetStretchPitchQFactor(stretch, pitch, false); GetFramesNeeded();
//   ProcessData(in, n, out).
//
// The stretch factor is the duration factor (2 doubles the length); the
// phase vocoder stretches by stretch x pitch, the resampler then applies the
// pitch. Processing allocates nothing and takes no lock; one thread drives an
// engine. GetTimePos and GetFramesBuffered may be read from another thread:
// they answer the values published at the end of the last ProcessData, Reset
// or factor setting.
#include "dsp/base/dsp_allocator.h"
#include "dsp/base/dsp_result.h"
#include "dsp/timestretch/stretch_mc_if.h"

#include <cstddef>
#include <cstdint>

class CStretchIf : public CStretchMCIf, public dspAllocated {
public:
    // Kind argument of GetVersion (see DspVersionKind).
    using Version_t = int;

    // Builds an engine delivering blocks of blockSize frames (1 .. 4 N) for
    // 1 or 2 channels. kDspErrInvalidArgument for another channel count (out
    // untouched); otherwise out is set to null first, then
    // kDspErrInvalidArgument for another block size, kDspErrSampleRate for a
    // sample rate that is not a positive number, kDspErrMemory when memory
    // could not be had, or kDspOk with out holding the engine.
    static int CreateInstance(CStretchIf*& out, int blockSize, int channels, float sampleRate,
                              CStretchIf::_stretch_proc_mode mode);
    // Destroys a non-null p; kDspOk.
    static int DestroyInstance(CStretchIf* p);
    // Kind 3 (build) gives 1271, kind 2 (patch) gives 9, any other kind 2.
    static int GetVersion(CStretchIf::Version_t which);
    // "Feb 18 2014".
    static const char* GetBuildDate();

    virtual ~CStretchIf() = default;

    // Appends numIn frames of every in[channel] (never more than the input
    // buffer holds), processes hops until a block is ready and copies it to
    // out[channel] (blockSize floats each). kDspOk when a block was delivered;
    // -1 when the input did not suffice (out untouched, the input kept). A null
    // in while less than one input hop is buffered runs one hop over silence
    // to flush the vocoder's tail.
    virtual int ProcessData(float** in, int numIn, float** out) = 0;
    // Sets the block size (ignored outside 1 .. 4 N) and answers GetFramesNeeded().
    virtual int GetFramesNeeded(int blockSize) = 0;
    // Input frames the next ProcessData needs to deliver a block: a multiple
    // of the input hop, 0 when enough is buffered.
    virtual int GetFramesNeeded() = 0;
    // The larger of the frame counts needed for the pair under both
    // quantisations; afterwards the factors in force before are set again.
    // -1 when the pair is refused.
    virtual int GetMaxFramesNeeded(float stretch, float pitch) = 0;
    // Keeps the pitch exact and quantises the stretch (written back). Each
    // factor must be finite and positive, the pitch within 0.25 .. 4 and the
    // product within 0.1 .. 10; else kDspErrInvalidArgument and nothing
    // changes (kDspOk when set).
    virtual int SetStretchQPitchFactor(float& stretch, float pitch, bool keepOutputLength) = 0;
    // Keeps the stretch exact and quantises the pitch (written back); the
    // same checks.
    virtual int SetStretchPitchQFactor(float stretch, float& pitch, bool keepOutputLength) = 0;
    // Empties every buffer and restarts priming; keeps the factors. Set the
    // factors again right after it: that establishes the start-up offset.
    virtual int Reset() = 0;
    // Delivers what remains after the input has ended: blockSize when a full
    // block was made, else the frames copied out (0 when none), -1 while the
    // start-up offset is still running.
    virtual int FlushBuffer(float** out) = 0;
    // Output frames buffered (negative while the start-up offset runs).
    virtual int GetFramesBuffered() = 0;
    // kDspErrNotApplicable unless the engine has exactly 2 channels; else
    // stores the mode, kDspOk.
    virtual int SetStereoInputMode(CStretchMCIf::_StretchStereoInputMode_ mode) = 0;
    // Limits the processed band to hz (clamped to the Nyquist frequency); kDspOk.
    virtual int SetCutOffFreq(float hz) = 0;
    // Input frame of the next output frame that ProcessData will deliver
    // (negative during the start-up).
    virtual int64_t GetTimePos() = 0;

protected:
    CStretchIf() = default;
    CStretchIf(const CStretchIf&) = delete;
    CStretchIf& operator=(const CStretchIf&) = delete;
};

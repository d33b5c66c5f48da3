#pragma once
// Band-limited sample-rate converter for interleaved multichannel blocks, by
// windowed-sinc interpolation: one wing of a Kaiser-windowed sinc (beta 9)
// tabulated 256 times per zero crossing, linear interpolation between table
// entries, 15-bit fixed-point time phases. The ratio is given afresh with
// every call as an input and an output rate. When downsampling, the filter is
// stretched (its cut-off lowered) in proportion and its reach grows.
//
// The first call after creation or a reset keeps the first R input frames
// (the filter reach) as look-ahead, so it returns R frames fewer than a
// later call would; the first output lies at the time of the first input.
// Later calls convert everything given to them. Per call the number of
// outputs is ceil(frames x factor) give or take the time carried over. When a
// later call downsamples more strongly, the reach grows by d frames and d more
// input frames are held back, so the look-ahead always covers the filter.
//
// Derived classes hold the sample type: CResampleFloat (32-bit float) and
// CResampleInt (16-bit integer). The plain-function interface of resample.h
// is the published way to use them. Every allocation happens in Init, except
// the growth of the fixed-output buffer. One thread at a time.
#include "dsp/base/dsp_allocator.h"

#include <cstddef>
#include <cstdint>

class CResampleBase : public dspAllocated {
public:
    enum SampleType_t : int {
        kSampleFloat = 0,
        kSampleInt16 = 1,
    };

    virtual ~CResampleBase();
    CResampleBase(const CResampleBase&) = delete;
    CResampleBase& operator=(const CResampleBase&) = delete;

    // Builds and initialises an instance; out is null unless the result is 0.
    // 5000003 for a sample type other than 0 and 1, zero crossings outside
    // 1 .. 120 or a block size below 1; 5000005 for a channel count below 1;
    // 1000001 when memory could not be had.
    static int Create(CResampleBase*& out, int sampleType, int zeroCrossings, int maxBlockFrames,
                      int channels, int userArg);
    // Deletes p when not null; 0.
    static int Destroy(CResampleBase* p);

    // Converts `frames` interleaved frames of `channels` channels (the count
    // given at creation; at most the block size frames are read) from `in`
    // into `out`; returns the output frames written. out may be the same
    // array as in. Rates must be finite and positive with outputRate /
    // inputRate within 1/1000 .. 1000; otherwise nothing happens and 0 is
    // returned.
    virtual int Process(const char* in, char* out, float inputRate, float outputRate, unsigned channels,
                        unsigned frames);
    // Restarts the stream (the frames pending in the fixed-output buffer are kept). 0.
    virtual int Reset();
    // Allocates the sample buffer, the tables and the fixed-output buffer and
    // fills the tables: 0, or 1000001.
    virtual int Init();
    virtual void DeInit();
    // Fills the filter table T and its difference table D (length entries each).
    virtual void InitTables(int length) = 0;

    // Delivers exactly outFrames frames whenever the conversion (plus what
    // an earlier call left pending) has that many, keeping the rest pending;
    // otherwise delivers all it has. Returns the frames written to out.
    int ProcessFixedOutput(const char* in, char* out, float inputRate, float outputRate, int channels,
                           int frames, int outFrames);

    // Input frames to pass for outFrames more output frames (0 when none are needed).
    int getNumOfSamplesNeeded(int outFrames, float inputRate, float outputRate) const;
    int GetNumFramesNeededFixedOutput(int outFrames, float inputRate, float outputRate) const;

    // sin(roll-off pi x) / (pi x), 1 at x = 0.
    float sinc(float x) const;
    // Kaiser window I0(beta sqrt(1 - u^2)) / I0(beta), u = x / (length - 1).
    float window(float x, int length) const;
    // Modified Bessel function of the first kind, order 0, by its power series.
    static float Bessel(float x);

    int GetZeroCrossings() const { return m_iZeroCrossings; }
    int GetTableLength() const { return m_iTableLength; }
    int GetFilterReach() const { return m_iReach; }
    int GetTableStep() const { return m_iTableStep; }
    float GetRollOff() const { return m_fRollOff; }
    int GetPendingFrames() const { return m_iPendingFrames; }
    int GetChannels() const { return m_iChannels; }
    bool IsIntegerType() const { return m_iSampleSize == 2; }

protected:
    CResampleBase(int zeroCrossings, int maxBlockFrames, int channels, int userArg, int sampleSize);

    // Writes `count` outputs of channel c at stride `channels` into out,
    // the first at time `time` (input frames from the origin), each next one
    // `step` later; returns the time after the last output. S (m_iTableStep)
    // is set for the factor.
    virtual double ResampleData(int c, double time, double step, int count, float gain, char* out) = 0;

    // Table arrays (T, D) and the sample origin, for the derived classes.
    void* m_pTable = nullptr;
    void* m_pDiff = nullptr;
    char* origin() const { return m_pcBase + static_cast<std::ptrdiff_t>(m_iOriginFrame) * frameBytes(); }

    const int m_iZeroCrossings;
    const int m_iTableLength;        // L = zero crossings x 256
    const int m_iSampleSize;         // bytes per sample: 4 or 2
    int m_iTableStep = 32768;        // S: 1/128 table entries per input frame
    int m_iEntriesPerZeroCrossing = 256;
    const float m_fRollOff;
    const float m_fBeta = 9.0f;
    int m_iChannels;

private:
    int processBlock(const char* in, char* out, float factor, int frames);
    void growReach(float factor);
    int outputCount(float factor, int frames) const;
    void rebase(int consumed, int end);
    int frameBytes() const { return m_iChannels * m_iSampleSize; }
    bool ensureFixedCapacity(int64_t samples);
    static bool usableRates(float inputRate, float outputRate);
    int holdFor(float factor) const;

    const int m_iMaxBlockFrames;
    const int m_iUserArg;            // stored, without effect
    int m_iLastCreep = 0;            // frames the time had drifted past the reach
    int m_iReach;                    // R, only grows
    int m_iAppend;                   // W: where input is appended, from the origin
    int m_iProcess;                  // Q
    int m_iLastOutput = 0;
    int m_iBuffered = 0;             // B
    int m_iMaxReach;                 // largest R the buffer holds (factor 1/1000)
    int m_iHold;                     // input frames still held back as look-ahead
    bool m_bFirstCall = true;        // no conversion since creation or the last reset
    int m_iOriginFrame = 0;          // physical frame of the origin in the sample buffer
    int m_iInitialOrigin = 0;
    int m_iBufferFrames = 0;         // physical frames of the sample buffer
    double m_dTime;                  // next output time, input frames from the origin
    int m_iPendingFrames = 0;        // fixed-output buffer
    int m_iFixedCapacity = 0;        // samples
    char* m_pcFixed = nullptr;
    char* m_pcBase = nullptr;        // sample buffer
};

#pragma once
// The detector's input filter: a second-order Butterworth high-pass per
// channel (filter type 4, the only one the detector selects). Parameters
// take effect at the next Process. Below a cut-off of 0.005 x the sample
// rate the filter passes its input unchanged.
#include "dsp/base/dsp_allocator.h"

namespace dspKeyScan {

class CEqIf : public dspAllocated {
public:
    enum _EQ_Modes : int {
        kHighPass = 4,
    };

    // out is null unless the result is 0. 0; 5000003 for a rate not above 0,
    // fewer than one channel or a type other than kHighPass; 1000001 when
    // memory could not be had.
    static int CreateInstance(CEqIf*& out, int sampleRate, int channels, CEqIf::_EQ_Modes type);
    // 5000003 for null; else destroys it, p becomes null, 0.
    static int DestroyInstance(CEqIf*& p);

    // Interleaved frames of all channels; out may equal in.
    virtual void Process(const float* in, float* out, int frames) = 0;
    // One array per channel; out[c] may equal in[c].
    virtual void Process(const float** in, float** out, int frames) = 0;
    virtual void SetFilterParameter(float frequency, float gainDb, float quality) = 0;
    virtual void GetFilterParameter(float* frequency, float* gainDb, float* quality) const = 0;
    virtual CEqIf::_EQ_Modes GetFilterType() const = 0;
    // Clears the filter memory.
    virtual void Reset() = 0;
    virtual ~CEqIf() = default;

protected:
    CEqIf() = default;
};

class CEQ : public CEqIf {
public:
    CEQ(int sampleRate, int channels);
    ~CEQ() override;
    CEQ(const CEQ&) = delete;
    CEQ& operator=(const CEQ&) = delete;

    int Init();
    void Process(const float* in, float* out, int frames) override;
    void Process(const float** in, float** out, int frames) override;
    void SetFilterParameter(float frequency, float gainDb, float quality) override;
    void GetFilterParameter(float* frequency, float* gainDb, float* quality) const override;
    CEqIf::_EQ_Modes GetFilterType() const override { return kHighPass; }
    void Reset() override;

private:
    struct State {
        float x1, x2, y1, y2;
    };
    void updateCoefficients();
    // One sample through the filter of `s`; `offset` is added to the stored y2.
    float step(State& s, float x, float offset) const;

    float m_fSampleRate;
    int m_iChannels;
    float m_fFrequency = 0.f;
    float m_fGainDb = 0.f;
    float m_fQuality = 1.f;
    bool m_bChanged = true;
    bool m_bBypass = true;
    float m_b0 = 1.f, m_b1 = 0.f, m_b2 = 0.f, m_a1 = 0.f, m_a2 = 0.f;
    State* m_pState = nullptr;  // one per channel
};

} // namespace dspKeyScan

#pragma once
// Two biquad sections in cascade per channel (direct form II, float state), the
// weighting filter of the Leq meters: w = x - a1 w1 - a2 w2,
// y = b0 w + b1 w1 + b2 w2; stage 1 feeds stage 2.
namespace dspMetering {

struct BiquadCoeffs {
    double b0, b1, b2, a1, a2;
};

class CWeightingFilter {
public:
    CWeightingFilter() = default;
    ~CWeightingFilter();
    CWeightingFilter(const CWeightingFilter&) = delete;
    CWeightingFilter& operator=(const CWeightingFilter&) = delete;

    // Allocates the zeroed state of `channels` channels; false when memory could not be had.
    bool Init(int channels);
    // Stores the coefficients as float.
    void SetCoeffs(const BiquadCoeffs& stage1, const BiquadCoeffs& stage2);
    // Filters frames x channels interleaved floats in place.
    void Process(float* buffer, int frames);
    void ClearState();

    // Coefficients as stored: b of stage 1 and 2, then the negated feedback.
    const float* Numerator(int stage) const { return stage == 0 ? m_afB1 : m_afB2; }
    const float* NegFeedback(int stage) const { return stage == 0 ? m_afNegA1 : m_afNegA2; }

    // ITU-R BS.1770 K-weighting at fs (the standard's table at exactly 48000 Hz).
    static void KWeighting(double fs, BiquadCoeffs& stage1, BiquadCoeffs& stage2);
    // A-weighting approximation: a band pass at 2700 Hz and a high pass at 120 Hz.
    static void AWeighting(float fs, BiquadCoeffs& stage1, BiquadCoeffs& stage2);

private:
    // One channel's memory: stage 1 w[n-1], w[n-2], stage 2 w[n-1], w[n-2].
    struct Memory {
        float w11;
        float w12;
        float w21;
        float w22;
    };
    Memory memoryOf(int c) const;
    void keep(int c, const Memory& m);

    float m_afB1[3] = {1.f, 0.f, 0.f};
    float m_afB2[3] = {1.f, 0.f, 0.f};
    float m_afNegA1[2] = {0.f, 0.f};
    float m_afNegA2[2] = {0.f, 0.f};
    // Per channel: stage 1 w[n-1], w[n-2], stage 2 w[n-1], w[n-2].
    float* m_apfState[4] = {nullptr, nullptr, nullptr, nullptr};
    int m_iChannels = 0;
};

} // namespace dspMetering

#pragma once
// The parametric equaliser engine: one section per channel in transposed
// direct form II, single precision. Coefficients are recomputed at the start
// of the next block after a change, never per sample.
#include "dsp/base/dsp_allocator.h"
#include "dsp/effects/common/denormal_noise.h"
#include "dsp/effects/parametric_eq/eq_design.h"
#include "dsp/effects/parametric_eq/parametric_eq_if.h"

namespace fxParamEQ {

class CParametricEq : public CParametricEqIf, public dspAllocated {
public:
    CParametricEq(float sampleRate, int channels);
    ~CParametricEq() override;
    CParametricEq(const CParametricEq&) = delete;
    CParametricEq& operator=(const CParametricEq&) = delete;

    // False when the per-channel state could not be allocated.
    bool IsComplete() const { return m_pState != nullptr; }

    int Process(float** in, float** out, int frames) override;
    int SetType(EqType_t type) override;
    EqType_t GetType() const override { return m_eType; }
    int SetParam(EqParameter_t parameter, float value) override;
    float GetParam(EqParameter_t parameter) const override;
    float GetMagnitudeInDb(float frequency) const override;
    int SetAddDenormalNoise(bool add) override;
    bool GetAddDenormalNoise() const override { return m_bAddNoise; }
    int SetBypass(bool bypass) override;
    bool GetBypass() const override { return m_bBypass; }
    int Reset() override;

private:
    struct ChannelState {
        float s0;
        float s1;
    };

    EqCoefficients design() const;
    void processChannel(const float* in, float* out, int frames, ChannelState& state) const;

    float m_fSampleRate;
    int m_iNumChannels;
    float m_afParam[kNumOfParameters] = {1000.f, 1.f, 0.f};
    EqCoefficients m_coeffs;
    ChannelState* m_pState = nullptr;
    float m_afNoise[fxpack::kNoiseTableLength];
    bool m_bStale = true;
    bool m_bAddNoise = true;
    bool m_bBypass = false;
    EqType_t m_eType = kLowPass2;
};

} // namespace fxParamEQ

#pragma once
// Common state and behaviour of every level meter: the denormal noise, the
// coefficients from the two time parameters, the per-channel smoothing state,
// the maxima, the scale and the decibel flag. A meter type overrides the three
// steps InternPreProcess (rectify, square or filter), InternProcess (smooth)
// and InternPostProcess (scale and decibels) that Process runs in turn.
#include "dsp/metering/metering_if.h"

namespace dspMetering {

class CMetering : public CMeteringIf {
public:
    int Process(float* in, float* out, int frames) override;
    int ApplyFilterFunction(float* in, float* out, int frames) override;
    int SetParam(CMeteringIf::Parameters_t param, float value) override;
    float GetParam(CMeteringIf::Parameters_t param) override;
    int SetAddDenormalNoise(bool on) override;
    bool GetAddDenormalNoise() override;
    int SetOutputInDB(bool on) override;
    bool GetOutputInDB() override;
    int GetMax(CMeteringIf::Maxima_t which, float* out) override;
    int Reset(bool keepState) override;
    ~CMetering() override;

    // The attack coefficient of `ms` for this meter's type (1.0 below 0.01 ms).
    float CalcFilterCoeff(float ms) const;
    // The per-sample factor that lowers a reading by 24 dB in `ms`.
    float CalcDecayCoeff(float ms) const;
    float GetScale() const { return m_fScale; }
    void SetScale(float scale) { m_fScale = scale; }
    // The noise step of Process alone: out = in + noise (in may equal out).
    void AddDenormalNoise(float* in, float* out, int frames);

    // 0 when construction got all its memory, else 1000001.
    int GetInitError() const { return m_iInitError; }
    int GetNumChannels() const { return m_iChannels; }
    int GetSampleRate() const { return m_iSampleRate; }
    CMeteringIf::MeterTypes_t GetMeterType() const { return m_eType; }
    float GetAttackCoeff() const { return m_fAttack; }
    float GetReleaseCoeff() const { return m_fRelease; }

    static constexpr int kNoiseTableLength = 512;
    static constexpr float kNoMaximum = -1e20f;

protected:
    CMetering(int sampleRate, int channels, CMeteringIf::MeterTypes_t type);

    // Base steps: absolute value; one-pole smoothing s += (x - s) * attack;
    // scale, then 20 log10 when decibel output is on.
    virtual int InternPreProcess(float* buffer, int frames);
    virtual int InternProcess(float* buffer, int frames);
    virtual int InternPostProcess(float* buffer, int frames);

    // The power-reading types (3, 5, 6): 10 log10 or square root, no scale.
    int PostProcessPower(float* buffer, int frames);
    // Allocates channels floats (zeroed); records a memory failure when it cannot.
    float* allocChannelFloats();
    void setInitError() { m_iInitError = 1000001; }
    bool isPeakFallType() const;

    int m_iSampleRate;
    int m_iChannels;
    CMeteringIf::MeterTypes_t m_eType;
    float m_fAttack = 1.f;
    float m_fRelease = 0.f;
    float m_afParam[2] = {0.f, 0.f};
    float* m_pfState = nullptr;            // per-channel smoothing state
    bool m_bAddDenormalNoise = true;
    bool m_bOutputInDB = true;
    float* m_pfNoise = nullptr;            // kNoiseTableLength floats of about +-1e-16
    float* m_pfMaxLastBlock = nullptr;
    float* m_pfMaxOverall = nullptr;
    float m_fScale = 1.f;
    int m_iInitError = 0;

private:
    void fillNoiseTable();
    void applyParam(int param, float value);
};

} // namespace dspMetering

#pragma once
// VU meter (type 4): the rectified input through a 2.1 Hz low pass (a biquad
// in double), negative outputs read as 0. With an integration time other than
// exactly 300 ms the one-pole smoothing of that time is used instead.
#include "dsp/metering/metering.h"

namespace dspMetering {

class CVU : public CMetering {
public:
    CVU(int sampleRate, int channels, CMeteringIf::MeterTypes_t type);
    ~CVU() override;

    int Reset(bool keepState) override;

protected:
    int InternProcess(float* buffer, int frames) override;

private:
    void processVuFilter(float* buffer, int frames);
    void processOnePole(float* buffer, int frames);

    float m_fB0 = 0.f;
    float m_fB1 = 0.f;
    float m_fB2 = 0.f;
    double m_dNegA1 = 0.0;
    double m_dNegA2 = 0.0;
    double* m_pdW1 = nullptr;   // per channel w[n-1]
    double* m_pdW2 = nullptr;   // per channel w[n-2]
};

} // namespace dspMetering

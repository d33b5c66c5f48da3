#pragma once
// Small FIR filter of the onset tracker: a delay line and a copy of the
// kernel; each input value shifts the line and yields sum state[j] * kernel[j].
#include <vector>

namespace dspOnsetTracking {

class CFIRFilter {
public:
    static int CreateInstance(CFIRFilter*& out, const float* kernel, int length);
    static int DestroyInstance(CFIRFilter*& p);

    virtual ~CFIRFilter() = default;

    void Process(float* io, int n);
    void Process(const float* in, float* out, int n);
    float ProcessOne(float x);
    void Reset();

private:
    CFIRFilter(const float* kernel, int length);

    std::vector<float> m_state;
    std::vector<float> m_coefficients;
    int m_length;
};

} // namespace dspOnsetTracking

/*
 * Builds and runs the onset tracker's FIR filter. The kernel is copied when the filter is created.
 * Each input sample moves the delay line one step, so that state[0] holds the newest input, and
 * the output is the dot product of the delay line with the kernel. The delay line keeps its
 * history across calls until Reset clears it.
 */
#include "dsp/beat/fir_filter.h"

#include "dsp/base/dsp_result.h"

#include <algorithm>
#include <new>

namespace dspOnsetTracking {

int CFIRFilter::CreateInstance(CFIRFilter*& out, const float* kernel, int length)
{
    out = nullptr;
    if (!kernel || length < 1) {
        return kDspErrInvalidArgument;
    }
    out = new (std::nothrow) CFIRFilter(kernel, length);
    return out ? kDspOk : kDspErrMemory;
}

int CFIRFilter::DestroyInstance(CFIRFilter*& p)
{
    delete p;
    p = nullptr;
    return kDspOk;
}

CFIRFilter::CFIRFilter(const float* kernel, int length)
    : m_state(static_cast<size_t>(length), 0.0f), m_coefficients(kernel, kernel + length), m_length(length)
{
}

float CFIRFilter::ProcessOne(float x)
{
    // Shifting before storing x at index 0 makes state[j] the input from j calls ago, so kernel[j]
    // weights that delay; with a length of 1 the range is empty and nothing moves.
    std::copy_backward(m_state.begin(), m_state.end() - 1, m_state.end());
    m_state[0] = x;
    float sum = 0.0f;
    for (int j = 0; j < m_length; ++j) {
        sum += m_state[j] * m_coefficients[j];
    }
    return sum;
}

void CFIRFilter::Process(float* io, int n)
{
    // Working in place is possible because each out[i] is written only after in[i] has been read.
    Process(io, io, n);
}

void CFIRFilter::Process(const float* in, float* out, int n)
{
    for (int i = 0; i < n; ++i) {
        out[i] = ProcessOne(in[i]);
    }
}

void CFIRFilter::Reset()
{
    std::fill(m_state.begin(), m_state.end(), 0.0f);
}

} // namespace dspOnsetTracking

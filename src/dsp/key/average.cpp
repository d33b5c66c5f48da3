#include "dsp/key/average.h"

#include <cmath>

namespace dsp {
namespace {

constexpr float kKeep = 0.95f;
constexpr float kTake = 0.05f;

} // namespace

float CAverage::Process(const float* in, int n)
{
    float e = m_fValue;
    for (int i = 0; i < n; ++i) {
        e = kKeep * e + kTake * std::fabs(in[i]);
    }
    m_fValue = e;
    return e;
}

} // namespace dsp

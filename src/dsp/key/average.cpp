/*
 * One-pole follower of the rectified input, kept across calls; an n of zero returns it unchanged.
 */
#include "dsp/key/average.h"

#include <cmath>

namespace dsp {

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

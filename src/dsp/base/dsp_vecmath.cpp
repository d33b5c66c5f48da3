#include "dsp/base/dsp_vecmath.h"

#include <bit>
#include <cstdint>

namespace {

constexpr float kLog10E = 0.43429448f;
constexpr float kLog2Of10 = 3.3219281f;

// Natural logarithm of a positive normal float: x = m x 2^e with m in
// [sqrt(1/2), sqrt(2)), ln(m) by a minimax polynomial in m - 1.
inline float lnOf(float x)
{
    const auto bits = std::bit_cast<std::int32_t>(x);
    std::int32_t e = ((bits >> 23) & 0xff) - 127;
    float m = std::bit_cast<float>((bits & 0x007fffff) | 0x3f800000); // 1 .. 2
    const bool high = m > 1.41421356f;
    m = high ? m * 0.5f : m;
    e = high ? e + 1 : e;
    const float f = m - 1.f;
    const float z = f * f;
    float p = 7.0376836292e-2f;
    p = p * f - 1.1514610310e-1f;
    p = p * f + 1.1676998740e-1f;
    p = p * f - 1.2420140846e-1f;
    p = p * f + 1.4249322787e-1f;
    p = p * f - 1.6668057665e-1f;
    p = p * f + 2.0000714765e-1f;
    p = p * f - 2.4999993993e-1f;
    p = p * f + 3.3333331174e-1f;
    const float fe = float(e);
    float y = p * f * z;
    y += -2.12194440e-4f * fe;
    y += -0.5f * z;
    return f + y + 0.693359375f * fe;
}

// 2^t for t within -126 .. 127: 2^round(t) x 2^(t - round(t)), the
// fraction's power by a polynomial of e^x.
inline float exp2Of(float t)
{
    t = t < -126.f ? -126.f : (t > 127.f ? 127.f : t);
    const float shifted = t + (t >= 0.f ? 0.5f : -0.5f);
    const auto n = std::int32_t(shifted);         // nearest whole number
    const float r = (t - float(n)) * 0.69314718f; // ln 2 x fraction, |r| <= 0.35
    const float z = r * r;
    float p = 1.9875691500e-4f;
    p = p * r + 1.3981999507e-3f;
    p = p * r + 8.3334519073e-3f;
    p = p * r + 4.1665795894e-2f;
    p = p * r + 1.6666665459e-1f;
    p = p * r + 5.0000001201e-1f;
    const float y = p * z + r + 1.f;
    return y * std::bit_cast<float>((n + 127) << 23);
}

} // namespace

void dspVecLog10(const float* in, float* out, int n)
{
    for (int i = 0; i < n; ++i) {
        out[i] = lnOf(in[i]) * kLog10E;
    }
}

void dspVecPow10(const float* in, float* out, int n)
{
    for (int i = 0; i < n; ++i) {
        out[i] = exp2Of(in[i] * kLog2Of10);
    }
}

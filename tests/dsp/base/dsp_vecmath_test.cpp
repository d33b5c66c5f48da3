// The array logarithm and power of ten against the library functions in
// double precision, over the ranges the engines use (levels from 1e-24 up,
// gains of -120 .. +120 dB), in place and with lengths that are no multiple
// of a vector.
#include "dsp/base/dsp_vecmath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(DspVecMath, Log10WithinAFewUnitsOfTheLastPlace)
{
    std::vector<float> in;
    for (double e = -24.0; e <= 6.0; e += 0.0137)
        in.push_back(float(std::pow(10.0, e)));
    for (float v : {1.f, 2.f, 0.5f, 1.41421356f, 1.4142137f, 0.70710677f, 3.4e38f, 1.1754944e-38f})
        in.push_back(v);
    std::vector<float> out(in.size());
    dspVecLog10(in.data(), out.data(), int(in.size()));
    double worst = 0.0; // error over the allowance 2e-7 + 2.5e-7 x |log10 x|
    for (std::size_t i = 0; i < in.size(); ++i) {
        const double exact = std::log10(double(in[i]));
        worst = std::max(worst, std::fabs(double(out[i]) - exact) / (2e-7 + 2.5e-7 * std::fabs(exact)));
    }
    EXPECT_LT(worst, 1.0);
    EXPECT_EQ(out[in.size() - 8], 0.f); // log10(1)
}

TEST(DspVecMath, Pow10WithinAMillionthRelativeForGainsOfAHundredAndTwentyDecibels)
{
    std::vector<float> in;
    for (double x = -6.0; x <= 6.0; x += 0.00731)
        in.push_back(float(x));
    for (float v : {0.f, 1.f, -1.f, 0.5f, -0.5f, 6.f, -6.f})
        in.push_back(v);
    std::vector<float> out = in;
    dspVecPow10(out.data(), out.data(), int(out.size())); // in place
    double worst = 0.0;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const double exact = std::pow(10.0, double(in[i]));
        worst = std::max(worst, std::fabs(double(out[i]) - exact) / exact);
    }
    EXPECT_LT(worst, 1e-6);
    EXPECT_EQ(out[in.size() - 7], 1.f); // 10^0
    const float wide[] = {30.f, -30.f, 37.f};
    float far[3];
    dspVecPow10(wide, far, 3);
    EXPECT_NEAR(far[0] / 1e30, 1.0, 1e-5);
    EXPECT_NEAR(far[1] / 1e-30, 1.0, 1e-5);
    EXPECT_NEAR(far[2] / 1e37, 1.0, 1e-5);
    const float huge[] = {100.f, -100.f};
    float clamped[2];
    dspVecPow10(huge, clamped, 2);
    EXPECT_TRUE(std::isfinite(clamped[0]));
    EXPECT_GE(clamped[1], 0.f);
}

} // namespace

/*
 * Tests the vector library's dispatch table and the routines it exposes. dspVecLibDispatcher fills
 * global function-pointer slots such as dspfMalloc, dspfRealAdd_I and dspfFFTCreateInstance, and
 * DspVecLibTest dispatches in SetUp before any routine is called through them. Real routines are
 * checked against double references, with a guard element past the count to catch writes beyond
 * it. Complex routines work on the packed spectrum layout, with bins 0 and N/2 stored as plain
 * reals and the other bins split between a real half and an imaginary half. Some take the complex
 * count N/2 and others the full length N.
 */
#include "dsp/base/dsp_result.h"
#include "dsp/base/dsp_veclib.h"
#include "dsp/base/dsp_vecops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// Float approximation of pi, used as the bound of the principal interval.
constexpr float kPi = 3.1415927f;

class DspVecLibTest : public ::testing::Test {
protected:
    // Fills the slots before each fixture test, since every routine is called through them.
    void SetUp() override { dspVecLibDispatcher(-1); }
};

TEST(DspVecLibDispatchTest, CpuTypeIsUnsetUntilTheFirstDispatch)
{
    // A fresh process, so that no earlier test has dispatched yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // EXPECT_EXIT runs the block in a child process, and the threadsafe style starts the test
    // binary afresh, so no earlier dispatch has filled the slots there. std::_Exit returns the
    // verdict as the exit code without running exit handlers.
    EXPECT_EXIT(
        {
            const bool unsetBefore = dspVecLibGetCPUType() == -1 && dspfMalloc == nullptr;
            dspVecLibDispatcher(-1);
            const bool setAfter = dspVecLibGetCPUType() >= 9 && dspVecLibGetCPUType() <= 11;
            std::_Exit(unsetBefore && setAfter ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(DspVecLibDispatchTest, ConcurrentDispatchFillsEverySlot)
{
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        // Eight threads dispatch at once; afterwards every listed slot must hold a function,
        // whichever thread finished last.
        threads.emplace_back([] { dspVecLibDispatcher(-1); });
    }
    for (auto& t : threads) {
        t.join();
    }
    const void* entries[] = {
        reinterpret_cast<const void*>(dspfMalloc), reinterpret_cast<const void*>(dspfFree),
        reinterpret_cast<const void*>(dspfSetZero), reinterpret_cast<const void*>(dspfRealCalcStd),
        reinterpret_cast<const void*>(dspfRealCalcMean), reinterpret_cast<const void*>(dspfRealFindMax),
        reinterpret_cast<const void*>(dspfRealDotProduct), reinterpret_cast<const void*>(dspfRealMaxVec),
        reinterpret_cast<const void*>(dspfRealAdd_I), reinterpret_cast<const void*>(dspfRealAddC_I),
        reinterpret_cast<const void*>(dspfRealSub_I), reinterpret_cast<const void*>(dspfRealMul_I),
        reinterpret_cast<const void*>(dspfRealMulC_I), reinterpret_cast<const void*>(dspfRealDiv_I),
        reinterpret_cast<const void*>(dspfRealMac_I), reinterpret_cast<const void*>(dspfRealAbs_I),
        reinterpret_cast<const void*>(dspfRealExp_I), reinterpret_cast<const void*>(dspfRealSqrt_I),
        reinterpret_cast<const void*>(dspfRealLn_I), reinterpret_cast<const void*>(dspfRealLThresh_I),
        reinterpret_cast<const void*>(dspfRealHThresh_I), reinterpret_cast<const void*>(dspfRealSinCos),
        reinterpret_cast<const void*>(dspfPrincArg), reinterpret_cast<const void*>(vsqrt_I_MAC),
        reinterpret_cast<const void*>(dspfCompMergeReIm), reinterpret_cast<const void*>(dspfCompSplitReIm),
        reinterpret_cast<const void*>(dspfCompAdd_I), reinterpret_cast<const void*>(dspfCompMul_I),
        reinterpret_cast<const void*>(dspfCompDiv_I), reinterpret_cast<const void*>(dspfCompMac_I),
        reinterpret_cast<const void*>(dspfCompPhase), reinterpret_cast<const void*>(dspfCompAbs),
        reinterpret_cast<const void*>(dspfCompConj_I), reinterpret_cast<const void*>(dspfFFTCreateInstance),
        reinterpret_cast<const void*>(dspfFFTDestroyInstance), reinterpret_cast<const void*>(dspfCCFCreateInstance),
        reinterpret_cast<const void*>(dspfCCFDestroyInstance),
    };
    for (size_t i = 0; i < std::size(entries); ++i) {
        EXPECT_NE(entries[i], nullptr) << "slot " << i;
    }
    EXPECT_EQ(dspVecLibGetCPUType(), 10);
}

TEST(DspVecLibVersionTest, VersionPartsAndBuildDate)
{
    EXPECT_EQ(dspVecLibGetVersion(kDspVersionMajor), 3);
    EXPECT_EQ(dspVecLibGetVersion(kDspVersionMinor), 1);
    EXPECT_EQ(dspVecLibGetVersion(kDspVersionPatch), 2);
    EXPECT_EQ(dspVecLibGetVersion(kDspVersionBuild), 197);
    // Selectors other than the four named parts return the same value as the major part.
    EXPECT_EQ(dspVecLibGetVersion(4), 3);
    EXPECT_EQ(dspVecLibGetVersion(-1), 3);
    EXPECT_STREQ(dspVecLibGetBuildDate(), "Feb 12 2014");
}

// ------------------------------------------------------- element-wise rows

struct ElementwiseCase {
    const char* name;
    // Receives the in/out array a, two read-only operands and the count.
    std::function<void(float* a, const float* b, const float* c, int n)> op;
    // Receives the original a[i], b[i] and c[i] in double and returns the expected a[i].
    std::function<double(double a, double b, double c)> reference;
};

// Sqrt and VSqrt take the absolute value first, so the root never sees a negative input. Ln raises
// values below 0.5 before the logarithm, and its last float argument has no effect on the expected
// values. HThresh replaces values above 0.5 with 9. CompAdd gets n/2 complex values covering the
// same n floats, which works because every count used is even.
std::vector<ElementwiseCase> elementwiseCases()
{
    // Routines with fewer operands ignore the extra pointers; each constant passed inside op
    // reappears in its reference.
    return {
        {"MaxVec", [](float* a, const float* b, const float*, int n) { dspfRealMaxVec(a, b, n); },
         [](double a, double b, double) { return std::max(a, b); }},
        {"Add", [](float* a, const float* b, const float*, int n) { dspfRealAdd_I(a, b, n); },
         [](double a, double b, double) { return a + b; }},
        {"AddC", [](float* a, const float*, const float*, int n) { dspfRealAddC_I(a, 0.25f, n); },
         [](double a, double, double) { return a + 0.25; }},
        {"Sub", [](float* a, const float* b, const float*, int n) { dspfRealSub_I(a, b, n); },
         [](double a, double b, double) { return a - b; }},
        {"Mul", [](float* a, const float* b, const float*, int n) { dspfRealMul_I(a, b, n); },
         [](double a, double b, double) { return a * b; }},
        {"MulC", [](float* a, const float*, const float*, int n) { dspfRealMulC_I(a, -3.0f, n); },
         [](double a, double, double) { return a * -3.0; }},
        {"Div", [](float* a, const float* b, const float*, int n) { dspfRealDiv_I(a, b, n); },
         [](double a, double b, double) { return a / b; }},
        {"Mac", [](float* a, const float* b, const float* c, int n) { dspfRealMac_I(a, b, c, n); },
         [](double a, double b, double c) { return a + b * c; }},
        {"Abs", [](float* a, const float*, const float*, int n) { dspfRealAbs_I(a, n); },
         [](double a, double, double) { return std::fabs(a); }},
        {"Exp", [](float* a, const float*, const float*, int n) { dspfRealExp_I(a, n); },
         [](double a, double, double) { return std::exp(a); }},
        {"Sqrt", [](float* a, const float*, const float*, int n) { dspfRealAbs_I(a, n); dspfRealSqrt_I(a, n); },
         [](double a, double, double) { return std::sqrt(std::fabs(a)); }},
        {"VSqrt", [](float* a, const float*, const float*, int n) { dspfRealAbs_I(a, n); vsqrt_I_MAC(a, n); },
         [](double a, double, double) { return std::sqrt(std::fabs(a)); }},
        {"Ln", [](float* a, const float*, const float*, int n) { dspfRealLn_I(a, 0.5f, -99.0f, n); },
         [](double a, double, double) { return std::log(std::max(a, 0.5)); }},
        {"LThresh", [](float* a, const float*, const float*, int n) { dspfRealLThresh_I(a, 0.0f, -7.0f, n); },
         [](double a, double, double) { return std::max(a, 0.0); }},
        {"HThresh", [](float* a, const float*, const float*, int n) { dspfRealHThresh_I(a, 0.5f, 9.0f, n); },
         [](double a, double, double) { return a > 0.5 ? 9.0 : a; }},
        {"CompAdd", [](float* a, const float* b, const float*, int n) { dspfCompAdd_I(a, b, n / 2); },
         [](double a, double b, double) { return a + b; }},
    };
}

TEST_F(DspVecLibTest, ElementwiseOperationsMatchADoubleReference)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> value(-2.0f, 2.0f);
    std::uniform_real_distribution<float> divisor(0.5f, 2.0f);
    for (const auto& c : elementwiseCases()) {
        for (int n : {2, 6, 8, 34, 1000}) {
            // a gets one extra element so an overrun lands on a known value.
            std::vector<float> a(n + 1), b(n), cv(n);
            for (int i = 0; i < n; ++i) {
                a[i] = value(rng);
                // Magnitudes of 0.5 to 2 with alternating sign keep b away from zero, so Div stays
                // bounded.
                b[i] = divisor(rng) * (i % 2 ? -1.0f : 1.0f);
                cv[i] = value(rng);
            }
            a[n] = 123.0f; // guard element past the count
            const std::vector<float> original = a;
            // op works in place on a, so the reference reads from the saved copy.
            c.op(a.data(), b.data(), cv.data(), n);
            for (int i = 0; i < n; ++i) {
                const double expected = c.reference(original[i], b[i], cv[i]);
                // The tolerance is 1e-5 relative but never below 1e-5 absolute, e.g. 1e-4 when the
                // expected value is 10.
                EXPECT_NEAR(a[i], expected, 1e-5 * std::max(1.0, std::fabs(expected)))
                    << c.name << " n=" << n << " i=" << i;
            }
            EXPECT_EQ(a[n], 123.0f) << c.name << " wrote past the count";
        }
    }
}

TEST_F(DspVecLibTest, CountsOfZeroOrLessDoNothing)
{
    // Zero and negative counts must leave both the array and the scalar output untouched.
    float a[4] = {1, -2, 3, -4};
    const float b[4] = {5, 6, 7, 8};
    float out = 42.0f;
    dspfRealAdd_I(a, b, 0);
    dspfRealMulC_I(a, 2.0f, -3);
    dspfRealAbs_I(a, 0);
    dspfSetZero(a, 0);
    dspfRealCalcMean(a, &out, 0);
    dspfRealCalcStd(a, &out, -1);
    dspfRealDotProduct(a, b, &out, 0);
    dspfCompMul_I(a, b, 0);
    EXPECT_EQ(out, 42.0f);
    EXPECT_EQ(a[0], 1.0f);
    EXPECT_EQ(a[1], -2.0f);
    EXPECT_EQ(a[3], -4.0f);
}

TEST_F(DspVecLibTest, StatisticsRows)
{
    const float x[] = {1, 2, 3, 4};
    float out = 0.0f;
    dspfRealCalcMean(x, &out, 4);
    EXPECT_FLOAT_EQ(out, 2.5f);
    dspfRealCalcStd(x, &out, 4); // sum of squares 5, n - 1 = 3
    EXPECT_FLOAT_EQ(out, std::sqrt(5.0f / 3.0f));
    // With one sample the n-1 divisor is zero, and the result is expected to be NaN.
    dspfRealCalcStd(x, &out, 1);
    EXPECT_TRUE(std::isnan(out));
    const float y[] = {2, -1, 0.5f, 3};
    dspfRealDotProduct(x, y, &out, 4);
    EXPECT_FLOAT_EQ(out, 2 - 2 + 1.5f + 12);

    std::vector<float> zeros(7, 1.0f);
    // Only the first 6 values are cleared; index 6 keeps its 1.
    dspfSetZero(zeros.data(), 6);
    EXPECT_EQ(zeros[5], 0.0f);
    EXPECT_EQ(zeros[6], 1.0f);
}

TEST_F(DspVecLibTest, FindMaxTakesTheFirstIndexOnTiesAndPresetsBelowRange)
{
    const float ties[] = {1, 3, 3};
    float max = 0.0f;
    int index = -1;
    // 3 appears at indices 1 and 2, and the first is kept.
    dspfRealFindMax(ties, &max, &index, 3);
    EXPECT_EQ(max, 3.0f);
    EXPECT_EQ(index, 1);

    const float low[] = {-2e37f, -3e37f};
    // The running maximum starts at -1e37 with index 0, so inputs that all lie below it report
    // -1e37 and 0 rather than -2e37.
    dspfRealFindMax(low, &max, &index, 2);
    EXPECT_EQ(max, -1e37f);
    EXPECT_EQ(index, 0);

    // An empty input reports the same preset values.
    dspfRealFindMax(ties, &max, &index, 0);
    EXPECT_EQ(max, -1e37f);
    EXPECT_EQ(index, 0);
}

TEST_F(DspVecLibTest, LnRaisesToTheFloorAndLThreshToTheThreshold)
{
    float a[] = {0.0f, -1.0f, 1.0f};
    // Values below the floor 1e-17, including 0 and -1, are raised to it before the logarithm; 1
    // gives log 1 = 0.
    dspfRealLn_I(a, 1e-17f, 5.0f, 3);
    EXPECT_FLOAT_EQ(a[0], std::log(1e-17f));
    EXPECT_FLOAT_EQ(a[1], std::log(1e-17f));
    EXPECT_FLOAT_EQ(a[2], 0.0f);

    float b[] = {0.0f, 2.0f, -0.5f, -3.0f};
    // Values below 0 become 0; with threshold and replacement both 0 the two cannot be told apart,
    // which the next case separates.
    dspfRealLThresh_I(b, 0.0f, 0.0f, 4);
    EXPECT_EQ(b[0], 0.0f);
    EXPECT_EQ(b[1], 2.0f);
    EXPECT_EQ(b[2], 0.0f);
    EXPECT_EQ(b[3], 0.0f);

    float c[] = {-0.5f, 3.0f};
    dspfRealLThresh_I(c, 1.0f, 7.0f, 2); // the replacement is not used
    EXPECT_EQ(c[0], 1.0f);
    EXPECT_EQ(c[1], 3.0f);
}

TEST_F(DspVecLibTest, SinCos)
{
    const float in[] = {0.0f, 0.5f, -2.0f, 3.0f, 10.0f};
    float s[5], c[5];
    dspfRealSinCos(s, c, in, 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(s[i], std::sin(static_cast<double>(in[i])), 1e-6);
        EXPECT_NEAR(c[i], std::cos(static_cast<double>(in[i])), 1e-6);
    }
}

// ---------------------------------------------------------- principal argument

TEST_F(DspVecLibTest, PrincArgEdgeValues)
{
    // The ends swap: pi maps to -pi and -pi to pi. 3*pi/2 becomes -pi/2 and 5*pi becomes -pi,
    // while values already inside are unchanged.
    const float in[] = {3.0f * kPi / 2.0f, kPi, -kPi, 0.0f, 1.0f, -3.0f, 5.0f * kPi};
    const float expected[] = {-kPi / 2.0f, -kPi, kPi, 0.0f, 1.0f, -3.0f, -kPi};
    float out[7];
    dspfPrincArg(out, in, 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_NEAR(out[i], expected[i], 2e-6) << "input " << in[i];
    }
}

TEST_F(DspVecLibTest, PrincArgWrapsIntoThePrincipalIntervalAndKeepsTheAngle)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> phase(-200.0f, 200.0f);
    // out has one extra element preset to 99, as a guard past the count.
    std::vector<float> in(1001), out(1002, 99.0f);
    for (auto& v : in) {
        v = phase(rng);
    }
    dspfPrincArg(out.data(), in.data(), 1001);
    for (int i = 0; i < 1001; ++i) {
        // Bounds allow 1e-4 of slack, and matching sine and cosine show that only whole turns were
        // removed.
        EXPECT_GE(out[i], -kPi - 1e-4f);
        EXPECT_LE(out[i], kPi + 1e-4f);
        EXPECT_NEAR(std::sin(out[i]), std::sin(in[i]), 1e-4);
        EXPECT_NEAR(std::cos(out[i]), std::cos(in[i]), 1e-4);
    }
    EXPECT_EQ(out[1001], 99.0f);
    // In-place use must give exactly the out-of-place result.
    dspfPrincArg(in.data(), in.data(), 1001); // in place
    EXPECT_EQ(in[500], out[500]);
}

// -------------------------------------------------------------- packed spectra

// Transform length 8: positions 0..3 real parts of bins 0..3, 4 the Nyquist
// bin, 5..7 the imaginary parts of bins 1..3.
TEST_F(DspVecLibTest, CompMulMultipliesBinsZeroAndNyquistAsRealsAndPairsTheRest)
{
    // Bins 0 and 4 multiply as plain reals: 2*(-3) = -6 and 4*0.25 = 1; the count 4 is N/2.
    float a[8] = {2, 1, 3, -1, 4, 2, -2, 5};
    const float b[8] = {-3, 2, 0.5f, 4, 0.25f, -1, 1, 2};
    dspfCompMul_I(a, b, 4);
    EXPECT_FLOAT_EQ(a[0], -6.0f);
    EXPECT_FLOAT_EQ(a[4], 1.0f);
    // (1 + 2i)(2 - i) = 4 + 3i; (3 - 2i)(0.5 + i) = 3.5 + 2i; (-1 + 5i)(4 + 2i) = -14 + 18i
    EXPECT_FLOAT_EQ(a[1], 4.0f);
    EXPECT_FLOAT_EQ(a[5], 3.0f);
    EXPECT_FLOAT_EQ(a[2], 3.5f);
    EXPECT_FLOAT_EQ(a[6], 2.0f);
    EXPECT_FLOAT_EQ(a[3], -14.0f);
    EXPECT_FLOAT_EQ(a[7], 18.0f);
}

TEST_F(DspVecLibTest, CompMacAccumulatesTheComplexProduct)
{
    float a[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    const float b[8] = {2, 1, 3, -1, 4, 2, -2, 5};
    const float c[8] = {-3, 2, 0.5f, 4, 0.25f, -1, 1, 2};
    // a gains b*c per bin: bin 0 gives 1 + 2*(-3) = -5, the Nyquist bin 1 + 4*0.25 = 2, and bin 1
    // gives 1 + (4 + 3i) = 5 + 4i at positions 1 and 5.
    dspfCompMac_I(a, b, c, 4);
    const float expected[8] = {-5, 5, 4.5f, -13, 2, 4, 3, 19};
    for (int i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(a[i], expected[i]) << i;
    }
}

TEST_F(DspVecLibTest, CompConjNegatesOnlyTheImaginaryPositions)
{
    float s[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Here the count is the full length 8, unlike the multiply's 4; only positions 5..7 change
    // sign.
    dspfCompConj_I(s, 8);
    const float expected[8] = {1, 2, 3, 4, 5, -6, -7, -8};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(s[i], expected[i]) << i;
    }
}

TEST_F(DspVecLibTest, CompAbsAndPhaseOfANegativeBinZeroLeaveTheInputIntact)
{
    const float spectrum[8] = {-2, 3, 0, -1, -7, 4, 2, 0};
    float copy[8];
    std::copy(std::begin(spectrum), std::end(spectrum), copy);
    float mag[5] = {0, 0, 0, 0, 99};
    float phase[5] = {0, 0, 0, 0, 99};
    // Both take N/2 = 4 and write one value for each of bins 0..3. Bin 0 is real, so its magnitude
    // is |-2| = 2 and its phase is pi. Bin 1 is (3, 4), with magnitude 5; bin 2 is (0, 2), giving
    // pi/2; bin 3 is (-1, 0), giving pi.
    dspfCompAbs(mag, copy, 4);
    dspfCompPhase(phase, copy, 4);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(copy[i], spectrum[i]) << "input changed at " << i;
    }
    EXPECT_FLOAT_EQ(mag[0], 2.0f);
    EXPECT_FLOAT_EQ(mag[1], 5.0f);
    EXPECT_FLOAT_EQ(mag[2], 2.0f);
    EXPECT_FLOAT_EQ(mag[3], 1.0f);
    EXPECT_EQ(mag[4], 99.0f); // no entry for the Nyquist bin
    EXPECT_FLOAT_EQ(phase[0], kPi);
    EXPECT_FLOAT_EQ(phase[1], std::atan2(4.0f, 3.0f));
    EXPECT_FLOAT_EQ(phase[2], kPi / 2.0f);
    EXPECT_FLOAT_EQ(phase[3], kPi);
    EXPECT_EQ(phase[4], 99.0f);

    // A zero bin 0 gives phase 0 rather than pi.
    copy[0] = 0.0f;
    dspfCompPhase(phase, copy, 4);
    EXPECT_EQ(phase[0], 0.0f);
}

TEST_F(DspVecLibTest, CompPhaseAndAbsMatchADoubleReferenceInEveryQuadrant)
{
    const int n = 512; // N = 1024
    // N floats; bin k has its real part at k and its imaginary part at n+k for k = 1..n-1.
    std::vector<float> spectrum(2 * n);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> value(-100.0f, 100.0f);
    for (auto& v : spectrum) {
        v = value(rng);
    }
    // Axes, zeros, signed zeros, tiny and huge magnitudes, the tan(pi/8) seam.
    const float specials[][2] = {{0, 0}, {-1, 0}, {-1, -0.0f}, {0, 1}, {0, -1}, {-0.0f, 1}, {1e-30f, -1e-30f},
                                 {3e30f, 1e30f}, {-5, 5}, {1, 0.41421357f}, {-1, -0.41421357f}, {1e-6f, 1}};
    // The special pairs occupy bins 1 to 12.
    for (int i = 0; i < static_cast<int>(std::size(specials)); ++i) {
        spectrum[1 + i] = specials[i][0];
        spectrum[n + 1 + i] = specials[i][1];
    }
    std::vector<float> phase(n), mag(n);
    dspfCompPhase(phase.data(), spectrum.data(), n);
    dspfCompAbs(mag.data(), spectrum.data(), n);
    for (int k = 1; k < n; ++k) {
        const double re = spectrum[k];
        const double im = spectrum[n + k];
        // Absolute phase tolerance against atan2 in double; signed zeros count, so (-1, -0) must
        // give -pi rather than pi.
        EXPECT_NEAR(phase[k], std::atan2(im, re), 4e-7) << "bin " << k << " (" << re << ", " << im << ")";
        if (k > static_cast<int>(std::size(specials))) { // squares of the extremes leave float range
            const double m = std::hypot(re, im);
            EXPECT_NEAR(mag[k], m, 1e-6 * m) << "bin " << k;
        }
    }
}

TEST_F(DspVecLibTest, PhaseOfOneBinEqualsTheWholeSpectrumsPhase)
{
    const int n = 256;
    std::vector<float> spectrum(2 * n);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> value(-10.0f, 10.0f);
    for (auto& v : spectrum) {
        v = value(rng);
    }
    const float specials[][2] = {{0, 0}, {-1, 0}, {-1, -0.0f}, {0, -1}, {-0.0f, 1}, {1, 0.41421357f}, {1e-30f, -1e-30f}};
    for (int i = 0; i < static_cast<int>(std::size(specials)); ++i) {
        spectrum[1 + i] = specials[i][0];
        spectrum[n + 1 + i] = specials[i][1];
    }
    // Bin 0 is real and is checked with both signs, since a negative value gives pi and a positive
    // one zero.
    for (const float dc : {2.0f, -2.0f}) {
        spectrum[0] = dc;
        std::vector<float> phase(n);
        dspfCompPhase(phase.data(), spectrum.data(), n);
        for (int k = 0; k < n; ++k) {
            // CompPhaseAt computes one bin on its own; memcmp demands the same bits as the vector
            // routine, so even the sign of a zero result must agree.
            const float one = dspvec::CompPhaseAt(spectrum.data(), n, k);
            ASSERT_EQ(std::memcmp(&one, &phase[k], sizeof one), 0) << "bin " << k << ": " << one << " vs " << phase[k];
        }
    }
}

TEST_F(DspVecLibTest, MergeAndSplitConvertBetweenPackedAndSeparatedForms)
{
    const float re[5] = {1, 2, 3, 4, 5};
    const float im[3] = {-2, -3, -4};
    float packed[8];
    // Merge takes the full length 8: re supplies N/2+1 = 5 values for bins 0..4, and im supplies
    // N/2-1 = 3 for bins 1..3, laid end to end.
    dspfCompMergeReIm(packed, re, im, 8);
    const float expected[8] = {1, 2, 3, 4, 5, -2, -3, -4};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(packed[i], expected[i]) << i;
    }
    float re2[5], im2[3];
    // Split must reverse the merge exactly.
    dspfCompSplitReIm(re2, im2, packed, 8);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(re2[i], re[i]);
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(im2[i], im[i]);
    }
}

TEST_F(DspVecLibTest, CompDivDoesNothing)
{
    float a[4] = {1, 2, 3, 4};
    const float b[4] = {5, 6, 7, 8};
    dspfCompDiv_I(a, b, 2);
    EXPECT_EQ(a[0], 1.0f);
    EXPECT_EQ(a[3], 4.0f);
}

} // namespace

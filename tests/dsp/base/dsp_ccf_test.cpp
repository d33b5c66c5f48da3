/*
 * Checks the cross-correlation instance against a direct double-precision sum. An instance is
 * created for a maximum input length and a normalise flag, and dspfCcf fills GetCcfLength(lengths)
 * values for two inputs. A sentinel past the end shows that nothing more is written. Separate
 * tests cover the normalised scaling and the refusal of zero, negative or too long lengths.
 */
#include "dsp/base/dsp_ccf.h"
#include "dsp/base/dsp_result.h"
#include "dsp/base/dsp_veclib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// Owns one instance for a test. result keeps the create call's return for the ASSERT, and the
// destructor destroys only an instance that was actually created.
class CcfHandle {
public:
    CcfHandle(int maxLength, int normalise)
    {
        dspVecLibDispatcher(-1);
        result = dspfCCFCreateInstance(ccf, maxLength, normalise);
    }
    ~CcfHandle()
    {
        if (ccf) {
            dspfCCFDestroyInstance(ccf);
        }
    }
    CdspfCcf_If* ccf = nullptr;
    int result = -1;
};

// c(k) = sum_n x[n + k] y[n] for k = -(b - 1) .. a - 1.
std::vector<double> naiveCcf(const std::vector<float>& x, const std::vector<float>& y)
{
    const int a = static_cast<int>(x.size());
    const int b = static_cast<int>(y.size());
    // The output has a + b - 1 values, index i holding lag k = i - (b - 1). For x = y = {1, 2}
    // that gives 2 (k = -1, x[0]y[1]), 5 (k = 0, 1 + 4) and 2 (k = 1, x[1]y[0]).
    std::vector<double> c;
    for (int k = -(b - 1); k <= a - 1; ++k) {
        double sum = 0.0;
        for (int n = 0; n < b; ++n) {
            if (n + k >= 0 && n + k < a) {
                sum += static_cast<double>(x[n + k]) * y[n];
            }
        }
        c.push_back(sum);
    }
    return c;
}

TEST(CcfTest, AutoCorrelationOfOneTwo)
{
    CcfHandle h(2, 0);
    ASSERT_EQ(h.result, kDspOk);
    const float x[] = {1, 2};
    const int lengths[] = {2, 2};
    ASSERT_EQ(CdspfCcf_If::GetCcfLength(lengths), 3);
    float out[4] = {0, 0, 0, 99};
    EXPECT_EQ(h.ccf->dspfCcf(out, x, x, lengths), kDspOk);
    EXPECT_NEAR(out[0], 2.0f, 1e-5f);
    EXPECT_NEAR(out[1], 5.0f, 1e-5f);
    EXPECT_NEAR(out[2], 2.0f, 1e-5f);
    EXPECT_EQ(out[3], 99.0f);
    // A null output buffer is expected to be accepted with kDspOk rather than refused.
    EXPECT_EQ(h.ccf->dspfCcf(nullptr, x, x, lengths), kDspOk);
}

TEST(CcfTest, RandomPairsOfEveryLengthOrderMatchTheDirectSum)
{
    CcfHandle h(100, 0);
    ASSERT_EQ(h.result, kDspOk);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    // Both orders of each unequal pair are tried, plus lengths at the instance's maximum of 100,
    // so neither input is assumed to be the longer.
    const int pairs[][2] = {{1, 1}, {1, 2}, {2, 1}, {37, 100}, {100, 37}, {100, 100}, {64, 63}};
    for (const auto& p : pairs) {
        std::vector<float> x(p[0]), y(p[1]);
        for (auto& v : x) {
            v = value(rng);
        }
        for (auto& v : y) {
            v = value(rng);
        }
        const int lengths[] = {p[0], p[1]};
        std::vector<float> out(CdspfCcf_If::GetCcfLength(lengths) + 1, 99.0f);
        ASSERT_EQ(h.ccf->dspfCcf(out.data(), x.data(), y.data(), lengths), kDspOk);
        const auto ref = naiveCcf(x, y);
        for (size_t i = 0; i < ref.size(); ++i) {
            EXPECT_NEAR(out[i], ref[i], 1e-4) << p[0] << "x" << p[1] << " at " << i;
        }
        EXPECT_EQ(out.back(), 99.0f) << "wrote past the result";
    }
}

TEST(CcfTest, NormalisedResultIsDividedByLengthAndDeviations)
{
    CcfHandle h(16, 1);
    ASSERT_EQ(h.result, kDspOk);
    const std::vector<float> x = {1, -2, 3, 0.5f, 4, -1};
    const std::vector<float> y = {2, 1, -1, 3};
    auto stddev = [](const std::vector<float>& v) {
        double mean = 0.0;
        for (float f : v) {
            mean += f;
        }
        mean /= v.size();
        double s = 0.0;
        for (float f : v) {
            s += (f - mean) * (f - mean);
        }
        return std::sqrt(s / (v.size() - 1));
    };
    // The expected scale divides by 4, the length of y, and by both sample standard deviations (n
    // - 1 in the denominator). The products themselves are the plain sums from naiveCcf, with no
    // mean removed.
    const double scale = 1.0 / (4.0 * stddev(x) * stddev(y));
    const int lengths[] = {6, 4};
    std::vector<float> out(9);
    ASSERT_EQ(h.ccf->dspfCcf(out.data(), x.data(), y.data(), lengths), kDspOk);
    const auto ref = naiveCcf(x, y);
    for (size_t i = 0; i < ref.size(); ++i) {
        EXPECT_NEAR(out[i], ref[i] * scale, 1e-5) << i;
    }
}

TEST(CcfTest, RefusesInvalidLengths)
{
    dspVecLibDispatcher(-1);
    // A non-null dummy that is never dereferenced, so the check that a failed create sets the
    // pointer to nullptr is meaningful.
    CdspfCcf_If* ccf = reinterpret_cast<CdspfCcf_If*>(0x1);
    EXPECT_EQ(dspfCCFCreateInstance(ccf, 0, 0), kDspErrInvalidArgument);
    EXPECT_EQ(ccf, nullptr);
    EXPECT_EQ(dspfCCFCreateInstance(ccf, -5, 0), kDspErrInvalidArgument);
    EXPECT_EQ(dspfCCFDestroyInstance(ccf), kDspErrInvalidArgument);

    CcfHandle h(8, 0);
    ASSERT_EQ(h.result, kDspOk);
    const std::vector<float> x(9, 1.0f);
    // 9 exceeds the instance's maximum of 8, and a zero length is refused as well.
    const int tooLong[] = {9, 2};
    const int empty[] = {0, 2};
    float out[16];
    EXPECT_EQ(h.ccf->dspfCcf(out, x.data(), x.data(), tooLong), kDspErrInvalidArgument);
    EXPECT_EQ(h.ccf->dspfCcf(out, x.data(), x.data(), empty), kDspErrInvalidArgument);
}

} // namespace

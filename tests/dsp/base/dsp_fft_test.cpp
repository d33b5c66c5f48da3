/*
 * Checks the FFT object created through the dispatch table against a plain double-precision DFT
 * and against its own rules for creation, windows and array placement. FftHandle dispatches the
 * vector library, creates one object and destroys it when the handle goes out of scope, so each
 * test gets a fresh instance. Tests that create objects without it call dspVecLibDispatcher first
 * themselves. Forward output uses a packed real layout: real parts of bins 0 through N/2 fill
 * positions 0..N/2, then the imaginary parts of bins 1 through N/2-1 follow. Further tests cover
 * zero padding when the factor exceeds one, window formulas, and use from eight threads at once.
 */
#include "dsp/base/dsp_fft.h"
#include "dsp/base/dsp_result.h"
#include "dsp/base/dsp_veclib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

namespace {

using Window = CdspfFFT_If::_Fft_Windows_;

// Owns one FFT object made through the table.
class FftHandle {
public:
    FftHandle(int block, int factor, Window window)
    {
        // The create function is reached through a slot that the dispatcher fills, so this call
        // must come before it.
        dspVecLibDispatcher(-1);
        // Create writes the new object into fft by reference. On refusal it leaves fft null, as
        // the refusal test shows, and result holds the error code.
        result = dspfFFTCreateInstance(fft, block, factor, window);
    }
    ~FftHandle()
    {
        // A failed create leaves fft null, so only a created object is destroyed; destroying a
        // null pointer returns an invalid-argument error instead.
        if (fft) {
            dspfFFTDestroyInstance(fft);
        }
    }
    CdspfFFT_If* operator->() const { return fft; }

    CdspfFFT_If* fft = nullptr;
    // Stays -1 until the constructor stores the create status; tests compare it with kDspOk before
    // touching the object.
    int result = -1;
};

// Fills n floats uniformly in [-1, 1) from a Mersenne Twister with the given seed, so each size
// gets reproducible data.
std::vector<float> randomBlock(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (auto& x : v) {
        x = value(rng);
    }
    return v;
}

// Plain DFT in double, returned in the packed layout.
std::vector<double> naivePackedDft(const std::vector<float>& x)
{
    const int n = static_cast<int>(x.size());
    // Tables of cos and sin of 2*pi*i/n for each i, so the inner loop only looks angles up.
    std::vector<double> cosTable(n), sinTable(n);
    for (int i = 0; i < n; ++i) {
        cosTable[i] = std::cos(2.0 * M_PI * i / n);
        sinTable[i] = std::sin(2.0 * M_PI * i / n);
    }
    std::vector<double> packed(n);
    const int half = n / 2;
    for (int k = 0; k <= half; ++k) {
        double re = 0.0;
        double im = 0.0;
        // index tracks t*k modulo n by adding k each step instead of multiplying; for n=8, k=3 it
        // runs 0,3,6,1,4,7,2,5.
        int index = 0;
        for (int t = 0; t < n; ++t) {
            re += x[t] * cosTable[index];
            im -= x[t] * sinTable[index];
            index += k;
            if (index >= n) {
                index -= n;
            }
        }
        // Real parts of bins 0..n/2 fill positions 0..n/2; the imaginary parts of bins 0 and n/2
        // are zero for real input and have no slot.
        packed[k] = re;
        // Imaginary parts of bins 1..half-1 go to half+1..n-1; for n=8, bin 3's imaginary part
        // lands at position 7.
        if (k > 0 && k < half) {
            packed[half + k] = im;
        }
    }
    return packed;
}

// Root of the summed squared differences over the summed squared reference, i.e. the error norm
// relative to the reference norm; got must hold at least ref.size() values.
double relativeError(const std::vector<float>& got, const std::vector<double>& ref)
{
    double diff = 0.0;
    double norm = 0.0;
    for (size_t i = 0; i < ref.size(); ++i) {
        diff += (got[i] - ref[i]) * (got[i] - ref[i]);
        norm += ref[i] * ref[i];
    }
    return std::sqrt(diff / norm);
}

// ------------------------------------------------------- accuracy per size

class FftSizeTest : public ::testing::TestWithParam<int> {};

TEST_P(FftSizeTest, ForwardMatchesANaiveDftInThePackedLayout)
{
    const int n = GetParam();
    // Factor 1 makes the transform length equal the block, and the rectangular window leaves
    // samples unweighted, so the output should be the plain DFT.
    FftHandle h(n, 1, CdspfFFT_If::kWindowRectangular);
    ASSERT_EQ(h.result, kDspOk);
    EXPECT_EQ(h->GetFFTLength(), n);
    const auto x = randomBlock(n, static_cast<unsigned>(n));
    std::vector<float> out(n);
    h->dspfFFT(out.data(), x.data());
    EXPECT_LT(relativeError(out, naivePackedDft(x)), 1e-5);
}

TEST_P(FftSizeTest, InverseOfForwardIsTheBlockTimesNAndKeepsItsInput)
{
    const int n = GetParam();
    FftHandle h(n, 1, CdspfFFT_If::kWindowRectangular);
    ASSERT_EQ(h.result, kDspOk);
    const auto x = randomBlock(n, 1000u + static_cast<unsigned>(n));
    std::vector<float> spectrum(n), back(n);
    h->dspfFFT(spectrum.data(), x.data());
    // Copy kept to prove the inverse leaves its input array unchanged.
    const std::vector<float> spectrumCopy = spectrum;
    h->dspfIFFT(back.data(), spectrum.data());
    EXPECT_EQ(spectrum, spectrumCopy) << "the inverse changed its input";

    // The inverse is unnormalised: IFFT(FFT(x)) returns n times x, e.g. 1024*x for n=1024.
    std::vector<double> expected(n);
    for (int i = 0; i < n; ++i) {
        expected[i] = static_cast<double>(n) * x[i];
    }
    EXPECT_LT(relativeError(back, expected), 1e-5);

    // In place gives the same.
    std::vector<float> inPlace = x;
    // Using one array as input and output must give bit-identical results to separate arrays, in
    // both directions.
    h->dspfFFT(inPlace.data(), inPlace.data());
    EXPECT_EQ(inPlace, spectrum);
    h->dspfIFFT(inPlace.data(), inPlace.data());
    EXPECT_EQ(inPlace, back);
}

// Every power of two from 4 up to 16384.
INSTANTIATE_TEST_SUITE_P(Sizes, FftSizeTest,
                         ::testing::Values(4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384));

// ------------------------------------------------------------ creation rules

TEST(FftCreateTest, RefusesInvalidSizesAndWindows)
{
    dspVecLibDispatcher(-1);
    struct Case {
        int block;
        int factor;
        int window;
    };
    // Refused: block 2, blocks that are not powers of two (6, 12), factors 3, 0 and -2, zero and
    // negative blocks, window types 8 and -1, and a block of 2^20 with a factor of 2^10.
    const Case refused[] = {
        {2, 1, 0}, {6, 1, 0}, {8, 3, 0}, {8, 0, 0}, {8, -2, 0}, {0, 1, 0}, {-8, 1, 0},
        {12, 1, 0}, {8, 1, 8}, {8, 1, -1}, {1 << 20, 1 << 10, 0},
    };
    for (const Case& c : refused) {
        // A non-null sentinel proves a refusal writes null into the pointer rather than leaving it
        // untouched.
        CdspfFFT_If* fft = reinterpret_cast<CdspfFFT_If*>(0x1);
        EXPECT_EQ(dspfFFTCreateInstance(fft, c.block, c.factor, static_cast<Window>(c.window)),
                  kDspErrInvalidArgument)
            << c.block << " x " << c.factor << " window " << c.window;
        EXPECT_EQ(fft, nullptr);
    }
    CdspfFFT_If* none = nullptr;
    EXPECT_EQ(dspfFFTDestroyInstance(none), kDspErrInvalidArgument);
}

TEST(FftCreateTest, LengthsAndLog2)
{
    // Block 16 with factor 4 gives transform length 64, while the window covers only the 16-sample
    // block.
    FftHandle h(16, 4, CdspfFFT_If::kWindowHann);
    ASSERT_EQ(h.result, kDspOk);
    EXPECT_EQ(h->GetFFTLength(), 64);
    EXPECT_EQ(h->GetBlockLength(), 16);
    // Called with null, it returns the window length, which equals the block length.
    EXPECT_EQ(h->dspfGetWindow(nullptr), 16);
    // Log2 rounds up: 3 and 4 both give 2, 1025 gives 11, and 0 and 1 both give 0.
    const int log2Cases[][2] = {{1, 0}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {1024, 10}, {1025, 11}, {0, 0}};
    for (const auto& c : log2Cases) {
        EXPECT_EQ(CdspfFFT_If::Log2(c[0]), c[1]) << c[0];
    }
}

// --------------------------------------------------------------- transforms

TEST(FftTransformTest, ConstantOneOverEightPointsGivesEightAtPositionZero)
{
    FftHandle h(8, 1, CdspfFFT_If::kWindowRectangular);
    ASSERT_EQ(h.result, kDspOk);
    const std::vector<float> ones(8, 1.0f);
    // Preset to -1 so every position must actually be written.
    std::vector<float> out(8, -1.0f);
    h->dspfFFT(out.data(), ones.data());
    // Bin 0 is the sum of the eight ones; every other bin cancels to zero.
    EXPECT_FLOAT_EQ(out[0], 8.0f);
    for (int i = 1; i < 8; ++i) {
        EXPECT_NEAR(out[i], 0.0f, 1e-6f) << i;
    }
}

// The transform may work on the caller's arrays directly when their alignment
// allows it: every placement must give the same result and keep the input.
TEST(FftTransformTest, ResultsDoNotDependOnWhereTheArraysLie)
{
    const int n = 256;
    FftHandle h(n, 1, CdspfFFT_If::kWindowRectangular);
    ASSERT_EQ(h.result, kDspOk);
    const auto x = randomBlock(n, 21);
    std::vector<float> referenceSpectrum(n), referenceBack(n);
    h->dspfFFT(referenceSpectrum.data(), x.data());
    h->dspfIFFT(referenceBack.data(), referenceSpectrum.data());

    constexpr int kSlack = 16;
    // One 64-byte aligned buffer holds three regions of n+kSlack floats each, so the shifted
    // arrays never overlap.
    auto* storage = static_cast<float*>(std::aligned_alloc(64, sizeof(float) * (3 * n + 3 * kSlack)));
    ASSERT_NE(storage, nullptr);
    // Each offset shifts the input by one float, while spectrum and back move by 5*offset and
    // 3*offset modulo 16; offset 3 puts them at +3, +15 and +9.
    for (int offset = 0; offset < kSlack; offset += 1) {
        float* in = storage + offset;
        float* spectrum = storage + n + kSlack + (offset * 5) % kSlack;
        float* back = storage + 2 * n + 2 * kSlack + (offset * 3) % kSlack;
        std::copy(x.begin(), x.end(), in);
        h->dspfFFT(spectrum, in);
        EXPECT_TRUE(std::equal(x.begin(), x.end(), in)) << "input changed, offset " << offset;
        // Exact equality: placement must not change rounding, not just stay close.
        EXPECT_TRUE(std::equal(referenceSpectrum.begin(), referenceSpectrum.end(), spectrum)) << offset;
        h->dspfIFFT(back, spectrum);
        EXPECT_TRUE(std::equal(referenceSpectrum.begin(), referenceSpectrum.end(), spectrum)) << offset;
        EXPECT_TRUE(std::equal(referenceBack.begin(), referenceBack.end(), back)) << offset;
        // In-place use is checked at every misaligned offset too.
        h->dspfFFT(in, in);
        EXPECT_TRUE(std::equal(referenceSpectrum.begin(), referenceSpectrum.end(), in)) << offset;
        h->dspfIFFT(in, in);
        EXPECT_TRUE(std::equal(referenceBack.begin(), referenceBack.end(), in)) << offset;
    }
    std::free(storage);
}

TEST(FftTransformTest, ZeroPaddingReadsOnlyTheBlock)
{
    // Block 4 with factor 2 gives an 8-point transform whose second half is zero padding.
    FftHandle h(4, 2, CdspfFFT_If::kWindowRectangular);
    ASSERT_EQ(h.result, kDspOk);
    ASSERT_EQ(h->GetFFTLength(), 8);
    // Samples past the block must not be read: the caller's block is followed by noise.
    const std::vector<float> input = {1, 2, 3, 4, 100, 200, 300, 400};
    std::vector<float> out(8);
    h->dspfFFT(out.data(), input.data());
    const auto ref = naivePackedDft({1, 2, 3, 4, 0, 0, 0, 0});
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(out[i], ref[i], 1e-5) << i;
    }
    // Out may be the input array even though it is longer than the block.
    std::vector<float> inPlace = {1, 2, 3, 4, 100, 200, 300, 400};
    h->dspfFFT(inPlace.data(), inPlace.data());
    // In place must match the separate-array result exactly.
    EXPECT_EQ(inPlace, out);
}

TEST(FftTransformTest, WindowIsAppliedBeforeTheTransform)
{
    const int n = 64;
    // Factor 2 makes outputs span 2n floats while inputs supply only the n block samples.
    FftHandle windowed(n, 2, CdspfFFT_If::kWindowBlackman);
    FftHandle plain(n, 2, CdspfFFT_If::kWindowRectangular);
    ASSERT_EQ(windowed.result, kDspOk);
    ASSERT_EQ(plain.result, kDspOk);
    auto x = randomBlock(n, 5);
    std::vector<float> w(n);
    windowed->dspfGetWindow(w.data());
    std::vector<float> xw(n);
    for (int i = 0; i < n; ++i) {
        xw[i] = x[i] * w[i];
    }
    std::vector<float> a(2 * n), b(2 * n);
    windowed->dspfFFT(a.data(), x.data());
    plain->dspfFFT(b.data(), xw.data());
    // Exact equality requires the object's windowing to round just like multiplying sample by
    // sample in float before a rectangular transform.
    EXPECT_EQ(a, b);
}

TEST(FftTransformTest, SetWindowIsStoredButIgnoredByARectangularObject)
{
    const int n = 16;
    const auto x = randomBlock(n, 9);
    std::vector<float> halves(n, 0.5f);
    std::vector<float> reference(n), out(n), stored(n);

    FftHandle rect(n, 1, CdspfFFT_If::kWindowRectangular);
    ASSERT_EQ(rect.result, kDspOk);
    rect->dspfFFT(reference.data(), x.data());
    // A rectangular object keeps the new window, as GetWindow shows, but its transform output
    // stays unweighted.
    rect->dspfSetWindow(halves.data());
    rect->dspfGetWindow(stored.data());
    EXPECT_EQ(stored, halves);
    rect->dspfFFT(out.data(), x.data());
    EXPECT_EQ(out, reference);

    FftHandle custom(n, 1, CdspfFFT_If::kWindowCustom);
    ASSERT_EQ(custom.result, kDspOk);
    // A custom-window object starts with an all-zero window.
    custom->dspfGetWindow(stored.data());
    EXPECT_EQ(stored, std::vector<float>(n, 0.0f));
    custom->dspfSetWindow(halves.data());
    custom->dspfFFT(out.data(), x.data());
    // Weighting every sample by 0.5 halves every bin, because the transform is linear.
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(out[i], 0.5f * reference[i], 1e-5f) << i;
    }
    // Setting null resets the stored window to zeros rather than keeping the previous halves.
    custom->dspfSetWindow(nullptr);
    custom->dspfGetWindow(stored.data());
    EXPECT_EQ(stored, std::vector<float>(n, 0.0f));
}

// ------------------------------------------------------------------ windows

double referenceWindow(int type, int i, int length)
{
    const double pi = M_PI;
    const double l = length;
    // Types 0 to 6 follow these formulas with l the window length; any other type, including 7, is
    // expected to be all zeros.
    switch (type) {
    case 0:
        return 1.0;
    case 1:
        // Types 1 and 2 use i+1 over l+1, so neither reaches zero at its ends; types 3 and 4 use i
        // over l-1 and take their end values at i=0 and i=l-1.
        return std::sin((i + 1) * pi / (l + 1));
    case 2:
        return 0.5 * (1 - std::cos((i + 1) * 2 * pi / (l + 1)));
    case 3:
        return 0.54 - 0.46 * std::cos(i * 2 * pi / (l - 1));
    case 4:
        return 0.42 - 0.5 * std::cos(i * 2 * pi / (l - 1)) + 0.08 * std::cos(2 * i * 2 * pi / (l - 1));
    case 5:
    case 6: {
        // Types 5 and 6 mirror the index about the middle: for length 4, j is 0,1,1,0 and (l-1)/2
        // is 1.5, giving 0, 2/3, 2/3, 0; type 6 squares these.
        const int j = i < length / 2 ? i : length - 1 - i;
        const double v = j / ((l - 1) / 2);
        return type == 5 ? v : v * v;
    }
    default:
        return 0.0;
    }
}

TEST(FftWindowTest, EveryTypeMatchesItsFormula)
{
    for (int type = 0; type <= 7; ++type) {
        for (int length : {4, 8, 256}) {
            FftHandle h(length, 1, static_cast<Window>(type));
            ASSERT_EQ(h.result, kDspOk);
            // The object must report the type it was created with.
            EXPECT_EQ(h->GetWindowType(), type);
            std::vector<float> w(length);
            h->dspfGetWindow(w.data());
            for (int i = 0; i < length; ++i) {
                EXPECT_NEAR(w[i], referenceWindow(type, i, length), 2e-6)
                    << "type " << type << " length " << length << " i " << i;
            }
        }
    }
}

TEST(FftWindowTest, TriangularOfFourPoints)
{
    FftHandle h(4, 1, CdspfFFT_If::kWindowTriangular);
    ASSERT_EQ(h.result, kDspOk);
    float w[4];
    h->dspfGetWindow(w);
    EXPECT_EQ(w[0], 0.0f);
    EXPECT_FLOAT_EQ(w[1], 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(w[2], 2.0f / 3.0f);
    EXPECT_EQ(w[3], 0.0f);

    h->CalculateWindow(8); // above 7: untouched
    h->dspfGetWindow(w);
    EXPECT_FLOAT_EQ(w[1], 2.0f / 3.0f);
    // Recalculating with type 0 overwrites the stored window with ones.
    h->CalculateWindow(CdspfFFT_If::kWindowRectangular);
    h->dspfGetWindow(w);
    EXPECT_EQ(w[0], 1.0f);
}

// ------------------------------------------------------------- concurrency

TEST(FftConcurrencyTest, EightThreadsCreateUseAndDestroyObjectsAtOnce)
{
    std::vector<std::thread> threads;
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t) {
        // Each thread counts into its own element of failures, so no two threads write the same
        // element.
        threads.emplace_back([t, &failures] {
            dspVecLibDispatcher(-1);
            for (int round = 0; round < 20; ++round) {
                // Blocks cycle through 16 to 512 and the factor alternates 1 and 2, so threads run
                // different lengths at the same time.
                const int n = 16 << ((t + round) % 6);
                CdspfFFT_If* fft = nullptr;
                if (dspfFFTCreateInstance(fft, n, 1 << (round % 2), CdspfFFT_If::kWindowHann) != kDspOk) {
                    ++failures[t];
                    continue;
                }
                const int length = fft->GetFFTLength();
                std::vector<float> x(length, 0.0f), spectrum(length), back(length);
                // An impulse at sample 1; the rest of the array, including any part past the
                // block, is zero.
                x[1] = 1.0f;
                fft->dspfFFT(spectrum.data(), x.data());
                std::vector<float> w(n);
                fft->dspfGetWindow(w.data());
                // A windowed impulse at 1: bin k is w[1] e^(-2 pi i k / N).
                const double expectedRe = w[1] * std::cos(2.0 * M_PI / length);
                // Packed position 1 holds the real part of bin 1.
                if (std::fabs(spectrum[1] - expectedRe) > 1e-5) {
                    ++failures[t];
                }
                fft->dspfIFFT(back.data(), spectrum.data());
                // The unnormalised inverse returns length times the windowed input, so sample 1
                // should be w[1]*length; the looser tolerance allows for that larger value.
                if (std::fabs(back[1] - w[1] * length) > 1e-3) {
                    ++failures[t];
                }
                // Destroy must succeed and also null the caller's pointer.
                if (dspfFFTDestroyInstance(fft) != kDspOk || fft != nullptr) {
                    ++failures[t];
                }
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    for (int t = 0; t < 8; ++t) {
        EXPECT_EQ(failures[t], 0) << "thread " << t;
    }
}

} // namespace

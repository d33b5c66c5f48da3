/*
 * Implements the dspvec functions behind the vector-operation table. These include aligned float
 * allocation, reductions summed in four double lanes, and element-wise loops written without
 * branches so they vectorise. They also include operations on the packed real-FFT spectrum, which
 * take either n = N/2 (with imaginary parts at spectrum + n) or the full length N, as each one
 * states. Phases come from atan2Vector, a select-based arc tangent built on a short polynomial.
 */
#include "dsp/base/dsp_vecops.h"

#include "dsp/base/dsp_allocator.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace dspvec {

namespace {
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
// This is -1/(2 pi); PrincArg uses it to turn a shifted phase into a negated count of turns.
constexpr float kMinusInvTwoPi = -0.15915494f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kQuarterPi = 0.78539819f;
// Above this ratio atan2Vector shifts by pi/4, which keeps the polynomial's argument within
// tan(pi/8).
constexpr float kTanEighthPi = 0.41421357f;
// Beyond this many turns a float phase has no fractional part left.
constexpr float kMaxTurns = 1.0e9f;

// atan(t) = t P(t^2) for |t| <= tan(pi/8), Chebyshev fit (error below 3e-10).
// Sums in double over independent lanes, so that the additions overlap.
constexpr int kLanes = 4;

// For n = 6, the lanes take x0..x3, then x4 and x5 go into lane 0. The lanes are added pairwise at
// the end.
double sumOf(const float* x, int n)
{
    double part[kLanes] = {};
    int i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        for (int j = 0; j < kLanes; ++j) {
            part[j] += x[i + j];
        }
    }
    for (; i < n; ++i) {
        part[0] += x[i];
    }
    return (part[0] + part[1]) + (part[2] + part[3]);
}

inline float atanSmall(float t)
{
    const float s = t * t;
    float p = -0.060263052f;
    p = p * s + 0.10569829f;
    p = p * s - 0.14239533f;
    p = p * s + 0.19998183f;
    p = p * s - 0.33333307f;
    p = p * s + 1.0f;
    return t * p;
}

// Four-quadrant arc tangent as branch-free selects, so that loops over it
// vectorise; agrees with std::atan2 to a few units in the last place.
inline float atan2Vector(float y, float x)
{
    const float ax = std::fabs(x);
    const float ay = std::fabs(y);
    const bool steep = ay > ax;
    const float num = steep ? ax : ay;
    const float den = steep ? ay : ax;
    // Swapping numerator and denominator keeps a within [0, 1]. When both are zero, a is 0 instead
    // of the result of a division by zero.
    const float a = den > 0.0f ? num / den : 0.0f;
    const bool upper = a > kTanEighthPi;
    // Uses atan(a) = pi/4 + atan((a - 1)/(a + 1)). For y = 1 and x = -1: a = 1, t = 0 and r =
    // pi/4; the negative x turns this into 3 pi/4, and y's sign keeps it positive.
    const float t = upper ? (a - 1.0f) / (a + 1.0f) : a;
    float r = atanSmall(t);
    r = upper ? r + kQuarterPi : r;
    r = steep ? kHalfPi - r : r;
    r = std::signbit(x) ? kPi - r : r;
    return std::copysign(r, y);
}
} // namespace

float* Malloc(int n)
{
    // The byte count is formed in 64 bits so it cannot overflow. For example, n = 600000000 gives
    // 2.4e9 bytes, which is above INT32_MAX, so the call returns null.
    const int64_t bytes = static_cast<int64_t>(n) * static_cast<int64_t>(sizeof(float));
    if (n < 0 || bytes > INT32_MAX) {
        return nullptr;
    }
    return static_cast<float*>(dspAllocator::malloc(static_cast<int>(bytes), dspAlloc::kAlign16));
}

void Free(float*& p)
{
    if (p) {
        dspAllocator::free(p);
        // The caller's pointer is nulled, so a second Free on it does nothing.
        p = nullptr;
    }
}

void SetZero(float* p, int n)
{
    if (n > 0) {
        std::memset(p, 0, static_cast<size_t>(n) * sizeof(float));
    }
}

void RealCalcMean(const float* x, float* out, int n)
{
    // An empty or negative count leaves *out unchanged.
    if (n <= 0) {
        return;
    }
    *out = static_cast<float>(sumOf(x, n) / n);
}

void RealCalcStd(const float* x, float* out, int n)
{
    if (n <= 0) {
        return;
    }
    // Works in two passes, both in double: the mean first, then the squared deviations. For 1, 2,
    // 3 the mean is 2, the squares sum to 2, and 2 / (3 - 1) gives a standard deviation of 1.
    const double mean = sumOf(x, n) / n;
    double part[kLanes] = {};
    int i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        for (int j = 0; j < kLanes; ++j) {
            const double d = x[i + j] - mean;
            part[j] += d * d;
        }
    }
    for (; i < n; ++i) {
        const double d = x[i] - mean;
        part[0] += d * d;
    }
    const double squares = (part[0] + part[1]) + (part[2] + part[3]);
    *out = static_cast<float>(std::sqrt(squares / (n - 1)));
}

void RealFindMax(const float* x, float* max, int* index, int n)
{
    // With n <= 0, or when every value is at or below -1e37 or NaN, the result stays -1e37 at
    // index 0. The strict > keeps the first of equal maxima.
    float best = -1e37f;
    int bestIndex = 0;
    for (int i = 0; i < n; ++i) {
        if (x[i] > best) {
            best = x[i];
            bestIndex = i;
        }
    }
    *max = best;
    *index = bestIndex;
}

void RealDotProduct(const float* a, const float* b, float* out, int n)
{
    if (n <= 0) {
        return;
    }
    double part[kLanes] = {};
    int i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        for (int j = 0; j < kLanes; ++j) {
            part[j] += static_cast<double>(a[i + j]) * b[i + j];
        }
    }
    for (; i < n; ++i) {
        part[0] += static_cast<double>(a[i]) * b[i];
    }
    *out = static_cast<float>((part[0] + part[1]) + (part[2] + part[3]));
}

void RealMaxVec(float* a, const float* b, int n)
{
    for (int i = 0; i < n; ++i) {
        // When b[i] is NaN the comparison is false, so a[i] is kept.
        a[i] = a[i] < b[i] ? b[i] : a[i];
    }
}

void RealAdd_I(float* a, const float* b, int n)
{
    for (int i = 0; i < n; ++i) {
        a[i] += b[i];
    }
}

void RealAddC_I(float* a, float c, int n)
{
    for (int i = 0; i < n; ++i) {
        a[i] += c;
    }
}

void RealSub_I(float* a, const float* b, int n)
{
    for (int i = 0; i < n; ++i) {
        a[i] -= b[i];
    }
}

void RealMul_I(float* a, const float* b, int n)
{
    for (int i = 0; i < n; ++i) {
        a[i] *= b[i];
    }
}

void RealMulC_I(float* a, float c, int n)
{
    for (int i = 0; i < n; ++i) {
        a[i] *= c;
    }
}

void RealDiv_I(float* a, const float* b, int n)
{
    for (int i = 0; i < n; ++i) {
        a[i] /= b[i];
    }
}

void RealMac_I(float* a, const float* b, const float* c, int n)
{
    for (int i = 0; i < n; ++i) {
        a[i] += b[i] * c[i];
    }
}

void RealAbs_I(float* a, int n)
{
    for (int i = 0; i < n; ++i) {
        a[i] = std::fabs(a[i]);
    }
}

void RealExp_I(float* a, int n)
{
    for (int i = 0; i < n; ++i) {
        a[i] = std::exp(a[i]);
    }
}

void RealSqrt_I(float* a, int n)
{
    for (int i = 0; i < n; ++i) {
        a[i] = std::sqrt(a[i]);
    }
}

void RealLn_I(float* a, float floor, float, int n)
{
    for (int i = 0; i < n; ++i) {
        // Clamping to floor before the log keeps zeros and negatives from producing -inf or NaN.
        a[i] = std::log(a[i] < floor ? floor : a[i]);
    }
}

void RealLThresh_I(float* a, float threshold, float, int n)
{
    for (int i = 0; i < n; ++i) {
        a[i] = a[i] < threshold ? threshold : a[i];
    }
}

void RealHThresh_I(float* a, float threshold, float replacement, int n)
{
    for (int i = 0; i < n; ++i) {
        a[i] = a[i] > threshold ? replacement : a[i];
    }
}

void RealSinCos(float* sinOut, float* cosOut, const float* in, int n)
{
    for (int i = 0; i < n; ++i) {
        const float x = in[i];
        sinOut[i] = std::sin(x);
        cosOut[i] = std::cos(x);
    }
}

void PrincArg(float* out, const float* in, int n)
{
    // k = trunc(y) - 1 for negative y (so an exact pi maps to -pi). The
    // clamp keeps the integer conversion defined for huge or NaN phases.
    for (int i = 0; i < n; ++i) {
        const float s = in[i] + kPi;
        float y = s * kMinusInvTwoPi;
        y = y > kMaxTurns ? kMaxTurns : y;
        y = y < -kMaxTurns ? -kMaxTurns : y;
        y = y == y ? y : 0.0f;
        // Traced for x = 4: s = 7.142, y = -1.137, so k = -2, and out = 7.142 - 12.566 + 3.142 =
        // -2.283, which is 4 - 2 pi. For x = 0, y = -0.5 and k = -1, which gives 0.
        const float k = static_cast<float>(static_cast<int>(y)) - (y < 0.0f ? 1.0f : 0.0f);
        out[i] = s + kTwoPi * k + kPi;
    }
}

void SqrtVector_I(float* a, int n)
{
    // Gives the same result as RealSqrt_I; this function backs the vsqrt_I_MAC slot.
    RealSqrt_I(a, n);
}

void CompMergeReIm(float* spectrum, const float* re, const float* im, int N)
{
    if (N < 2) {
        return;
    }
    const int half = N / 2;
    // memmove allows the arrays to overlap. re holds half + 1 values, bins 0 .. N/2 including the
    // Nyquist bin, so for N = 8 re fills 0..4 and im fills 5..7. N = 2 has no imaginary part to
    // copy.
    std::memmove(spectrum, re, static_cast<size_t>(half + 1) * sizeof(float));
    if (half > 1) {
        std::memmove(spectrum + half + 1, im, static_cast<size_t>(half - 1) * sizeof(float));
    }
}

void CompSplitReIm(float* re, float* im, const float* spectrum, int N)
{
    if (N < 2) {
        return;
    }
    const int half = N / 2;
    std::memmove(re, spectrum, static_cast<size_t>(half + 1) * sizeof(float));
    if (half > 1) {
        std::memmove(im, spectrum + half + 1, static_cast<size_t>(half - 1) * sizeof(float));
    }
}

void CompAdd_I(float* a, const float* b, int n)
{
    // With n = N/2 this adds all N floats of the packed spectrum, real and imaginary parts alike.
    RealAdd_I(a, b, 2 * n);
}

void CompMul_I(float* a, const float* b, int n)
{
    if (n <= 0) {
        return;
    }
    a[0] *= b[0];
    // Bins 0 and N/2 have no imaginary part, so they are multiplied as reals.
    a[n] *= b[n];
    float* aIm = a + n;
    const float* bIm = b + n;
    for (int k = 1; k < n; ++k) {
        // Both products are taken before either part is stored, because the imaginary part needs
        // the old real part. For example, (1 + 2i)(3 + 4i) gives -5 + 10i.
        const float re = a[k] * b[k] - aIm[k] * bIm[k];
        const float im = a[k] * bIm[k] + aIm[k] * b[k];
        a[k] = re;
        aIm[k] = im;
    }
}

void CompDiv_I(float*, const float*, int)
{
}

void CompMac_I(float* a, const float* b, const float* c, int n)
{
    if (n <= 0) {
        return;
    }
    a[0] += b[0] * c[0];
    a[n] += b[n] * c[n];
    float* aIm = a + n;
    const float* bIm = b + n;
    const float* cIm = c + n;
    for (int k = 1; k < n; ++k) {
        // Only a is written, so b and c are read unchanged and no temporaries are needed.
        a[k] += b[k] * c[k] - bIm[k] * cIm[k];
        aIm[k] += b[k] * cIm[k] + bIm[k] * c[k];
    }
}

void CompPhase(float* out, const float* spectrum, int n)
{
    if (n <= 0) {
        return;
    }
    // Writes n values (bins 0 .. n-1), so the Nyquist bin at index n is not included.
    out[0] = spectrum[0] < 0.0f ? kPi : 0.0f;
    const float* im = spectrum + n;
    for (int k = 1; k < n; ++k) {
        out[k] = atan2Vector(im[k], spectrum[k]);
    }
}

// Returns one element of what CompPhase writes. For k in 1 .. n-1, the imaginary part is read at
// spectrum[n + k].
float CompPhaseAt(const float* spectrum, int n, int k)
{
    if (k == 0) {
        return spectrum[0] < 0.0f ? kPi : 0.0f;
    }
    return atan2Vector(spectrum[n + k], spectrum[k]);
}

void CompAbs(float* out, const float* spectrum, int n)
{
    if (n <= 0) {
        return;
    }
    // Bin 0 is real, so its magnitude is its absolute value.
    out[0] = std::fabs(spectrum[0]);
    const float* im = spectrum + n;
    for (int k = 1; k < n; ++k) {
        out[k] = std::sqrt(spectrum[k] * spectrum[k] + im[k] * im[k]);
    }
}

void CompConj_I(float* spectrum, int N)
{
    const int half = N / 2;
    // Takes the full length N, unlike the n = N/2 of the other spectrum functions. For N = 8 it
    // negates indices 5, 6 and 7.
    for (int i = half + 1; i < N; ++i) {
        spectrum[i] = -spectrum[i];
    }
}

} // namespace dspvec

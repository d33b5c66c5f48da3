#pragma once
// Small measurements on test signals: frequency from zero crossings, level of
// a sinusoid of known frequency by least squares.
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace orvane::test::resample {

// Frequency in cycles per sample from the rising zero crossings of x[from, to)
// (crossing times interpolated linearly); 0 when fewer than two are found.
inline double zeroCrossingFrequency(const std::vector<float>& x, size_t from, size_t to)
{
    double first = -1.0;
    double last = -1.0;
    int crossings = 0;
    for (size_t i = from + 1; i < to && i < x.size(); ++i) {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
            const double t = static_cast<double>(i - 1) + x[i - 1] / static_cast<double>(x[i - 1] - x[i]);
            if (first < 0.0) {
                first = t;
            }
            last = t;
            ++crossings;
        }
    }
    return crossings < 2 ? 0.0 : (crossings - 1) / (last - first);
}

// Amplitude of the component of frequency f (cycles per sample) in x[from, to),
// by least squares on sine and cosine.
inline double sineAmplitude(const std::vector<float>& x, size_t from, size_t to, double f)
{
    double ss = 0.0, cc = 0.0, sc = 0.0, xs = 0.0, xc = 0.0;
    for (size_t i = from; i < to; ++i) {
        const double phase = 2.0 * std::numbers::pi * f * static_cast<double>(i);
        const double s = std::sin(phase);
        const double c = std::cos(phase);
        ss += s * s;
        cc += c * c;
        sc += s * c;
        xs += x[i] * s;
        xc += x[i] * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (xs * cc - xc * sc) / det;
    const double b = (xc * ss - xs * sc) / det;
    return std::hypot(a, b);
}

inline std::vector<float> sine(size_t n, double cyclesPerSample, double amplitude = 1.0, double phase = 0.0)
{
    std::vector<float> x(n);
    for (size_t i = 0; i < n; ++i) {
        x[i] = static_cast<float>(amplitude *
                                  std::sin(2.0 * std::numbers::pi * cyclesPerSample * static_cast<double>(i) + phase));
    }
    return x;
}

} // namespace orvane::test::resample

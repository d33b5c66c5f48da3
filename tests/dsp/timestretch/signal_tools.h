#pragma once
// Test signals and measurements shared by the phase-vocoder and the stretch
// engine tests: sines, seeded noise, the amplitude of one component and the
// signal-to-error ratio against a reference.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <random>
#include <vector>

namespace orvane::test::timestretch {

using Signal = std::vector<float>;

inline Signal sine(size_t n, double cyclesPerFrame, double amplitude, double phase = 0.0)
{
    Signal s(n);
    for (size_t i = 0; i < n; ++i) {
        s[i] = static_cast<float>(amplitude *
                                  std::sin(2.0 * std::numbers::pi * cyclesPerFrame * static_cast<double>(i) + phase));
    }
    return s;
}

inline Signal noise(size_t n, unsigned seed, float amplitude)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> dist(-amplitude, amplitude);
    Signal s(n);
    for (float& v : s) {
        v = dist(gen);
    }
    return s;
}

// Amplitude of the component at the given frequency over [from, from + len)
// (len a whole number of its periods for an exact answer).
inline double toneAmplitude(const Signal& s, size_t from, size_t len, double cyclesPerFrame)
{
    double re = 0.0;
    double im = 0.0;
    for (size_t i = 0; i < len; ++i) {
        const double ph = 2.0 * std::numbers::pi * cyclesPerFrame * static_cast<double>(from + i);
        re += s[from + i] * std::cos(ph);
        im += s[from + i] * std::sin(ph);
    }
    return 2.0 * std::hypot(re, im) / static_cast<double>(len);
}

// Signal-to-error ratio in dB of out against the reference over len frames.
inline double snrDb(const Signal& ref, size_t refFrom, const Signal& out, size_t outFrom, size_t len)
{
    double sig = 0.0;
    double err = 0.0;
    for (size_t i = 0; i < len; ++i) {
        const double r = ref[refFrom + i];
        const double d = out[outFrom + i] - r;
        sig += r * r;
        err += d * d;
    }
    return 10.0 * std::log10(sig / std::max(err, 1e-300));
}

} // namespace orvane::test::timestretch

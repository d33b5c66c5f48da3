#pragma once
// Double-precision model of the feedback delay loop that the delay and the
// chorus/flanger engines share when their oscillators stand still and their
// delay is a whole number of samples N, as a rational transfer function in
// z^-1 built from the block diagram, not from the engines' code:
//   feedback  F = g / (1 - a z^-1) x tap,  g = feedback x (1 - lowPass), a = feedback x lowPass
//   sum       S = X + F (what the lines receive, cross-fed)
//   tap       T = z^-N x (cross-fed S)
//   output    Y = amount x (sumGain x S + tapGain x T) + (1 - amount) x X
// Two channels with cross feedback c decouple into the sum mode (L + R,
// eigenvalue 1) and the difference mode (L - R, eigenvalue 1 - 2c).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <initializer_list>
#include <numbers>
#include <vector>

namespace loop_oracle {

struct Loop {
    int delay;       // N, samples
    double feedback; // p3
    double lowPass;  // p6
    double sumGain;  // delay: dry; chorus: blend
    double tapGain;  // delay: wet; chorus: feedforward
    double amount;   // delay: wetness; chorus: effect amount
    double cross;    // p7
};

// Coefficients of 1, z^-1, z^-2, ...
struct Rational {
    std::vector<double> b;
    std::vector<double> a; // a[0] == 1
};

inline Rational modeResponse(const Loop& loop, double lambda)
{
    const int n = loop.delay;
    const double g = loop.feedback * (1.0 - loop.lowPass);
    const double pole = loop.feedback * loop.lowPass;
    Rational r;
    r.a.assign(std::size_t(n + 2), 0.0);
    r.a[0] = 1.0;
    r.a[1] -= pole;
    r.a[std::size_t(n)] -= lambda * g;
    r.b.assign(std::size_t(n + 2), 0.0);
    // amount x (sumGain + tapGain lambda z^-N)(1 - pole z^-1) + (1 - amount) x A
    r.b[0] += loop.amount * loop.sumGain;
    r.b[1] -= loop.amount * loop.sumGain * pole;
    r.b[std::size_t(n)] += loop.amount * loop.tapGain * lambda;
    r.b[std::size_t(n + 1)] -= loop.amount * loop.tapGain * lambda * pole;
    for (std::size_t k = 0; k < r.a.size(); ++k) {
        r.b[k] += (1.0 - loop.amount) * r.a[k];
    }
    return r;
}

inline std::complex<double> evaluate(const Rational& r, double omega)
{
    std::complex<double> num, den;
    for (std::size_t k = 0; k < r.b.size(); ++k) {
        num += r.b[k] * std::polar(1.0, -omega * double(k));
    }
    for (std::size_t k = 0; k < r.a.size(); ++k) {
        den += r.a[k] * std::polar(1.0, -omega * double(k));
    }
    return num / den;
}

// The first `length` samples of the impulse response (direct form).
inline std::vector<double> impulse(const Rational& r, int length)
{
    std::vector<double> y(std::size_t(length), 0.0);
    for (int n = 0; n < length; ++n) {
        double acc = n < int(r.b.size()) ? r.b[std::size_t(n)] : 0.0;
        for (std::size_t k = 1; k < r.a.size() && int(k) <= n; ++k) {
            acc -= r.a[k] * y[std::size_t(n) - k];
        }
        y[std::size_t(n)] = acc;
    }
    return y;
}

// Responses to an input on the left channel only.
struct StereoResponse {
    std::complex<double> toLeft;
    std::complex<double> toRight;
};

inline StereoResponse leftInput(const Loop& loop, double omega)
{
    const std::complex<double> sum = evaluate(modeResponse(loop, 1.0), omega);
    const std::complex<double> diff = evaluate(modeResponse(loop, 1.0 - 2.0 * loop.cross), omega);
    return {0.5 * (sum + diff), 0.5 * (sum - diff)};
}

struct StereoImpulse {
    std::vector<double> toLeft;
    std::vector<double> toRight;
};

inline StereoImpulse leftImpulse(const Loop& loop, int length)
{
    const std::vector<double> sum = impulse(modeResponse(loop, 1.0), length);
    const std::vector<double> diff = impulse(modeResponse(loop, 1.0 - 2.0 * loop.cross), length);
    StereoImpulse r;
    for (int n = 0; n < length; ++n) {
        r.toLeft.push_back(0.5 * (sum[std::size_t(n)] + diff[std::size_t(n)]));
        r.toRight.push_back(0.5 * (sum[std::size_t(n)] - diff[std::size_t(n)]));
    }
    return r;
}

// The complex gain of a steady sine in `y` (input sin(omega n)), measured over
// samples from .. from + window - 1 (a whole number of periods).
inline std::complex<double> measuredGain(const std::vector<float>& y, double omega, int from, int window)
{
    double c = 0.0, s = 0.0;
    for (int n = from; n < from + window; ++n) {
        c += double(y[std::size_t(n)]) * std::sin(omega * n);
        s += double(y[std::size_t(n)]) * std::cos(omega * n);
    }
    return {2.0 * c / window, 2.0 * s / window};
}

} // namespace loop_oracle

namespace loop_oracle {

struct StereoSignal {
    std::vector<float> left;
    std::vector<float> right;
};

// Runs `engine` over the signal in blocks of `block` frames, in place.
template <class Engine>
StereoSignal runStereo(Engine& engine, StereoSignal signal, int block = 512)
{
    const int length = int(signal.left.size());
    for (int from = 0; from < length; from += block) {
        float* channels[2] = {signal.left.data() + from, signal.right.data() + from};
        engine.Process(channels, channels, std::min(block, length - from));
    }
    return signal;
}

} // namespace loop_oracle

namespace loop_oracle {

// Compares the engine's response to an impulse on the left channel with the
// loop's, sample by sample.
template <class Engine>
void expectImpulseMatches(Engine& engine, const Loop& loop, int length, int block)
{
    StereoSignal in{std::vector<float>(std::size_t(length), 0.f), std::vector<float>(std::size_t(length), 0.f)};
    in.left[0] = 1.f;
    const StereoSignal out = runStereo(engine, in, block);
    const StereoImpulse expected = leftImpulse(loop, length);
    for (int n = 0; n < length; ++n) {
        ASSERT_NEAR(out.left[std::size_t(n)], expected.toLeft[std::size_t(n)], 1e-5) << n;
        ASSERT_NEAR(out.right[std::size_t(n)], expected.toRight[std::size_t(n)], 1e-5) << n;
    }
}

// Measures the gains from a sine on the left channel to both outputs at
// bin / window of the rate, each with a fresh engine from `make`.
template <class Make>
void expectSineGainsMatch(Make make, const Loop& loop, std::initializer_list<int> bins, int settle, int window)
{
    for (int bin : bins) {
        const double omega = 2.0 * std::numbers::pi * bin / window;
        auto engine = make();
        StereoSignal in{std::vector<float>(std::size_t(settle + window)),
                        std::vector<float>(std::size_t(settle + window), 0.f)};
        for (std::size_t n = 0; n < in.left.size(); ++n) {
            in.left[n] = float(std::sin(omega * double(n)));
        }
        const StereoSignal out = runStereo(*engine, in, 441);
        const StereoResponse h = leftInput(loop, omega);
        EXPECT_LT(std::abs(measuredGain(out.left, omega, settle, window) - h.toLeft), 1e-4) << bin;
        EXPECT_LT(std::abs(measuredGain(out.right, omega, settle, window) - h.toRight), 1e-4) << bin;
    }
}

} // namespace loop_oracle

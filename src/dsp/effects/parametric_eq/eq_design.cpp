#include "dsp/effects/parametric_eq/eq_design.h"

#include "dsp/effects/parametric_eq/parametric_eq_if.h"
#include "rt/biquad_design.h"

#include <algorithm>
#include <cmath>

namespace fxParamEQ {

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kLn10 = 2.3025851f;

EqCoefficients fromBiquad(const rt::BiquadCoefficients& c)
{
    return {float(c.b0), float(c.b1), float(c.b2), float(-c.a1), float(-c.a2)};
}

// Pole p and zero z of the first-order shelves at matched-z positions: the
// corner of the cut side moves by the gain factor `factor`.
struct PoleZero {
    float p;
    float z;
};

PoleZero shelfPoleZero(float w0, float gainDb, float factor)
{
    if (gainDb > 0.f) {
        return {std::exp(-factor * w0), std::exp(-w0)};
    }
    return {std::exp(-w0), std::exp(-factor * w0)};
}

EqCoefficients firstOrder(int type, float w0, float gainDb)
{
    const float e = std::exp(-w0);
    switch (type) {
    case CParametricEqIf::kLowPass1: {
        const float b0 = (1.f - e) / 1.12f;
        return {b0, 0.12f * b0, 0.f, e, 0.f};
    }
    case CParametricEqIf::kHighPass1:
        return {(1.f + e) / 2.f, -(1.f + e) / 2.f, 0.f, e, 0.f};
    case CParametricEqIf::kLowShelf1: {
        // Numerator 1 - z z^-1: the gain at 0 Hz is (1 - z) / (1 - p).
        // Not inverted in polarity: an inverted shelf would cancel against the dry signal in a wet/dry mix or fade.
        const PoleZero pz = shelfPoleZero(w0, gainDb, std::exp(-0.05f * std::fabs(gainDb) * kLn10));
        return {1.f, -pz.z, 0.f, pz.p, 0.f};
    }
    case CParametricEqIf::kHighShelf1: {
        // k makes the gain at 0 Hz exactly 1.
        const PoleZero pz = shelfPoleZero(w0, gainDb, std::exp(0.05f * std::fabs(gainDb) * kLn10));
        const float k = (1.f - pz.p) / (1.f - pz.z);
        return {k, -pz.z * k, 0.f, pz.p, 0.f};
    }
    case CParametricEqIf::kAllPass1:
        return {e, -1.f, 0.f, e, 0.f};
    default:
        return {1.f, 0.f, 0.f, 0.f, 0.f};
    }
}

} // namespace

float UsableFrequency(float fc, float sampleRate)
{
    return static_cast<float>(std::min<double>(fc, rt::highestStableCentre(sampleRate)));
}

EqCoefficients DesignSection(int type, float sampleRate, float fc, float q, float gainDb)
{
    const double rate = sampleRate;
    const double centre = UsableFrequency(fc, sampleRate);
    const rt::BiquadWidth width{0.0, q};
    // Second-order shapes in double: in single precision 1 - cos w0 loses its digits at low corners, the gains drift.
    switch (type) {
    case CParametricEqIf::kLowPass2: return fromBiquad(rt::designLowPass(rate, centre, width));
    case CParametricEqIf::kHighPass2: return fromBiquad(rt::designHighPass(rate, centre, width));
    case CParametricEqIf::kBandPass2: return fromBiquad(rt::designBandPass(rate, centre, width));
    case CParametricEqIf::kLowShelf2: return fromBiquad(rt::designLowShelf(rate, centre, width, gainDb));
    case CParametricEqIf::kHighShelf2: return fromBiquad(rt::designHighShelf(rate, centre, width, gainDb));
    case CParametricEqIf::kPeak2: return fromBiquad(rt::designPeaking(rate, centre, width, gainDb));
    case CParametricEqIf::kNotch2: return fromBiquad(rt::designNotch(rate, centre, width));
    case CParametricEqIf::kAllPass2: return fromBiquad(rt::designAllPass(rate, centre, width));
    default: return firstOrder(type, kTwoPi * float(centre) / sampleRate, gainDb);
    }
}

float MagnitudeInDb(const EqCoefficients& c, float sampleRate, float frequency)
{
    // |H|^2 written with phi = 4 sin^2(pi f / fs), without complex arithmetic.
    const double s = std::sin(double(kTwoPi) * frequency / sampleRate * 0.5);
    const double phi = 4.0 * s * s;
    const double b0 = c.b0, b1 = c.b1, b2 = c.b2, f1 = c.f1, f2 = c.f2;
    const double num = (b0 + b1 + b2) * (b0 + b1 + b2) + (b0 * b2 * phi - (4.0 * b0 * b2 + (b0 + b2) * b1)) * phi;
    const double den = (1.0 - f1 - f2) * (1.0 - f1 - f2) + (-phi * f2 - (-4.0 * f2 - (1.0 - f2) * f1)) * phi;
    return float((std::log(std::max(num, 0.0)) - std::log(den)) * 4.3429446);
}

} // namespace fxParamEQ

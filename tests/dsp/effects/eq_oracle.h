#pragma once
// Textbook responses of the parametric equaliser's shapes, in double
// precision, as oracles for the engine: the audio EQ cookbook's second-order
// sections and the first-order sections' transfer functions (one pole and
// one zero on the real axis), evaluated on the unit circle.
#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace eq_oracle {

struct Section {
    double b0, b1, b2, a1, a2; // H(z) = (b0 + b1/z + b2/z^2) / (1 + a1/z + a2/z^2)
};

inline Section normalise(double b0, double b1, double b2, double a0, double a1, double a2)
{
    return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
}

// Shape `type` (0 .. 12) with fc limited to 0.49 fs.
inline Section design(int type, double fs, double fc, double q, double gainDb)
{
    fc = std::min(fc, 0.49 * fs);
    const double w0 = 2.0 * std::numbers::pi * fc / fs;
    const double c = std::cos(w0);
    const double alpha = std::sin(w0) / (2.0 * q);
    const double A = std::pow(10.0, gainDb / 40.0);
    const double beta = 2.0 * std::sqrt(A) * alpha;
    const double e = std::exp(-w0);
    const double g = std::pow(10.0, std::fabs(gainDb) / 20.0);
    switch (type) {
    case 0: return {(1 - e) / 1.12, 0.12 * (1 - e) / 1.12, 0, -e, 0};
    case 1: return normalise((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    case 2: return {(1 + e) / 2, -(1 + e) / 2, 0, -e, 0};
    case 3: return normalise((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    case 4: return normalise(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
    case 5: { // low shelf: corner of the cut side moved by 1/g
        const double p = gainDb > 0 ? std::exp(-w0 / g) : e;
        const double z = gainDb > 0 ? e : std::exp(-w0 / g);
        return {1, -z, 0, -p, 0};
    }
    case 6:
        return normalise(A * ((A + 1) - (A - 1) * c + beta), 2 * A * ((A - 1) - (A + 1) * c),
                         A * ((A + 1) - (A - 1) * c - beta), (A + 1) + (A - 1) * c + beta,
                         -2 * ((A - 1) + (A + 1) * c), (A + 1) + (A - 1) * c - beta);
    case 7: { // high shelf, unity at 0 Hz
        const double p = gainDb > 0 ? std::exp(-w0 * g) : e;
        const double z = gainDb > 0 ? e : std::exp(-w0 * g);
        const double k = (1 - p) / (1 - z);
        return {k, -z * k, 0, -p, 0};
    }
    case 8:
        return normalise(A * ((A + 1) + (A - 1) * c + beta), -2 * A * ((A - 1) + (A + 1) * c),
                         A * ((A + 1) + (A - 1) * c - beta), (A + 1) - (A - 1) * c + beta,
                         2 * ((A - 1) - (A + 1) * c), (A + 1) - (A - 1) * c - beta);
    case 9: return normalise(1 + alpha * A, -2 * c, 1 - alpha * A, 1 + alpha / A, -2 * c, 1 - alpha / A);
    case 10: return normalise(1, -2 * c, 1, 1 + alpha, -2 * c, 1 - alpha);
    case 11: return {e, -1, 0, -e, 0};
    case 12: return normalise(1 - alpha, -2 * c, 1 + alpha, 1 + alpha, -2 * c, 1 - alpha);
    default: return {1, 0, 0, 0, 0};
    }
}

inline double magnitudeDb(const Section& s, double fs, double f)
{
    const std::complex<double> zi = std::polar(1.0, -2.0 * std::numbers::pi * f / fs);
    const std::complex<double> h = (s.b0 + s.b1 * zi + s.b2 * zi * zi) / (1.0 + s.a1 * zi + s.a2 * zi * zi);
    return 20.0 * std::log10(std::abs(h));
}

} // namespace eq_oracle

#pragma once
// The section design of the parametric equaliser: the coefficients of each
// shape and the magnitude of a section, computed without touching an engine.

namespace fxParamEQ {

// y = b0 x + s0;  s0 = f1 y + b1 x + s1;  s1 = b2 x + f2 y
// (f1 and f2 are the normalised denominator's a1 and a2 with inverted signs).
struct EqCoefficients {
    float b0 = 0.f;
    float b1 = 0.f;
    float b2 = 0.f;
    float f1 = 0.f;
    float f2 = 0.f;
};

// The centre or cut-off frequency a section at `sampleRate` is given: fc
// itself, limited to 0.49 times the rate so that every section stays stable.
float UsableFrequency(float fc, float sampleRate);

// Coefficients of shape `type` (0 .. 12, CParametricEqIf::EqType_t); an
// unknown type gives the identity. The second-order shapes are the audio EQ
// cookbook's sections; the first-order ones place their pole and zero on
// the real axis.
EqCoefficients DesignSection(int type, float sampleRate, float fc, float q, float gainDb);

// 10 log10 of the squared magnitude of the section at `frequency` Hz
// (minus infinity at a zero of the response).
float MagnitudeInDb(const EqCoefficients& c, float sampleRate, float frequency);

} // namespace fxParamEQ

#pragma once
// Base-10 logarithm and power of ten over arrays, written for the
// auto-vectoriser (bit manipulation of the exponent and short polynomials
// instead of library calls), for engines that need one per sample.
//  - dspVecLog10: positive normal inputs; within 2e-7 + 2.5e-7 x |result|
//    of the exact value (a few units of the result's last place). Zero,
//    negative and subnormal inputs give an unspecified finite value below -37.
//  - dspVecPow10: arguments within -37 .. 38; relative error below 1e-6 for
//    arguments within -6 .. 6 (gains of +-120 dB), below 1e-5 beyond.
//    Arguments outside are clamped.
// in and out may be the same array.

void dspVecLog10(const float* in, float* out, int n);
void dspVecPow10(const float* in, float* out, int n);

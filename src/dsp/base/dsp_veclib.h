#pragma once
// The vector-operation table of the signal-processing engines. Engines call
// every operation through the slots below (they read like plain functions:
// dspfRealMulC_I(a, 0.5f, n)); the slots are filled by dspVecLibDispatcher,
// which every engine constructor calls with -1 before it uses any slot.
//
// Arrays are caller-owned; lengths are counts of floats unless stated; an
// operation ending in _I works in place on its first array; counts of 0 or
// less do nothing.
//
// Packed spectrum of a real transform of length N (a power of two), N floats:
//   [0 .. N/2-1]    real parts of bins 0 .. N/2-1
//   [N/2]           the (real) Nyquist bin N/2
//   [N/2+1 .. N-1]  imaginary parts of bins 1 .. N/2-1
// Separated form: re[0 .. N/2] (bins 0 .. N/2) and im[0 .. N/2-2] (bins 1 .. N/2-1).
#include "dsp/base/dsp_fft.h"
#include "dsp/base/dsp_ccf.h"

// Processor-extension request/answer: -1 asks for the automatic choice.
using UsedCPUExtension_t = int;
// Kind argument of dspVecLibGetVersion (see DspVersionKind).
using dspVecLibVersion_t = int;

// Fills the table (once per process; later calls return at once).
void dspVecLibDispatcher(UsedCPUExtension_t requested);
// -1 before the first dispatch, else the processor-extension code (9 to 11).
int dspVecLibGetCPUType();
// Version 3.1.2.197: major (kind 0 and any unknown kind) 3, minor 1, patch 2, build 197.
int dspVecLibGetVersion(dspVecLibVersion_t part);
// "Feb 12 2014".
const char* dspVecLibGetBuildDate();

// ---- memory
// n floats through dspAllocator::malloc, 16-byte aligned, not cleared; null on failure.
extern float* (*dspfMalloc)(int n);
// Frees p when not null; p becomes null.
extern void (*dspfFree)(float*& p);
extern void (*dspfSetZero)(float* p, int n);

// ---- real statistics
// Sample standard deviation (n - 1 in the denominator); n = 1 gives NaN.
extern void (*dspfRealCalcStd)(const float* x, float* out, int n);
extern void (*dspfRealCalcMean)(const float* x, float* out, int n);
// Presets *max = -1e37 and *index = 0; the first index wins on ties.
extern void (*dspfRealFindMax)(const float* x, float* max, int* index, int n);
extern void (*dspfRealDotProduct)(const float* a, const float* b, float* out, int n);

// ---- real element-wise
extern void (*dspfRealMaxVec)(float* a, const float* b, int n);
extern void (*dspfRealAdd_I)(float* a, const float* b, int n);
extern void (*dspfRealAddC_I)(float* a, float c, int n);
extern void (*dspfRealSub_I)(float* a, const float* b, int n);
extern void (*dspfRealMul_I)(float* a, const float* b, int n);
extern void (*dspfRealMulC_I)(float* a, float c, int n);
extern void (*dspfRealDiv_I)(float* a, const float* b, int n);
extern void (*dspfRealMac_I)(float* a, const float* b, const float* c, int n);
extern void (*dspfRealAbs_I)(float* a, int n);
extern void (*dspfRealExp_I)(float* a, int n);
extern void (*dspfRealSqrt_I)(float* a, int n);
// a = ln(max(a, floor)); replacement is not used.
extern void (*dspfRealLn_I)(float* a, float floor, float replacement, int n);
// a below threshold becomes threshold; replacement is not used.
extern void (*dspfRealLThresh_I)(float* a, float threshold, float replacement, int n);
// a above threshold becomes replacement.
extern void (*dspfRealHThresh_I)(float* a, float threshold, float replacement, int n);
extern void (*dspfRealSinCos)(float* sinOut, float* cosOut, const float* in, int n);
// Wraps phases into the principal interval: x for -pi < x < pi, pi gives -pi, -pi gives pi.
extern void (*dspfPrincArg)(float* out, const float* in, int n);
extern void (*vsqrt_I_MAC)(float* a, int n);

// ---- packed spectra (N the transform length)
extern void (*dspfCompMergeReIm)(float* spectrum, const float* re, const float* im, int N);
extern void (*dspfCompSplitReIm)(float* re, float* im, const float* spectrum, int N);
// Adds the 2n floats of b to a.
extern void (*dspfCompAdd_I)(float* a, const float* b, int n);
// n = N/2: complex a *= b for bins 1 .. N/2-1; bins 0 and N/2 as reals.
extern void (*dspfCompMul_I)(float* a, const float* b, int n);
// Does nothing.
extern void (*dspfCompDiv_I)(float* a, const float* b, int n);
// n = N/2: complex a += b * c (packed layout); bins 0 and N/2 as reals.
extern void (*dspfCompMac_I)(float* a, const float* b, const float* c, int n);
// n = N/2: out[k] = phase of bin k, k = 0 .. n-1 (bin 0: 0, or pi when negative).
// The spectrum is not modified.
extern void (*dspfCompPhase)(float* out, const float* spectrum, int n);
// n = N/2: out[k] = magnitude of bin k, k = 0 .. n-1. The spectrum is not modified.
extern void (*dspfCompAbs)(float* out, const float* spectrum, int n);
// Negates the imaginary parts of bins 1 .. N/2-1.
extern void (*dspfCompConj_I)(float* spectrum, int N);

// ---- FFT and cross-correlation factories (see dsp_fft.h, dsp_ccf.h)
extern int (*dspfFFTCreateInstance)(CdspfFFT_If*& out, int blockLength, int zeroPadFactor,
                                    CdspfFFT_If::_Fft_Windows_ window);
extern int (*dspfFFTDestroyInstance)(CdspfFFT_If*& p);
extern int (*dspfCCFCreateInstance)(CdspfCcf_If*& out, int maxLength, int normalise);
extern int (*dspfCCFDestroyInstance)(CdspfCcf_If*& p);

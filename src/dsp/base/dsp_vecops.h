#pragma once
// The implementations behind the vector-operation table (portable loops that
// the compiler vectorises). Engines call them only through the table slots of
// dsp_veclib.h; this header is for the dispatcher and the library's own tests.

namespace dspvec {

float* Malloc(int n);
void Free(float*& p);
void SetZero(float* p, int n);

void RealCalcStd(const float* x, float* out, int n);
void RealCalcMean(const float* x, float* out, int n);
void RealFindMax(const float* x, float* max, int* index, int n);
void RealDotProduct(const float* a, const float* b, float* out, int n);

void RealMaxVec(float* a, const float* b, int n);
void RealAdd_I(float* a, const float* b, int n);
void RealAddC_I(float* a, float c, int n);
void RealSub_I(float* a, const float* b, int n);
void RealMul_I(float* a, const float* b, int n);
void RealMulC_I(float* a, float c, int n);
void RealDiv_I(float* a, const float* b, int n);
void RealMac_I(float* a, const float* b, const float* c, int n);
void RealAbs_I(float* a, int n);
void RealExp_I(float* a, int n);
void RealSqrt_I(float* a, int n);
void RealLn_I(float* a, float floor, float replacement, int n);
void RealLThresh_I(float* a, float threshold, float replacement, int n);
void RealHThresh_I(float* a, float threshold, float replacement, int n);
void RealSinCos(float* sinOut, float* cosOut, const float* in, int n);
void PrincArg(float* out, const float* in, int n);
void SqrtVector_I(float* a, int n);

void CompMergeReIm(float* spectrum, const float* re, const float* im, int N);
void CompSplitReIm(float* re, float* im, const float* spectrum, int N);
void CompAdd_I(float* a, const float* b, int n);
void CompMul_I(float* a, const float* b, int n);
void CompDiv_I(float* a, const float* b, int n);
void CompMac_I(float* a, const float* b, const float* c, int n);
void CompPhase(float* out, const float* spectrum, int n);
// Bin k of CompPhase(out, spectrum, n) alone, to the last bit the same value.
float CompPhaseAt(const float* spectrum, int n, int k);
void CompAbs(float* out, const float* spectrum, int n);
void CompConj_I(float* spectrum, int N);

} // namespace dspvec

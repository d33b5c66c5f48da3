/*
 * Fills the process-wide table of vector-operation slots declared in dsp_veclib.h. Every slot
 * starts null. dspVecLibDispatcher runs fillTable exactly once through std::call_once, which
 * points each slot at its dspvec implementation and the FFT slots at the FFTW factory, and then
 * publishes the processor-extension code. The version and build-date queries return constants and
 * need no dispatch.
 */
#include "dsp/base/dsp_veclib.h"

#include "dsp/base/dsp_fft_fftw.h"
#include "dsp/base/dsp_result.h"
#include "dsp/base/dsp_vecops.h"

#include <atomic>
#include <mutex>

namespace {
std::once_flag g_tableFilled;
// Stays -1 until fillTable has run. It is written last there, so a value other than -1 marks a
// complete table.
std::atomic<int> g_cpuType{-1};
// There is one vector member on this platform; the code says "vector
// instructions present".
constexpr int kCpuTypeVector = 10;

void fillTable()
{
    dspfMalloc = &dspvec::Malloc;
    dspfFree = &dspvec::Free;
    dspfSetZero = &dspvec::SetZero;
    dspfRealCalcStd = &dspvec::RealCalcStd;
    dspfRealCalcMean = &dspvec::RealCalcMean;
    dspfRealFindMax = &dspvec::RealFindMax;
    dspfRealDotProduct = &dspvec::RealDotProduct;
    dspfRealMaxVec = &dspvec::RealMaxVec;
    dspfRealAdd_I = &dspvec::RealAdd_I;
    dspfRealAddC_I = &dspvec::RealAddC_I;
    dspfRealSub_I = &dspvec::RealSub_I;
    dspfRealMul_I = &dspvec::RealMul_I;
    dspfRealMulC_I = &dspvec::RealMulC_I;
    dspfRealDiv_I = &dspvec::RealDiv_I;
    dspfRealMac_I = &dspvec::RealMac_I;
    dspfRealAbs_I = &dspvec::RealAbs_I;
    dspfRealExp_I = &dspvec::RealExp_I;
    dspfRealSqrt_I = &dspvec::RealSqrt_I;
    dspfRealLn_I = &dspvec::RealLn_I;
    dspfRealLThresh_I = &dspvec::RealLThresh_I;
    dspfRealHThresh_I = &dspvec::RealHThresh_I;
    dspfRealSinCos = &dspvec::RealSinCos;
    dspfPrincArg = &dspvec::PrincArg;
    // This slot maps to SqrtVector_I, which forwards to the same square root as dspfRealSqrt_I.
    vsqrt_I_MAC = &dspvec::SqrtVector_I;
    dspfCompMergeReIm = &dspvec::CompMergeReIm;
    dspfCompSplitReIm = &dspvec::CompSplitReIm;
    dspfCompAdd_I = &dspvec::CompAdd_I;
    dspfCompMul_I = &dspvec::CompMul_I;
    dspfCompDiv_I = &dspvec::CompDiv_I;
    dspfCompMac_I = &dspvec::CompMac_I;
    dspfCompPhase = &dspvec::CompPhase;
    dspfCompAbs = &dspvec::CompAbs;
    dspfCompConj_I = &dspvec::CompConj_I;
    dspfFFTCreateInstance = &dspfFFTCreateInstance_Fftw;
    dspfFFTDestroyInstance = &dspfFFTDestroyInstance_Fftw;
    dspfCCFCreateInstance = &dspfCcfCreateInstance;
    dspfCCFDestroyInstance = &dspfCcfDestroyInstance;
    // This release store pairs with the acquire load in dspVecLibGetCPUType, so a thread that
    // reads 10 there also sees every slot written above.
    g_cpuType.store(kCpuTypeVector, std::memory_order_release);
}
} // namespace

// Every slot is null until the first dispatch, so a slot may only be called after
// dspVecLibDispatcher has run.
float* (*dspfMalloc)(int) = nullptr;
void (*dspfFree)(float*&) = nullptr;
void (*dspfSetZero)(float*, int) = nullptr;
void (*dspfRealCalcStd)(const float*, float*, int) = nullptr;
void (*dspfRealCalcMean)(const float*, float*, int) = nullptr;
void (*dspfRealFindMax)(const float*, float*, int*, int) = nullptr;
void (*dspfRealDotProduct)(const float*, const float*, float*, int) = nullptr;
void (*dspfRealMaxVec)(float*, const float*, int) = nullptr;
void (*dspfRealAdd_I)(float*, const float*, int) = nullptr;
void (*dspfRealAddC_I)(float*, float, int) = nullptr;
void (*dspfRealSub_I)(float*, const float*, int) = nullptr;
void (*dspfRealMul_I)(float*, const float*, int) = nullptr;
void (*dspfRealMulC_I)(float*, float, int) = nullptr;
void (*dspfRealDiv_I)(float*, const float*, int) = nullptr;
void (*dspfRealMac_I)(float*, const float*, const float*, int) = nullptr;
void (*dspfRealAbs_I)(float*, int) = nullptr;
void (*dspfRealExp_I)(float*, int) = nullptr;
void (*dspfRealSqrt_I)(float*, int) = nullptr;
void (*dspfRealLn_I)(float*, float, float, int) = nullptr;
void (*dspfRealLThresh_I)(float*, float, float, int) = nullptr;
void (*dspfRealHThresh_I)(float*, float, float, int) = nullptr;
void (*dspfRealSinCos)(float*, float*, const float*, int) = nullptr;
void (*dspfPrincArg)(float*, const float*, int) = nullptr;
void (*vsqrt_I_MAC)(float*, int) = nullptr;
void (*dspfCompMergeReIm)(float*, const float*, const float*, int) = nullptr;
void (*dspfCompSplitReIm)(float*, float*, const float*, int) = nullptr;
void (*dspfCompAdd_I)(float*, const float*, int) = nullptr;
void (*dspfCompMul_I)(float*, const float*, int) = nullptr;
void (*dspfCompDiv_I)(float*, const float*, int) = nullptr;
void (*dspfCompMac_I)(float*, const float*, const float*, int) = nullptr;
void (*dspfCompPhase)(float*, const float*, int) = nullptr;
void (*dspfCompAbs)(float*, const float*, int) = nullptr;
void (*dspfCompConj_I)(float*, int) = nullptr;
int (*dspfFFTCreateInstance)(CdspfFFT_If*&, int, int, CdspfFFT_If::_Fft_Windows_) = nullptr;
int (*dspfFFTDestroyInstance)(CdspfFFT_If*&) = nullptr;
int (*dspfCCFCreateInstance)(CdspfCcf_If*&, int, int) = nullptr;
int (*dspfCCFDestroyInstance)(CdspfCcf_If*&) = nullptr;

// The requested extension is ignored. Concurrent first callers wait in call_once until fillTable
// has finished, so none of them returns with a partly filled table.
void dspVecLibDispatcher(UsedCPUExtension_t)
{
    // The table has one content on this platform, so any request fills it the
    // same way, exactly once.
    std::call_once(g_tableFilled, &fillTable);
}

// Needs no lock: it returns -1 before the first dispatch and 10 after it.
int dspVecLibGetCPUType()
{
    return g_cpuType.load(std::memory_order_acquire);
}

// Kind 0 and any value other than 1, 2 or 3 fall through to the default case.
int dspVecLibGetVersion(dspVecLibVersion_t part)
{
    switch (part) {
    case kDspVersionMinor:
        return 1;
    case kDspVersionPatch:
        return 2;
    case kDspVersionBuild:
        return 197;
    default:
        return 3;
    }
}

const char* dspVecLibGetBuildDate()
{
    // Returns a string literal with static storage, so the caller must neither free nor modify it.
    return "Feb 12 2014";
}

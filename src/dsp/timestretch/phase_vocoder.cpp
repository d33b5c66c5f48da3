// Lifecycle and settings of the phase vocoder (see phase_vocoder.h).
#include "dsp/timestretch/phase_vocoder.h"

#include "dsp/base/dsp_allocator.h"
#include "dsp/base/dsp_result.h"
#include "dsp/base/dsp_veclib.h"
#include "dsp/timestretch/phase_vocoder_data.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace {

constexpr double kPiD = 3.14159265358979323846;
constexpr float kTwoPi = 6.2831855f;
// Largest transform the int sizes of the record can describe comfortably.
constexpr int kMaxTransform = 1 << 22;

// n & (n - 1) clears the lowest set bit, so it is zero only when a single bit is set: 8 & 7 = 0,
// while 12 & 11 = 8.
bool isPowerOfTwo(int n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

// Largest power of two not above n (n >= 1).
int floorPowerOfTwo(int n)
{
    int p = 1;
    // Comparing with n / 2 keeps p from overflowing: n = 9 goes 1, 2, 4, 8 and stops, as 8 > 4.
    while (p <= n / 2) {
        p *= 2;
    }
    return p;
}

bool hopInRange(int hop, int N)
{
    return hop >= 1 && hop <= N;
}

int* allocIntList(int n)
{
    auto* list = static_cast<int*>(PVmalloc(static_cast<unsigned long>(n) * sizeof(int)));
    std::memset(list, 0, static_cast<size_t>(n) * sizeof(int));
    return list;
}

// A zero-filled float array, or null (reported through ok).
float* allocFloats(int n, bool& ok)
{
    // ok is only ever cleared, so one flag gathers the failures of a whole series of calls.
    float* p = dspfMalloc(n);
    if (!p) {
        ok = false;
        return nullptr;
    }
    dspfSetZero(p, n);
    return p;
}

void freeIntList(int*& list)
{
    PVfree(list);
    list = nullptr;
}

// Frees every array and the FFT; the record itself stays.
void freeArrays(stPVData* pv)
{
    freeIntList(pv->binToPeak);
    freeIntList(pv->peaks);
    freeIntList(pv->candidates);
    for (int c = 0; c < kPVMaxChannels; ++c) {
        dspfFree(pv->spectrum[c]);
        dspfFree(pv->outSpectrum[c]);
        dspfFree(pv->history[c]);
        dspfFree(pv->accumBlock[c]);
        // accum points into accumBlock, so it is only nulled, never freed.
        pv->accum[c] = nullptr;
        dspfFree(pv->prevPhase[c]);
        dspfFree(pv->synPhase[c]);
    }
    for (float*& m : pv->magnitude) {
        dspfFree(m);
    }
    float** shared[] = {&pv->phase,    &pv->advance, &pv->firstPhase, &pv->firstSynPhase,
                        &pv->newPhase, &pv->rotation, &pv->rotCos,    &pv->rotSin,
                        &pv->transient, &pv->transientMeasure, &pv->scratch, &pv->omega, &pv->window,
                        &pv->norm,     &pv->work};
    for (float** p : shared) {
        dspfFree(*p);
    }
    dspAllocator::free(pv->hamming);
    pv->hamming = nullptr;
    if (pv->fft) {
        dspfFFTDestroyInstance(pv->fft);
        pv->fft = nullptr;
    }
}

bool allocArrays(stPVData* pv)
{
    const int N = pv->N;
    const int M = pv->M;
    const int half = M / 2;
    pv->binToPeak = allocIntList(half);
    pv->peaks = allocIntList(half);
    pv->candidates = allocIntList(half);

    bool ok = true;
    for (int c = 0; c < pv->channels; ++c) {
        // Allocation goes on after a failure, so each pointer ends up either allocated or null for
        // freeArrays.
        pv->spectrum[c] = allocFloats(M + 1, ok);
        pv->outSpectrum[c] = allocFloats(M + 1, ok);
        pv->history[c] = allocFloats(2 * N, ok);
        pv->accumBlock[c] = allocFloats(2 * N, ok);
        // The accumulator is the upper half of its 2N block; it stays null when the block could
        // not be had.
        pv->accum[c] = pv->accumBlock[c] ? pv->accumBlock[c] + N : nullptr;
        pv->prevPhase[c] = allocFloats(half, ok);
        pv->synPhase[c] = allocFloats(half, ok);
    }
    for (float*& m : pv->magnitude) {
        m = allocFloats(half + 1, ok);
    }
    pv->phase = allocFloats(half + 1, ok);
    pv->advance = allocFloats(half, ok);
    pv->firstPhase = allocFloats(half, ok);
    pv->firstSynPhase = allocFloats(half, ok);
    pv->newPhase = allocFloats(half + 1, ok);
    pv->rotation = allocFloats(half, ok);
    pv->rotCos = allocFloats(half, ok);
    pv->rotSin = allocFloats(half, ok);
    pv->transient = allocFloats(half, ok);
    pv->transientMeasure = allocFloats(half, ok);
    pv->scratch = allocFloats(half, ok);
    pv->omega = allocFloats(M, ok);
    pv->window = allocFloats(N, ok);
    pv->norm = allocFloats(N, ok);
    pv->work = allocFloats(M, ok);
    pv->hamming = static_cast<double*>(
        dspAllocator::malloc(static_cast<int>(sizeof(double)) * (N / 2), dspAlloc::kAlign16));
    // A false return leaves the arrays built so far in place; PVDeleteInstance or another
    // PVInitInstance frees them.
    return ok && pv->hamming;
}

// Base coefficients of the window; the window is a power of them.
void buildHamming(stPVData* pv)
{
    const int N = pv->N;
    // Only the first N/2 coefficients are computed; PVBuildWindow mirrors them into the upper half
    // of the window.
    for (int j = 0; j < N / 2; ++j) {
        pv->hamming[j] = 0.53836 - 0.46164 * std::cos(2.0 * j * kPiD / (N - 1));
    }
}

void buildOmega(stPVData* pv)
{
    // Expected phase advance of bin k over one analysis hop: M = 1024 and H_a = 256 give a step of
    // pi/2, so omega[2] = pi.
    const float step = kTwoPi * static_cast<float>(pv->anaHop) / static_cast<float>(pv->M);
    for (int k = 0; k < pv->M; ++k) {
        pv->omega[k] = static_cast<float>(k) * step;
    }
}

// Fully built: the FFT is created last.
bool isReady(const stPVData* pv)
{
    // A failed PVInitInstance returns before creating the FFT or nulls it, and freeArrays clears
    // it, so a non-null FFT means the last initialisation finished.
    return pv && pv->fft;
}

void zeroInts(int* list, int n)
{
    std::memset(list, 0, static_cast<size_t>(n) * sizeof(int));
}

} // namespace

void* PVmalloc(unsigned long n)
{
    // The allocator takes an int size, so larger requests are refused the same way as a failed
    // allocation.
    if (n > static_cast<unsigned long>(std::numeric_limits<int>::max())) {
        throw std::bad_alloc();
    }
    void* p = dspAllocator::malloc(static_cast<int>(n), dspAlloc::kAlign4);
    if (!p) {
        throw std::bad_alloc();
    }
    return p;
}

void PVfree(void* p)
{
    if (p) {
        dspAllocator::free(p);
    }
}

void PVBuildWindow(stPVData* pv)
{
    const int N = pv->N;
    // The power applied to the base coefficients follows the overlap N / H_a: N = 1024 with H_a =
    // 1024, 256 or 128 gives log2 of 2, 5 or 9, so e = 1, 2 or 3; e never exceeds 3.
    const int L = static_cast<int>(std::floor(std::log2(static_cast<double>(N / pv->anaHop + 1))));
    const int e = L <= 1 ? 1 : (L < 3 ? L : 3);
    for (int j = 0; j < N / 2; ++j) {
        const double h = pv->hamming[j];
        const double p = e == 1 ? h : (e == 2 ? h * h : h * h * h);
        pv->window[j] = static_cast<float>(p);
        pv->window[N - 1 - j] = static_cast<float>(p);
    }
}

void PVBuildNormalisation(stPVData* pv)
{
    const int N = pv->N;
    const int hop = pv->normHop;
    const float* w = pv->window;
    for (int i = 0; i < N; ++i) {
        // Frames m = 0, 1, ... up to position N, which counts as position 0.
        float s = 0.0f;
        int pos = i;
        // norm[i] is 1 over the sum of w squared at i, i + H_n, and so on. For N = 8 and H_n = 4,
        // i = 1 sums places 1 and 5, while i = 0 sums places 0, 4 and 8, the last read as 0.
        for (int m = 0; m <= N / hop && pos <= N; ++m, pos += hop) {
            const float v = w[pos == N ? 0 : pos];
            s += v * v;
        }
        pv->norm[i] = s == 0.0f ? 1.0f : 1.0f / s;
    }
}

int PVCreateInstance(void** out)
{
    // The placement new below value-initialises the record, so every pointer starts null for
    // freeArrays and isReady; PVDeleteInstance runs the matching destructor.
    void* block = PVmalloc(sizeof(stPVData));
    *out = new (block) stPVData{};
    return kDspOk;
}

int PVInitInstance(void* inst, int N, int H_s, int H_a, int H_n, int zeroPad, float stretch, int Q)
{
    auto* pv = static_cast<stPVData*>(inst);
    // Everything is checked before anything changes. zeroPad is a power of two and so at least 1,
    // and N > kMaxTransform / zeroPad keeps M = N x zeroPad at most 2^22 without overflow.
    if (!pv || N < 8 || !isPowerOfTwo(N) || !isPowerOfTwo(zeroPad) || N > kMaxTransform / zeroPad
        || !hopInRange(H_s, N) || !hopInRange(H_a, N) || !hopInRange(H_n, N) || Q < 1
        || Q > kPVMaxChannels) {
        return kDspErrInvalidArgument;
    }
    dspVecLibDispatcher(-1);
    freeArrays(pv);  // a second initialisation starts afresh

    // For a power-of-two N, the largest power of two not above N + 1 is N itself, so M = N x
    // zeroPad: N = 1024 with zeroPad 2 gives M = 2048.
    pv->M = floorPowerOfTwo(N + 1) * zeroPad;
    pv->cutOffBin = pv->M / 2;
    pv->framesAnalysed = 0;
    pv->speechOpt = 0;
    pv->peakCount = 0;
    pv->N = N;
    pv->synHop = H_s;
    pv->anaHop = H_a;
    pv->normHop = H_n;
    pv->zeroPad = zeroPad;
    pv->channels = Q;
    pv->appliedStretch = stretch;
    pv->pendingStretch = stretch;

    if (!allocArrays(pv)) {
        return kDspErrMemory;
    }
    if (dspfFFTCreateInstance(pv->fft, pv->M, 1, CdspfFFT_If::kWindowRectangular) != kDspOk) {
        pv->fft = nullptr;
        return kDspErrMemory;
    }
    // The order matters: omega needs M and H_a, the window needs the Hamming coefficients, and the
    // normalisation reads the window.
    buildOmega(pv);
    buildHamming(pv);
    PVBuildWindow(pv);
    PVBuildNormalisation(pv);
    return kDspOk;
}

int PVReset(void* inst)
{
    auto* pv = static_cast<stPVData*>(inst);
    if (!isReady(pv)) {
        return kDspErrNotApplicable;
    }
    const int N = pv->N;
    const int M = pv->M;
    const int half = M / 2;
    pv->cutOffBin = half;
    // framesAnalysed, pendingStretch, speechOpt and the tables (window, omega, norm) are left as
    // they are.
    pv->appliedStretch = 1.0f;
    pv->peakCount = 0;
    pv->frameShift = 0;
    pv->shiftSlope = 0.0f;
    for (int c = 0; c < pv->channels; ++c) {
        dspfSetZero(pv->spectrum[c], M + 1);
        dspfSetZero(pv->outSpectrum[c], M + 1);
        dspfSetZero(pv->history[c], 2 * N);
        dspfSetZero(pv->accumBlock[c], 2 * N);
        dspfSetZero(pv->prevPhase[c], half);
        dspfSetZero(pv->synPhase[c], half);
    }
    for (float* m : pv->magnitude) {
        dspfSetZero(m, half + 1);
    }
    dspfSetZero(pv->phase, half + 1);
    dspfSetZero(pv->newPhase, half + 1);
    float* halfArrays[] = {pv->advance,  pv->firstPhase, pv->firstSynPhase, pv->rotation,
                           pv->rotCos,   pv->rotSin,     pv->transient,     pv->transientMeasure,
                           pv->scratch};
    for (float* p : halfArrays) {
        dspfSetZero(p, half);
    }
    dspfSetZero(pv->work, M);
    zeroInts(pv->binToPeak, half);
    zeroInts(pv->peaks, half);
    zeroInts(pv->candidates, half);
    return kDspOk;
}

int PVSetStretchFactor(void* inst, int N, int H_s, int H_a, int H_n, float stretch)
{
    auto* pv = static_cast<stPVData*>(inst);
    if (!isReady(pv)) {
        return kDspErrNotApplicable;
    }
    // This early return comes before any check, so in that case H_s, stretch and N are not looked
    // at.
    if (H_n == pv->normHop && H_a == pv->anaHop && pv->framesAnalysed > 0) {
        return kDspOk;
    }
    if (N != pv->N || !hopInRange(H_s, N) || !hopInRange(H_a, N) || !hopInRange(H_n, N)) {
        return kDspErrInvalidArgument;
    }
    const bool running = pv->framesAnalysed > 0;
    if (H_a != pv->anaHop) {
        // The next frame lies H_a (new) after the last one in the input but
        // H_s (old) after it in the output, which the accumulator has already
        // been shifted by: that ratio is the factor of the next propagation.
        if (running) {
            pv->appliedStretch = static_cast<float>(pv->synHop) / static_cast<float>(H_a);
        }
        pv->anaHop = H_a;
        // The window depends on N / H_a, so it is rebuilt here, before the normalisation is
        // rebuilt from it below.
        PVBuildWindow(pv);
        buildOmega(pv);
    }
    if (running) {
        for (int c = 0; c < pv->channels; ++c) {
            // norm still holds the old H_n's values here: the accumulator is multiplied by them
            // and, after the rebuild, divided by the new ones.
            dspfRealMul_I(pv->accum[c], pv->norm, N);
        }
    }
    pv->normHop = H_n;
    PVBuildNormalisation(pv);
    if (running) {
        for (int c = 0; c < pv->channels; ++c) {
            dspfRealDiv_I(pv->accum[c], pv->norm, N);
        }
    }
    pv->synHop = H_s;
    pv->pendingStretch = stretch;
    return kDspOk;
}

void PVSetCutOffBin(void* inst, int K)
{
    auto* pv = static_cast<stPVData*>(inst);
    if (!isReady(pv)) {
        return;
    }
    const int half = pv->M / 2;
    // With M = 1024, K = 0 gives 1 and K = 600 gives 512.
    pv->cutOffBin = K < 1 ? 1 : (K > half ? half : K);
}

void PVSetSpeechOpt(void* inst, int on)
{
    auto* pv = static_cast<stPVData*>(inst);
    if (!isReady(pv)) {
        return;
    }
    // Any change counts, including one between two nonzero values.
    if (on != pv->speechOpt) {
        for (int c = 0; c < pv->channels; ++c) {
            dspfSetZero(pv->synPhase[c], pv->cutOffBin);
        }
    }
    pv->speechOpt = on;
}

int PVDeleteInstance(void* inst)
{
    auto* pv = static_cast<stPVData*>(inst);
    if (!pv) {
        return kDspOk;
    }
    freeArrays(pv);
    // The record was built with placement new, so its destructor is called explicitly before the
    // block goes back through PVfree.
    pv->~stPVData();
    PVfree(pv);
    return kDspOk;
}

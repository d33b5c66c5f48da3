// The five per-channel stages of a phase vocoder hop (see phase_vocoder.h).
#include "dsp/timestretch/phase_vocoder.h"

#include "dsp/base/dsp_veclib.h"
#include "dsp/timestretch/phase_vocoder_data.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kPi = 3.1415927f;
constexpr int kLowestStep = -511;
constexpr double kPiD = 3.14159265358979323846;
constexpr double kTwoPiD = 2.0 * kPiD;

enum Stage { kAnalysis = 0, kPhaseAnalysis = 1, kPeakPicking = 2, kPropagation = 3, kSynthesis = 4 };

// Puts x into (-pi, pi].
double wrapPhase(double x)
{
    return x + kTwoPiD * (std::floor(-(x + kPiD) / kTwoPiD) + 1.0);
}

void copyFloats(float* dst, const float* src, int n)
{
    std::memcpy(dst, src, static_cast<size_t>(n) * sizeof(float));
}

void shiftLeft(float* p, int total, int by)
{
    std::memmove(p, p + by, static_cast<size_t>(total - by) * sizeof(float));
}

// Stage 0: shift H_a new frames into the history; unless priming, window the
// analysis frame zero-phase and transform it (scaled by 2/M).
void analyse(stPVData* pv, int c, const float* in, bool priming)
{
    const int N = pv->N;
    const int M = pv->M;
    const int hop = pv->anaHop;
    float* hist = pv->history[c];
    shiftLeft(hist, N, hop);
    copyFloats(hist + N - hop, in, hop);
    if (priming) {
        return;
    }
    float* work = pv->work;
    dspfSetZero(work, M);
    copyFloats(work, hist + N / 2, N / 2);
    dspfRealMul_I(work, pv->window + N / 2, N / 2);
    copyFloats(work + M - N / 2, hist, N / 2);
    dspfRealMul_I(work + M - N / 2, pv->window, N / 2);
    pv->fft->dspfFFT(pv->spectrum[c], work);
    dspfRealMulC_I(pv->spectrum[c], 2.0f / static_cast<float>(M), M);
}

// Stage 1: analysis phase, phase advance over the first K bins, magnitudes.
void analysePhase(stPVData* pv, int c)
{
    const int half = pv->M / 2;
    const int K = pv->cutOffBin;
    const float* bins = pv->spectrum[c];
    float* phase = pv->phase;
    float* adv = pv->advance;

    dspfCompPhase(phase, bins, half);
    // advance = omega + princarg(phase - previous - omega)
    copyFloats(adv, pv->prevPhase[c], K);
    dspfRealAdd_I(adv, pv->omega, K);
    dspfRealMulC_I(adv, -1.0f, K);
    dspfRealAdd_I(adv, phase, K);
    dspfPrincArg(adv, adv, K);
    adv[0] = 0.0f;
    dspfRealAdd_I(adv, pv->omega, K);

    phase[0] = bins[0] < 0.0f ? kPi : 0.0f;
    phase[half] = bins[half] < 0.0f ? kPi : 0.0f;

    if (c == 0) {
        float* oldest = pv->magnitude[2];
        pv->magnitude[2] = pv->magnitude[1];
        pv->magnitude[1] = pv->magnitude[0];
        pv->magnitude[0] = oldest;
        dspfCompAbs(pv->magnitude[0], bins, half);
    }
    pv->magnitude[0][0] = std::fabs(bins[0]) * 0.5f;
    pv->magnitude[0][half] = std::fabs(bins[half]) * 0.5f;
}

// Stage 3 of the first channel, before the propagation: where the frame's
// content lies in time. The phase slope across the bins (the angle of the sum
// of X[k] conj(X[k - 1]), weighted by the magnitudes) is -2 pi r / M for
// content centred r frames after the frame centre. On the synthesis grid that
// content belongs r x stretch after the output frame's centre: the frame moves
// by r (stretch - 1) frames, rounded to a whole frame so that a click keeps its
// shape (a phase slope of -2 pi / M per frame of shift), and the same for
// every band, so that a transient keeps its shape across them. Steady
// content is centred (r near 0) and does not move; a click comes out of every
// overlapping frame at the one place the time map gives it, instead of at its
// place in each frame, which repeated it once per frame at the distance of
// the two hops. Content moved beyond the frame's edge wraps around to its
// other end, where the analysis and synthesis windows together leave at most
// about -55 dB of it.
void measureFrameShift(stPVData* pv, float stretch)
{
    const int half = pv->M / 2;
    const int K = pv->cutOffBin;
    const float* X = pv->spectrum[0];
    // Bin 0 has no imaginary part; from bin 2 on, four partial sums.
    float re[4] = {K > 1 ? X[1] * X[0] : 0.0f, 0.0f, 0.0f, 0.0f};
    float im[4] = {K > 1 ? X[half + 1] * X[0] : 0.0f, 0.0f, 0.0f, 0.0f};
    const float* xr = X;
    const float* xi = X + half;
    int k = 2;
    for (; k + 4 <= K; k += 4) {
        for (int j = 0; j < 4; ++j) {
            const int b = k + j;
            re[j] += xr[b] * xr[b - 1] + xi[b] * xi[b - 1];
            im[j] += xi[b] * xr[b - 1] - xr[b] * xi[b - 1];
        }
    }
    for (; k < K; ++k) {
        re[0] += xr[k] * xr[k - 1] + xi[k] * xi[k - 1];
        im[0] += xi[k] * xr[k - 1] - xr[k] * xi[k - 1];
    }
    const double sumRe = (static_cast<double>(re[0]) + re[1]) + (static_cast<double>(re[2]) + re[3]);
    const double sumIm = (static_cast<double>(im[0]) + im[1]) + (static_cast<double>(im[2]) + im[3]);
    const int M = pv->M;
    const double perFrame = kTwoPiD / M;
    const double r = -std::atan2(sumIm, sumRe) / perFrame;
    // A circular shift: kept within (-M/2, M/2].
    int shift = static_cast<int>(std::nearbyint(r * (static_cast<double>(stretch) - 1.0))) % M;
    if (shift > M / 2) {
        shift -= M;
    } else if (shift <= -M / 2) {
        shift += M;
    }
    pv->frameShift = shift;
    pv->shiftSlope = static_cast<float>(-shift * perFrame);
}

// Stage 3 of the first channel: peaks advance by the stretched measured
// advance; a transient peak takes its analysis phase, moved with the frame to
// its place on the synthesis grid (see measureFrameShift). The advance of a peak
// is formed again here in double precision from the phases it is measured
// from: in single precision the rounding of advances of hundreds of radians
// makes the phases of a stationary signal drift by about 1e-5 rad per hop.
void propagatePeaks(stPVData* pv, float stretch)
{
    const float* A = pv->phase;
    const float* prev = pv->prevPhase[0];
    const float* S = pv->synPhase[0];
    const float* omega = pv->omega;
    float* adv = pv->advance;
    for (int i = 0; i < pv->peakCount; ++i) {
        const int b = pv->peaks[i];
        const double w = omega[b];
        double np;
        if (pv->transient[i] > 0.0f) {
            const double a = w + wrapPhase(static_cast<double>(A[b]) - S[b] - w);
            adv[b] = static_cast<float>(a);
            np = wrapPhase(static_cast<double>(A[b]) + static_cast<double>(pv->shiftSlope) * b);
        } else {
            const double a = b == 0 ? 0.0 : w + wrapPhase(static_cast<double>(A[b]) - prev[b] - w);
            np = wrapPhase(a * stretch + S[b]);
        }
        PVStoreRotation(pv, b, np);
    }
}

// Stage 3, output spectrum: every bin below K turned by its peak's rotation
// less the frame shift's phase at the peak (the shift, applied to the
// synthesised frame, adds its phase slope back); bins 0 and M/2 keep the sign
// of their analysed value. The synthesis phases include the shift.
void buildOutputSpectrum(stPVData* pv, int c)
{
    const int M = pv->M;
    const int half = M / 2;
    const int K = pv->cutOffBin;
    const float* bins = pv->spectrum[c];
    const float* A = pv->phase;
    const float* mag = pv->magnitude[0];
    const float slope = pv->shiftSlope;
    float* out = pv->outSpectrum[c];
    float* S = pv->synPhase[c];

    dspfSetZero(out, M);
    for (int k = 1; k < K; ++k) {
        const int r = pv->binToPeak[k];
        S[k] = pv->rotation[r] + A[k] + slope * static_cast<float>(k - r);
        const float re = bins[k];
        const float im = bins[half + k];
        const float cs = pv->rotCos[r];
        const float sn = pv->rotSin[r];
        out[k] = re * cs - im * sn;
        out[half + k] = im * cs + re * sn;
    }
    pv->newPhase[0] = A[0];
    pv->newPhase[half] = A[half];
    out[0] = 2.0f * mag[0] * std::cos(pv->newPhase[0]);
    if (K >= half) {
        out[half] = 2.0f * mag[half] * std::cos(pv->newPhase[half]);
    }
}

// Stage 3: phase propagation, channel synchronisation and output spectrum.
void propagate(stPVData* pv, int c)
{
    const int half = pv->M / 2;
    if (c == 0) {
        const float stretch = pv->appliedStretch;
        measureFrameShift(pv, stretch);
        TransientProc(pv);
        propagatePeaks(pv, stretch);
    } else {
        SyncChannels(pv);
    }
    buildOutputSpectrum(pv, c);
    copyFloats(pv->prevPhase[c], pv->phase, half);
    if (c == 0) {
        copyFloats(pv->firstPhase, pv->phase, half);
        copyFloats(pv->firstSynPhase, pv->synPhase[0], half);
    }
}

// Stage 4: inverse transform, windowed overlap-add, normalisation, output of
// H_s frames and shift of the accumulator.
void synthesise(stPVData* pv, int c, float* out)
{
    const int N = pv->N;
    const int M = pv->M;
    const int hopOut = pv->synHop;
    float* work = pv->work;
    float* acc = pv->accum[c];

    pv->fft->dspfIFFT(work, pv->outSpectrum[c]);
    dspfRealMulC_I(work, 0.5f, M);
    // The frame shift: content moves frameShift frames later, circularly.
    const int shift = pv->frameShift;
    if (shift != 0) {
        std::rotate(work, work + (shift > 0 ? M - shift : -shift), work + M);
    }
    dspfRealMul_I(work + M - N / 2, pv->window, N / 2);
    dspfRealAdd_I(acc, work + M - N / 2, N / 2);
    dspfRealMul_I(work, pv->window + N / 2, N / 2);
    dspfRealAdd_I(acc + N / 2, work, N / 2);

    dspfRealMul_I(acc, pv->norm, pv->normHop);
    copyFloats(out, acc, hopOut);
    shiftLeft(acc, N, hopOut);
    dspfSetZero(acc + N - hopOut, hopOut);
}

} // namespace

void PVStoreRotation(stPVData* pv, int bin, double newPhase)
{
    pv->newPhase[bin] = static_cast<float>(newPhase);
    const double rot = newPhase - pv->phase[bin];
    pv->rotation[bin] = static_cast<float>(rot);
    const double turn = rot - static_cast<double>(pv->shiftSlope) * bin;
    pv->rotCos[bin] = static_cast<float>(std::cos(turn));
    pv->rotSin[bin] = static_cast<float>(std::sin(turn));
}

int PVProcess(void* inst, float** in, float** out, int step)
{
    auto* pv = static_cast<stPVData*>(inst);
    if (!pv || !pv->fft || step < kLowestStep) {
        return pv ? pv->synHop : 0;
    }
    if (step < 0) {
        const int c = -1 - step;
        if (c < pv->channels) {
            analyse(pv, c, in[c], true);
        }
        return pv->synHop;
    }
    const int c = step / 5;
    if (c >= pv->channels) {
        return pv->synHop;
    }
    switch (step % 5) {
    case kAnalysis:
        analyse(pv, c, in[c], false);
        break;
    case kPhaseAnalysis:
        analysePhase(pv, c);
        break;
    case kPeakPicking:
        if (c == 0) {
            pv->peakCount = InstFreqProc(pv);
            ++pv->framesAnalysed;
        }
        break;
    case kPropagation:
        propagate(pv, c);
        break;
    case kSynthesis:
        synthesise(pv, c, out[c]);
        break;
    default:
        break;
    }
    return pv->synHop;
}

// Peak picking, transient detection and channel synchronisation of the phase
// vocoder (see phase_vocoder_data.h).
#include "dsp/timestretch/phase_vocoder_data.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kTransientFloor = 1e-7f;
constexpr float kMeasureGuard = 1e-24f;

// Instantaneous frequency of every bin below K, in bins. The measured advance
// gives it only up to multiples of M / H_a bins (4 with the usual hop): a bin
// more than half that away from the partial it carries (a flank of a main
// lobe) reads an alias, points to a peak of its own and comes out at the
// partial's frequency plus 44100 / H_a Hz. A flank bin carries the partial of
// the local maximum it climbs to, so its estimate takes the alias nearest to
// that maximum's estimate. Only an estimate within half a period of its own
// bin is ambiguous (that is all the measured advance can tell); one further
// off is kept.
void estimateFrequencies(stPVData* pv, float* est)
{
    const int K = pv->cutOffBin;
    const float toBin = static_cast<float>(pv->M) / (kTwoPi * static_cast<float>(pv->anaHop));
    const float period = static_cast<float>(pv->M) / static_cast<float>(pv->anaHop);
    const float inverse = 1.0f / period;
    const float half = 0.5f * period;
    const float* mag = pv->magnitude[0];
    for (int i = 0; i < K; ++i) {
        est[i] = pv->advance[i] * toBin;
    }
    // The local maximum each bin climbs to: down the left flanks from below,
    // down the right flanks from above (a bin is on at most one of them).
    int* top = pv->candidates;
    for (int i = 0; i < std::min(K, 2); ++i) {
        top[i] = i;
    }
    // Masks instead of branches: whether a bin is on a flank is a coin toss
    // in noise.
    for (int i = 2; i < K; ++i) {
        const int leftUphill = -static_cast<int>((mag[i - 1] > mag[i]) & (mag[i - 1] >= mag[i + 1]));
        top[i] = (top[i - 1] & leftUphill) | (i & ~leftUphill);
    }
    for (int i = K - 2; i >= 1; --i) {
        const int rightUphill = -static_cast<int>((mag[i + 1] > mag[i]) & (mag[i + 1] > mag[i - 1]));
        top[i] = (top[i + 1] & rightUphill) | (top[i] & ~rightUphill);
    }
    for (int i = 1; i < K; ++i) {
        const float x = est[i];
        const float periods = (est[top[i]] - x) * inverse;
        const auto whole = static_cast<float>(static_cast<int>(periods + std::copysign(0.5f, periods)));
        const bool ambiguous = std::fabs(x - static_cast<float>(i)) <= half;
        est[i] = ambiguous ? x + period * whole : x;  // maxima (top[i] == i) stay
    }
}

// Target bin of every bin below K: its rounded instantaneous frequency, kept
// within 1 .. M/2 - 1 (a bin whose target would be 0 or less targets itself).
void computeTargets(stPVData* pv)
{
    const int half = pv->M / 2;
    float* est = pv->scratch;
    estimateFrequencies(pv, est);
    int* t = pv->binToPeak;
    for (int i = 0; i < pv->cutOffBin; ++i) {
        const float x = est[i];
        if (!(x > 0.5f)) {  // rounds to 0 or less (or is not a number)
            t[i] = i;
        } else if (x >= static_cast<float>(half)) {
            t[i] = half - 1;
        } else {
            t[i] = std::min(static_cast<int>(std::nearbyint(x)), half - 1);
        }
    }
}

// Bins where the targets below point up and those from there on point down;
// the lowest bins are candidates unconditionally. Returns the count.
int findCandidates(stPVData* pv)
{
    const int K = pv->cutOffBin;
    const int low = pv->M / 256;
    const int* t = pv->binToPeak;
    int* cand = pv->candidates;
    int n = 0;
    if (low >= 2) {
        for (int i = 1; i < std::min(low, K); ++i) {
            cand[n++] = i;
        }
    }
    bool belowPointsUp = true;
    for (int i = std::max(1, low); i < K; ++i) {
        const int d = t[i] - i;
        if (d <= 0 && belowPointsUp) {
            cand[n++] = i;
        }
        belowPointsUp = d > 0;
    }
    return n;
}

// Highest bin at or below max(1, c) whose target is at least as close to the
// previous candidate as to c (0 when there is none).
int lowerRegionEdge(const int* t, int c, int prev)
{
    if (prev < 0) {
        return 0;
    }
    for (int j = std::max(1, c); j >= 0; --j) {
        if (std::abs(t[j] - prev) <= std::abs(t[j] - c)) {
            return j;
        }
    }
    return 0;
}

// Highest bin from max(1, c) upward whose target stays closer to c than to
// the next candidate; at most K - 2 and M/2 - 1.
int upperRegionEdge(const int* t, int c, int next, int K, int half)
{
    const int limit = std::min(K - 2, half - 1);
    int j = std::max(1, c);
    while (j < limit && (next < 0 || std::abs(t[j + 1] - c) < std::abs(t[j + 1] - next))) {
        ++j;
    }
    return std::max(0, std::min(j, limit));
}

// Keeps the candidates that are true local maxima; returns the peak count.
int pruneCandidates(stPVData* pv, int count)
{
    const int K = pv->cutOffBin;
    const int half = pv->M / 2;
    const int lowLimit = pv->M / 64;
    const int regionLimit = std::min(pv->M / 8, K);
    const int* t = pv->binToPeak;
    const int* cand = pv->candidates;
    const float* mag = pv->magnitude[0];
    int* peaks = pv->peaks;
    int n = 0;
    int carriedLower = -1;
    for (int idx = 0; idx < count; ++idx) {
        const int c = cand[idx];
        if (c < lowLimit) {
            peaks[n++] = c;
            continue;
        }
        const int prev = idx > 0 ? cand[idx - 1] : -1;
        const int next = idx + 1 < count ? cand[idx + 1] : -1;
        bool keep = false;
        if (c < regionLimit) {
            const int lower = carriedLower >= 0 ? carriedLower : lowerRegionEdge(t, c, prev);
            const int upper = upperRegionEdge(t, c, next, K, half);
            carriedLower = upper;
            keep = mag[c] >= mag[lower + 1] && mag[c] >= mag[upper];
        } else if (c < K) {
            keep = (next < 0 || mag[c] >= mag[next]) && (prev < 0 || mag[c] >= mag[prev]);
        }
        if (keep) {
            peaks[n++] = c;
        }
    }
    if (n == 0) {
        std::copy(cand, cand + count, peaks);
        n = count;
    }
    // The top bin closes the list. It follows the highest peak rather than
    // replacing it: replaced, a partial with nothing above it but rounding
    // noise would lose its peak, and its bins would take the rotation of a
    // distant one. Candidates lie below K, so the list has room for it.
    if (peaks[n - 1] != K - 1) {
        peaks[n++] = K - 1;
    }
    return n;
}

// Every bin below K goes to the peak nearest to its target (ties to the lower
// peak), walking bins and peaks together. The walk goes back as far as a
// bin's target asks: noise bins can have targets far above their neighbours',
// and a walk that stepped back by one peak per bin would hand the following
// bins (often a partial's own) to distant peaks.
void assignBins(stPVData* pv, int n)
{
    const int* p = pv->peaks;
    int* map = pv->binToPeak;
    int l = 1;
    for (int k = 0; k < pv->cutOffBin; ++k) {
        const int tk = map[k];
        while (l > 1 && std::abs(tk - p[l - 2]) <= std::abs(tk - p[l - 1])) {
            --l;
        }
        while (l < n && p[l] != 0 && std::abs(tk - p[l - 1]) > std::abs(tk - p[l])) {
            ++l;
        }
        map[k] = p[l - 1];
    }
}

} // namespace

int InstFreqProc(stPVData* pv)
{
    computeTargets(pv);
    const int count = findCandidates(pv);
    int n;
    if (count == 0) {
        pv->peaks[0] = pv->cutOffBin - 1;
        n = 1;
    } else {
        n = pruneCandidates(pv, count);
    }
    assignBins(pv, n);
    return n;
}

void TransientProc(stPVData* pv)
{
    const int half = pv->M / 2;
    const bool oneHopBack = pv->appliedStretch > 1.0f && pv->anaHop == pv->N / 4;
    const float* ref = pv->magnitude[oneHopBack ? 1 : 2];
    const float* cur = pv->magnitude[0];
    const int* p = pv->peaks;
    const int* map = pv->binToPeak;
    for (int i = 0; i < pv->peakCount; ++i) {
        float num = 0.0f;
        float den = 0.0f;
        for (int j = i == 0 ? p[0] : std::max(0, p[i - 1]); j < half && map[j] <= p[i]; ++j) {
            const float d = cur[j] - ref[j];
            if (std::fabs(d) > kTransientFloor) {
                num += d * d;
                den += ref[j] * ref[j];
            }
        }
        const float measure = num / (den + kMeasureGuard);
        pv->transientMeasure[i] = measure;
        pv->transient[i] = measure > 1.0f ? 1.0f : -1.0f;
    }
    pv->appliedStretch = pv->pendingStretch;
}

void SyncChannels(stPVData* pv)
{
    const float* A = pv->phase;
    const float slope = pv->shiftSlope;
    for (int i = 0; i < pv->peakCount; ++i) {
        const int b = pv->peaks[i];
        const float np = A[b] - pv->firstPhase[b] + pv->firstSynPhase[b];
        pv->newPhase[b] = np;
        const float rot = np - A[b];
        pv->rotation[b] = rot;
        // The bins are turned by the rotation less the frame shift's phase at
        // the peak (see PVStoreRotation).
        const float turn = rot - slope * static_cast<float>(b);
        pv->rotCos[b] = std::cos(turn);
        pv->rotSin[b] = std::sin(turn);
    }
}

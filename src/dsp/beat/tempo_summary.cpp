/*
 * Derives summaries from a list of beat marks. OverallTempo finds the tempo most marks share
 * through a histogram, and FindClosestBeatMark and FoldBeatsPerBar are small helpers.
 * CStraightGrid replaces a tracked list by evenly spaced marks. Compute drives the grid: it takes
 * the overall tempo as a first guess, refines the period in bracketLag by autocorrelating the
 * marks over 32 periods, picks the phase against the downbeat in bestPhase, then lays marks from
 * near frame 0 to the last tracked mark. All matching goes through the triangle kernel built in
 * the constructor, so a failed allocation makes Compute return 0.
 */
#include "dsp/beat/tempo_summary.h"

#include "dsp/base/dsp_veclib.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace dspbeat {

namespace {

// Walks from mark `start` while the distance to t strictly decreases.
int summaryWalkClosest(const stBeatInfoEntry* marks, int count, int start, int64_t t)
{
    // For a list sorted by position the distances fall and then rise, so the stop is the closest
    // mark at or after start; in an unsorted list it is only the first local minimum.
    int j = start;
    while (j + 1 < count && std::llabs(marks[j + 1].position - t) < std::llabs(marks[j].position - t)) {
        ++j;
    }
    return j;
}

bool summaryIsSorted(const stBeatInfoEntry* marks, int count)
{
    // Equal neighbouring positions still count as sorted.
    for (int i = 1; i < count; ++i) {
        if (marks[i].position < marks[i - 1].position) {
            return false;
        }
    }
    return true;
}

} // namespace

float OverallTempo(const stBeatInfoEntry* marks, int count, float binWidth)
{
    // The negated test also rejects a NaN bin width.
    if (count <= 0 || !(binWidth > 0.0f)) {
        return 0.0f;
    }
    float lowest = 500.0f;
    float highest = 0.0f;
    for (int i = 0; i < count; ++i) {
        lowest = std::min(lowest, marks[i].tempo);
        highest = std::max(highest, marks[i].tempo);
    }
    // Tempos round to the nearest multiple of binWidth above the lowest: tempos 120 to 130 with
    // width 10 give floor(1 + 1.5) = 2 bins, and the clamp keeps the count between 1 and 100000.
    const double span = std::floor((static_cast<double>(highest) - lowest) / binWidth + 1.5);
    const int bins = std::max(1, static_cast<int>(std::clamp(span, 1.0, 100000.0)));
    std::vector<int> histogram(static_cast<size_t>(bins), 0);
    for (int i = 0; i < count; ++i) {
        // In the example 120 and 124 fall in bin 0, and 125 and 130 in bin 1 (floor(0.5 + 0.5) =
        // 1); the bounds check skips tempos past the clamped bin count.
        const double at = std::floor((static_cast<double>(marks[i].tempo) - lowest) / binWidth + 0.5);
        if (at >= 0.0 && at < bins) {
            ++histogram[static_cast<size_t>(at)];
        }
    }
    // max_element returns the first of equal counts, so ties go to the lower tempo.
    const int b = static_cast<int>(std::max_element(histogram.begin(), histogram.end()) - histogram.begin());
    // The window starts half a bin below the chosen bin's centre and spans two bins, so it also
    // takes the next bin up: bin 0 of the example gives 115 to 135.
    const float lo = lowest + binWidth * static_cast<float>(b) - 0.5f * binWidth;
    const float hi = lo + 2.0f * binWidth;
    double sum = 0.0;
    int n = 0;
    for (int i = 0; i < count; ++i) {
        if (marks[i].tempo >= lo && marks[i].tempo <= hi) {
            sum += marks[i].tempo;
            ++n;
        }
    }
    return n > 0 ? static_cast<float>(sum / n) : 0.0f;
}

int FindClosestBeatMark(const stBeatInfoEntry* marks, int count, int64_t position)
{
    if (!marks || count <= 0) {
        return 0;
    }
    return summaryWalkClosest(marks, count, 0, position);
}

int FoldBeatsPerBar(int marksPerBar)
{
    int r = marksPerBar;
    if (r <= 0) {
        return r;
    }
    while (r % 12 == 0) {
        r /= 3;
    }
    while (r > 10 && r % 2 == 0) {
        r /= 2;
    }
    return r;
}

CStraightGrid::CStraightGrid(int sampleRate)
    : m_sampleRate(std::max(1, sampleRate)),
      m_halfWidth(m_sampleRate * 0.01)
{
    dspVecLibDispatcher(-1);
    // At 44100 Hz the half-width is 441 frames, the centre index 441 and the size 2 x 442 = 884,
    // which leaves zeroed slots past centre + 440 so that KernelAt can read distance 441.
    m_centre = static_cast<int>(std::floor(m_halfWidth + 0.5));
    m_kernelSize = 2 * static_cast<int>(std::floor(1.0 + m_halfWidth));
    m_kernel = dspfMalloc(m_kernelSize);
    // A failed allocation leaves m_kernel null, which KernelAt and Compute turn into 0.
    if (m_kernel) {
        dspfSetZero(m_kernel, m_kernelSize);
        // Triangle 1 - j / halfWidth, 1 at the centre and falling towards 0 at the half-width,
        // mirrored on both sides.
        for (int j = 0; j < m_halfWidth; ++j) {
            const float v = static_cast<float>(1.0 - j / m_halfWidth);
            m_kernel[m_centre + j] = v;
            m_kernel[m_centre - j] = v;
        }
    }
}

CStraightGrid::~CStraightGrid()
{
    dspfFree(m_kernel);
}

float CStraightGrid::KernelAt(int64_t d) const
{
    // The half-width test keeps m_centre + d inside the buffer for both signs of d.
    if (!m_kernel || static_cast<double>(std::llabs(d)) > m_halfWidth) {
        return 0.0f;
    }
    return m_kernel[m_centre + d];
}

float CStraightGrid::autoCorrelateBeatmarks(const stBeatInfoEntry* marks, int count, int64_t lag,
                                            float threshold) const
{
    // Needs two marks, since mark 0 is never shifted.
    if (count < 2) {
        return 0.0f;
    }
    // In a list in time order the shifted marks grow, and the walk from mark
    // 0 ends no earlier than it did for the previous mark: it goes on from there.
    const bool sorted = summaryIsSorted(marks, count);
    float sum = 0.0f;
    int j = 0;
    // Each shifted mark from mark 1 on scores by its distance to its closest mark, but only when
    // that mark's confidence reaches the threshold.
    for (int i = 1; i < count; ++i) {
        const int64_t t = marks[i].position + lag;
        // An unsorted list restarts the walk at mark 0 for every mark.
        j = summaryWalkClosest(marks, count, sorted ? j : 0, t);
        if (marks[j].confidence >= threshold) {
            sum += KernelAt(t - marks[j].position);
        }
    }
    return sum;
}

double CStraightGrid::bracketLag(const stBeatInfoEntry* marks, int count, double lag32) const
{
    double confidence = 0.0;
    for (int i = 0; i < count; ++i) {
        confidence += marks[i].confidence;
    }
    // 99 % of the mean confidence, so marks well below the mean never add to a score.
    const float threshold = static_cast<float>(0.99 * confidence / count);
    auto score = [&](int64_t lag) { return autoCorrelateBeatmarks(marks, count, lag, threshold); };
    // Search window of 1 % either side of the guess: at 44100 Hz and 120 BPM lag32 is 352800,
    // giving lo 349272, hi 356328, mid 352800 and a first step of 3528.
    int64_t lo = static_cast<int64_t>(std::floor(0.99 * lag32));
    int64_t hi = static_cast<int64_t>(std::floor(1.01 * lag32));
    int64_t mid = (lo + hi) >> 1;
    int64_t h = mid - lo;
    float aLo = score(lo);
    float aMid = score(mid);
    float aHi = score(hi);
    do {
        // The step becomes 0.75 h rounded; above 2 this is always smaller than h, so the loop ends
        // even when no score is strictly the largest and nothing moves.
        h = static_cast<int64_t>(std::floor(std::floor(0.75 * static_cast<double>(h) + 0.5) + 0.1));
        const int64_t step = h;
        // A peak at mid narrows the window around mid; a larger end moves mid halfway towards that
        // end and reuses mid's old score for the other end.
        if (aMid > aLo && aMid > aHi) {
            lo = mid - step;
            hi = mid + step;
            aLo = score(lo);
            aHi = score(hi);
        } else {
            if (aLo > aMid && aLo > aHi) {
                hi = mid;
                aHi = aMid;
                mid = (mid + lo) >> 1;
                aMid = score(mid);
            }
            // Tested after the low-end branch, with the values it may have changed.
            if (aHi > aLo && aHi > aMid) {
                lo = mid;
                aLo = aMid;
                mid = (mid + hi) >> 1;
                aMid = score(mid);
            }
        }
    } while (std::llabs(lo - mid) > 2 && h > 2);
    return static_cast<double>(mid);
}

int CStraightGrid::bestPhase(const stBeatInfoEntry* marks, int count, double period, int downbeatPosition) const
{
    // m counts whole periods up to the downbeat, so grid point m + 1 is the first multiple of the
    // period above it.
    const int64_t m = static_cast<int64_t>(std::floor(downbeatPosition / period));
    // One past the closest mark to the downbeat (the first index whose
    // distance grows), or count when it never grows.
    int64_t previous = int64_t{1} << 30;
    int first = count;
    for (int i = 0; i < count; ++i) {
        const int64_t d = std::llabs(static_cast<int64_t>(marks[i].position) - downbeatPosition);
        if (d > previous) {
            first = i;
            break;
        }
        previous = d;
    }
    float best = 0.0f;
    int bestOffset = 0;
    // Every whole offset from 0 to about one period is tried; only a strictly higher sum replaces
    // the best, so the first best offset wins, and 0 is returned when no mark falls inside any
    // kernel.
    for (int k = 0; k < period + 1.0; ++k) {
        float s = 0.0f;
        for (int i = 0; i + 1 < count; ++i) {
            // Mark first - m + i is paired with grid point i + 1, which puts mark first against
            // grid point m + 1; indices are clamped to the list.
            const int64_t idx = std::clamp<int64_t>(first - m + i, 0, count - 1);
            // Adding 0.5 before the cast rounds non-negative distances but truncates negative ones
            // toward zero.
            const double x = marks[idx].position - (period * (i + 1) + k) + 0.5;
            s += KernelAt(static_cast<int64_t>(x));
        }
        if (s > best) {
            best = s;
            bestOffset = k;
        }
    }
    return bestOffset;
}

float CStraightGrid::Compute(const stBeatInfoEntry* marks, int count, int downbeatPosition, CBeatMarksIf& out)
{
    // Cleared first, so every early return leaves an empty list.
    out.Reset();
    // Bins of 10 BPM here, against 5 in the tracker's overall tempo.
    const float tempo = OverallTempo(marks, count, 10.0f);
    if (!m_kernel || count < 1 || !(tempo > 0.0f) || !std::isfinite(tempo)) {
        return 0.0f;
    }
    // 32 half-beat periods in frames: 60 / 120 x 44100 x 0.5 = 11025, times 32 = 352800.
    const double lag32 = 60.0 / tempo * m_sampleRate * 0.5 * 32.0;
    // Lags beyond the int range of positions cannot match any mark.
    if (!(lag32 < static_cast<double>(std::numeric_limits<int32_t>::max()))) {
        return 0.0f;
    }
    // Searching over 32 periods and dividing gives the period in steps of 1/32 frame.
    const double period = bracketLag(marks, count, lag32) / 32.0;
    if (!(period >= 1.0)) {
        return 0.0f;
    }
    // Inverts the lag formula: 44100 x 60 / 11025 x 0.5 = 120.
    const float bpm = static_cast<float>(m_sampleRate * (60.0 / period) * 0.5);
    const int offset = bestPhase(marks, count, period, downbeatPosition);
    // The offset is below period + 1, so offset - 2 period is negative and the loop raises it to
    // the first value in [0, period) that differs from the offset by whole periods.
    double start = offset - 2.0 * period;
    while (start < 0.0) {
        start += period;
    }
    start = std::floor(start + 0.5);
    const int last = marks[count - 1].position;
    // Marks go from start in whole periods, rounded, until one reaches the final tracked mark's
    // position (that one is still added) or would leave the int range.
    for (int64_t k = 0;; ++k) {
        const int64_t position = static_cast<int64_t>(std::floor(static_cast<double>(k) * period + start + 0.5));
        if (position > std::numeric_limits<int32_t>::max()) {
            break;
        }
        out.AddMark(static_cast<int>(position), 1.0f, bpm, 1.0f);
        if (position >= last) {
            break;
        }
    }
    return bpm;
}

} // namespace dspbeat

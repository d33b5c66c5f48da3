/*
 * CBeatTrack follows seven tempo grids over the onset list and writes beat marks into the beats
 * list. Each grid's period is a fixed multiple of one reference period, and all grids share the
 * same last beat. Init or a Reset overload sets the grids up, PreProcessData then warms them up
 * while adapting the match exponent m_power, ProcessData steps forward appending marks, and
 * ProcessDataBkwd steps backward inserting marks at the front. In each step findBest scores every
 * grid against the onset closest to its expected next beat, and trackBeat moves all grids by the
 * best one or restarts them when the miss is too large. ControlData afterwards snaps the marks
 * onto onsets.
 */
#include "dsp/beat/beat_track.h"

#include "dsp/base/dsp_result.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cmath>
#include <new>
#include <vector>

namespace {

constexpr float kScoreFloor = 5.8774718e-37f;
constexpr float kTiny = 1.1754944e-38f;
// Grid i's period is kFactors[i] times the reference period. Index 2 (factor 1) is the reference,
// 4 (factor 6) the longest and 6 the factor-1.5 grid, the indices Init stores.
constexpr float kFactors[CBeatTrackIf::kGridCount] = {4.0f, 2.0f, 1.0f, 0.5f, 6.0f, 3.0f, 1.5f};

// Frame of a float position (rounded down), kept within the int range.
int toFrame(float x)
{
    // NaN fails x == x and maps to 0. The clamp before the cast keeps out-of-range values from an
    // undefined conversion. Example: -2.5 gives -3.
    if (!(x == x)) {
        return 0;
    }
    const double f = std::floor(static_cast<double>(x));
    return static_cast<int>(std::clamp(f, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

float keepTiny(float x)
{
    // Magnitudes below kTiny become exactly 0.
    return std::fabs(x) < kTiny ? 0.0f : x;
}

} // namespace

int CBeatTrackIf::CreateInstance(CBeatTrackIf*& out, CBeatMarksIf* onsets, CBeatMarksIf* beats, float startTempo,
                                 int sampleRate)
{
    out = nullptr;
    // Both lists are required; out stays null on any failure.
    if (!onsets || !beats) {
        return kDspErrInvalidArgument;
    }
    out = new (std::nothrow) CBeatTrack(onsets, beats, startTempo, sampleRate);
    return out ? kDspOk : kDspErrMemory;
}

int CBeatTrackIf::DestroyInstance(CBeatTrackIf*& p)
{
    delete p;
    p = nullptr;
    return kDspOk;
}

CBeatTrack::CBeatTrack(CBeatMarksIf* onsets, CBeatMarksIf* beats, float startTempo, int sampleRate)
    : m_onsets(onsets), m_beats(beats), m_sampleRate(static_cast<float>(sampleRate)), m_startTempo(startTempo)
{
}

float CBeatTrack::MatchScore(float base, float power)
{
    // frexp's exponent times power estimates the binary exponent of base^power, and at 1000 or
    // more in size pow is skipped and the floor returned. Example: base 0.001 has exponent -9, so
    // power 50 gives 450 and pow runs; base 1e-30 has exponent -99, so it does not.
    int exponent = 0;
    std::frexp(base, &exponent);
    if (std::fabs(static_cast<float>(exponent) * power) >= 1000.0f) {
        return kScoreFloor;
    }
    return std::max(std::pow(base, power), kScoreFloor);
}

int CBeatTrack::GetState(stBeatGrid*& grids, float* power)
{
    // Hands out the live grid array, which later tracking changes.
    grids = m_grids;
    if (power) {
        *power = m_power;
    }
    return kGridCount;
}

int CBeatTrack::SetUseEnergyRatio(float ratio)
{
    m_energyRatio = ratio;
    return kDspOk;
}

int CBeatTrack::SetBPMAdapt(int adapt)
{
    m_bpmAdapt = adapt;
    return kDspOk;
}

bool CBeatTrack::Init()
{
    // At least two onsets are needed so that one gap exists.
    const int n = m_onsets->GetNumOfMarks();
    if (n < 2) {
        return false;
    }
    const float rate = m_sampleRate;
    float c = 0.0f;
    float s0 = 0.4f;
    if (m_startTempo > 0.0f) {
        // c is half a beat in frames, since every tempo here is 30 * rate / c: 120 BPM at 44100 Hz
        // gives c = 11025.
        c = rate * 30.0f / m_startTempo;
    } else {
        c = static_cast<float>(m_onsets->GetDist(0));
        // Without a start tempo, c begins as the first onset gap and adds further gaps while the
        // tempo it implies is above 180. It sums at most six gaps and never more than the list
        // holds.
        for (int summed = 1; c > 0.0f && 30.0f * rate / c > 180.0f && summed < 6 && summed < n - 1; ++summed) {
            c += static_cast<float>(m_onsets->GetDist(summed));
        }
        if (!(c > 0.0f)) {
            return false;
        }
        // c is then doubled or halved until the tempo lies in 80..200; that range spans more than
        // a factor of 2, so the loop ends. Example at 44100 Hz: c = 30000 means 44.1 BPM, and
        // halving to 15000 gives 88.2.
        while (30.0f * rate / c > 200.0f || 30.0f * rate / c < 80.0f) {
            c = 30.0f * rate / c > 200.0f ? c * 2.0f : std::floor(c * 0.5f);
        }
        // The starting smoothed score is the fractional part of the ratio of the first two gaps,
        // at most 0.4: gaps 2600 and 2000 give 0.3. With only two onsets GetDist(1) is -1 and 0.4
        // stays.
        const int second = m_onsets->GetDist(1);
        if (second > 0) {
            const float ratio = static_cast<float>(m_onsets->GetDist(0)) / static_cast<float>(second);
            s0 = std::min(ratio - std::floor(ratio), 0.4f);
        }
    }
    const float first = static_cast<float>(position(0));
    // Every grid starts on the first onset with the same tempo field.
    for (int i = 0; i < kGridCount; ++i) {
        stBeatGrid& g = m_grids[i];
        g.onsetIndex = 0;
        g.lastBeat = first;
        g.period = c * kFactors[i];
        g.nextBeat = g.period + g.lastBeat;
        g.periodFactor = kFactors[i];
        g.invPeriodFactor = 1.0f / kFactors[i];
        g.tempo = 30.0f * rate / c;
        g.smoothedScore = s0;
        g.score = 0.0f;
    }
    // These indices match the factors 1, 6 and 1.5 in kFactors.
    m_refGrid = 2;
    m_longestGrid = 4;
    m_grid15 = 6;
    m_beatCount = 0;
    m_initialised = 1;
    return true;
}

float CBeatTrack::smoothingFactor()
{
    if (!m_bpmAdapt) {
        return 0.98f;
    }
    // With adaptation, a slower reference tempo lowers the factor so that new scores count more:
    // 120 BPM gives 0.955, 100 BPM and below give 0.9, and 140 and above give 0.98.
    const float x = std::max(0.0f, 140.0f - ref().tempo) / 40.0f;
    return std::max(0.98f - 0.1f * x * x, 0.9f);
}

void CBeatTrack::findBest(int start, Match& m, Direction direction)
{
    const float a = smoothingFactor();
    const float refPeriod = ref().period;
    for (int i = 0; i < kGridCount; ++i) {
        stBeatGrid& g = m_grids[i];
        const bool backward = direction == Direction::Backward;
        // Backward searches start from onset 0, forward ones from start. A grid without a match
        // keeps its scores and onset index.
        const int j = m_onsets->GetClosestMarkIdx(backward ? 0 : start, toFrame(g.nextBeat));
        if (j == -1) {
            continue;
        }
        const float pos = static_cast<float>(position(j));
        // d is positive when the onset lies past the expected beat in the walking direction.
        const float d = backward ? g.nextBeat - pos : pos - g.nextBeat;
        const float ad = std::fabs(d);
        float score = 0.0f;
        // Only an onset within both the reference period and this grid's period scores. Example:
        // period 10000, miss 2000 and energy ratio 0 give base 0.8, which power 2 makes 0.64.
        if (ad < refPeriod && ad < g.period) {
            const float base = (1.0f - ad / g.period) * ((1.0f - m_energyRatio) + m_energyRatio * energy(j));
            score = MatchScore(base, m_power);
        }
        g.score = score;
        // Every grid's smoothed score moves, whether the grid is chosen or not.
        g.smoothedScore = g.smoothedScore * a + score * (1.0f - a);
        if (i == m_refGrid) {
            m_refOnset = j;
        }
        // Only an onset past start in the walking direction may win, so each step moves on.
        const bool candidate = backward ? j < start : j > start;
        if (g.smoothedScore > m.best && candidate) {
            m.best = g.smoothedScore;
            m.offset = d;
            m.absOffset = ad;
            m.grid = i;
            m.onset = j;
        }
        g.onsetIndex = j;
    }
}

float CBeatTrack::gapWeight(int i)
{
    // r is 25 ms in frames.
    const float r = m_sampleRate * 0.025f;
    const float g = static_cast<float>(position(i + 1) - position(i));
    const float p = static_cast<float>(position(i) - position(std::max(i - 1, 0)));
    // Compares the gap after onset i with the gap before it (0 before the first onset), so onset i
    // + 1 must exist. At 44100 Hz with a previous gap of 10000, a following gap of 20000 weighs 1,
    // 15000 weighs 0.5 and 11000 weighs 0.25.
    if ((g + r + 1.0f) / (p + 1.0f) > 2.0f) {
        return 1.0f;
    }
    if ((g - 2.0f * r + 1.0f) / (p + 1.0f) > 1.0f) {
        return 0.5f;
    }
    return 0.25f;
}

float CBeatTrack::markEnergy()
{
    const int j = m_refOnset;
    // Energy counts only when the reference onset lies within half a reference period of the last
    // beat; the negated test also yields 0 for NaN.
    if (j < 0 || !(0.5f * ref().period > std::fabs(ref().lastBeat - static_cast<float>(position(j))))) {
        return 0.0f;
    }
    return gapWeight(j) * energy(j);
}

float CBeatTrack::markConfidence()
{
    // Undoes the exponent applied in MatchScore: smoothed score 0.64 with power 2 gives 0.8.
    return std::pow(ref().smoothedScore, 1.0f / m_power);
}

float CBeatTrack::tempoInertia(const stBeatGrid& k) const
{
    if (!m_bpmAdapt) {
        return 0.9f;
    }
    // This is the weight of the old tempo in trackBeat's blend: 0.7 at 160 BPM and above, rising
    // to about 0.85 at 60 BPM.
    const float x = std::max(0.0f, 160.0f - k.tempo) * 0.0039f;
    return x * x + 0.7f;
}

void CBeatTrack::restartGrids(float tempo, Direction direction)
{
    // Forwards the grids restart at the predicted next beat; backwards at the
    // beat one reference period before the last, and there the beat they
    // expect next lies one period earlier still.
    const bool backward = direction == Direction::Backward;
    const float at = backward ? ref().lastBeat - ref().period : ref().nextBeat;
    // The restart point is snapped down to a whole frame.
    const float p = static_cast<float>(toFrame(at));
    for (stBeatGrid& g : m_grids) {
        g.period = (m_sampleRate * 30.0f / tempo) * g.periodFactor;
        // All grids end up with the tempo passed in as their tempo field.
        g.tempo = g.periodFactor * m_sampleRate * 30.0f / g.period;
        g.lastBeat = p;
        g.nextBeat = backward ? p - g.period : g.period + p;
    }
}

void CBeatTrack::trackBeat(int start, Direction direction)
{
    Match m;
    // When no grid qualifies, the longest grid drives the step.
    m.grid = m_longestGrid;
    findBest(start, m, direction);
    const bool warmUp = direction == Direction::WarmUp;
    // A backward step with no reference onset is abandoned, and ProcessDataBkwd then stops.
    if (direction == Direction::Backward && m_refOnset == -1) {
        return;
    }
    // k is a copy, since the loops below overwrite the grid it came from.
    const stBeatGrid k = m_grids[m.grid];
    const float s = k.smoothedScore;
    const float v = k.invPeriodFactor;
    const float q = k.score;
    // basePeriod is the chosen grid's period brought back to the reference scale, floored.
    const float basePeriod = std::floor(k.period * v);
    const float newBeat = direction == Direction::Backward ? std::floor(k.lastBeat - basePeriod)
                                                           : std::floor(k.lastBeat + basePeriod);
    // h is the tolerated miss as a fraction of basePeriod: 0.1 for smoothed score 0.5, and 0.25 at
    // 0.2 or below.
    const float h = s > 0.2f ? 0.05f / s : 0.25f;
    float correction = 0.0f;
    float size = 0.0f;
    if (warmUp) {
        // While warming up, both the correction and the miss are scaled by the smoothed and the
        // current score. m_power drifts towards 0.1 / (1 - s)^2, capped at 50, which also covers s
        // = 1 where the quotient is infinite.
        correction = keepTiny(std::floor(m.offset * v * s * q));
        size = keepTiny(m.absOffset * v * s * q);
        const float miss = 1.0f - s;
        m_power = std::min(50.0f, 0.9f * m_power + 0.1f / (miss * miss));
    } else {
        // After warm-up the miss is judged unscaled. The correction keeps at least kScoreFloor in
        // size with the sign of the offset, so the period always moves, and m_power follows
        // m_powerBase over the reference grid's miss.
        size = keepTiny(std::floor(m.absOffset * v));
        correction = m.offset * v * s * q;
        if (std::fabs(correction) < kScoreFloor) {
            correction = m.offset > 0.0f ? kScoreFloor : -kScoreFloor;
        }
        const float miss = 1.0f - ref().smoothedScore;
        m_power = std::min(50.0f, 0.9f * m_power + 0.1f * m_powerBase / (miss * miss));
    }
    const float w = tempoInertia(k);
    // A miss larger than h * basePeriod restarts all grids at the chosen grid's tempo instead of
    // correcting them, and during warm-up also resets m_power to 1. Example: basePeriod 11025 and
    // s 0.5 allow a miss of 1102.5 frames.
    if (size > h * basePeriod) {
        restartGrids(k.tempo, direction);
        if (warmUp) {
            m_power = 1.0f;
        }
        return;
    }
    for (stBeatGrid& g : m_grids) {
        g.lastBeat = newBeat;
        g.period = g.periodFactor * (basePeriod + correction);
        // The new tempo is blended with the old one by the weight w.
        g.tempo = (g.periodFactor * m_sampleRate * 30.0f / g.period) * (1.0f - w) + g.tempo * w;
        // Backwards the next beat expected is the one before the new beat.
        g.nextBeat = direction == Direction::Backward ? newBeat - g.period : g.period + newBeat;
    }
}

int CBeatTrack::PreProcessData()
{
    if (!m_initialised) {
        // Until six onsets exist nothing happens. Init then runs once, and beats start on a later
        // call.
        if (m_onsets->GetNumOfMarks() >= 6) {
            Init();
        }
        return kDspOk;
    }
    const float last = static_cast<float>(m_onsets->GetLastMark());
    // Returns -1 while the longest grid's next beat is still past the last onset, so there is
    // nothing to do yet.
    if (m_grids[m_longestGrid].nextBeat > last) {
        return -1;
    }
    // Each pass appends the reference grid's last beat with the reference score as confidence,
    // then steps. The loop stops when the longest grid's next beat fails to advance, so a restart
    // cannot loop forever.
    while (last > m_grids[m_longestGrid].nextBeat &&
           m_onsets->GetNumOfMarks() > m_grids[m_longestGrid].onsetIndex + 1 && ref().period >= 1.0f) {
        const int start = ref().onsetIndex;
        ++m_beatCount;
        const float e = m_refOnset >= 0 ? energy(m_refOnset) : 0.0f;
        const float before = m_grids[m_longestGrid].nextBeat;
        m_beats->AddMark(toFrame(ref().lastBeat), e, ref().tempo, ref().score);
        trackBeat(start, Direction::WarmUp);
        if (!(m_grids[m_longestGrid].nextBeat > before)) {
            break;
        }
    }
    return kDspOk;
}

int CBeatTrack::ProcessData()
{
    const float last = static_cast<float>(m_onsets->GetLastMark());
    // The same forward walk uses markEnergy and markConfidence; a step whose next beat does not
    // advance ends it.
    while (last > ref().nextBeat && ref().period >= 1.0f) {
        const float before = ref().nextBeat;
        const int start = ref().onsetIndex;
        const float e = markEnergy();
        ++m_beatCount;
        m_beats->AddMark(toFrame(ref().lastBeat), e, ref().tempo, markConfidence());
        trackBeat(start, Direction::Forward);
        if (!(ref().nextBeat > before)) {
            break;
        }
    }
    // The beat reached last is appended too, with the reference onset's plain energy.
    const float e = m_refOnset >= 0 ? energy(m_refOnset) : 0.0f;
    m_beats->AddMark(toFrame(ref().lastBeat), e, ref().tempo, markConfidence());
    return kDspOk;
}

int CBeatTrack::ProcessDataBkwd()
{
    const int n = m_onsets->GetNumOfMarks();
    // The backward walk starts from the last onset. After the shift, the reference grid's next
    // beat lies about one period before its new last beat, the backward convention of trackBeat.
    m_refOnset = n - 1;
    const float refStep = std::floor(ref().period);
    for (stBeatGrid& g : m_grids) {
        g.onsetIndex = n - 1;
        g.lastBeat -= refStep;
        g.nextBeat -= std::floor(3.0f * g.period);
    }
    // Marks are inserted at the front while the last beat is not negative.
    while (toFrame(ref().lastBeat) >= 0 && ref().period >= 1.0f) {
        const float before = ref().lastBeat;
        const int start = ref().onsetIndex;
        const float e = markEnergy();
        ++m_beatCount;
        m_beats->InsertMark(0, toFrame(ref().lastBeat), e, ref().tempo, markConfidence());
        trackBeat(start, Direction::Backward);
        if (m_refOnset == -1 || !(ref().lastBeat < before)) {
            break;
        }
    }
    // A walk that ended before frame 0 re-anchors every grid at the first mark. Without marks it
    // uses the first non-negative step of the period: last beat -300 with period 1000 gives 700.
    // Next beats then point forward again.
    if (ref().lastBeat < 0.0f) {
        float p = 0.0f;
        if (m_beats->GetNumOfMarks() > 0) {
            p = static_cast<float>(m_beats->GetMark(0));
        } else {
            p = ref().lastBeat;
            const float step = ref().period;
            if (step > 0.0f) {
                p += std::ceil(-p / step) * step;
            }
        }
        for (stBeatGrid& g : m_grids) {
            g.lastBeat = p;
            g.nextBeat = g.period + p;
        }
    }
    return kDspOk;
}

void CBeatTrack::findIndices()
{
    // The longest grid is the one with the largest factor, the first on ties.
    m_longestGrid = 0;
    for (int i = 1; i < kGridCount; ++i) {
        if (m_grids[i].periodFactor > m_grids[m_longestGrid].periodFactor) {
            m_longestGrid = i;
        }
    }
    // A state without a factor 1 (or 1.5), such as zeroed grids, keeps the
    // previous reference (or 1.5) index.
    for (int i = 0; i < kGridCount; ++i) {
        if (m_grids[i].periodFactor == 1.0f) {
            m_refGrid = i;
            break;
        }
    }
    for (int i = 0; i < kGridCount; ++i) {
        if (m_grids[i].periodFactor == 1.5f) {
            m_grid15 = i;
            break;
        }
    }
}

int CBeatTrack::closestOnsetIndex(int from, int at)
{
    const int j = m_onsets->GetClosestMarkIdx(from, at);
    // The walk ran past the last onset (or the list is too short): the last
    // onset is the closest one.
    return j >= 0 ? j : m_onsets->GetNumOfMarks() - 1;
}

int CBeatTrack::closestOnsetPosition(int at)
{
    const int j = closestOnsetIndex(0, at);
    // Gives 0 when there are no onsets.
    return j >= 0 ? position(j) : 0;
}

int CBeatTrack::chooseStart(int start, bool snap)
{
    const int n = m_onsets->GetNumOfMarks();
    if (start != 0) {
        // A nonzero start anchors the grids. Inside (0, last onset) the start is kept or snapped;
        // a negative start snaps to the first onset and one past the last onset snaps to the last.
        m_anchored = 1;
        if (start > 0 && start < m_onsets->GetLastMark()) {
            return snap ? closestOnsetPosition(start) : start;
        }
        return closestOnsetPosition(start);
    }
    m_anchored = 0;
    int chosen = 0;
    float best = 0.0f;
    // Without a start, the strongest onset by gapWeight * energy among indices n/20 .. n/4 - 1 is
    // chosen: 5..24 for 100 onsets. Fewer than four onsets leave the range empty, and onset 0 is
    // used.
    for (int i = n / 20; i < n / 4; ++i) {
        const float score = gapWeight(i) * energy(i);
        if (score > best) {
            best = score;
            chosen = i;
        }
    }
    return n > 0 ? position(chosen) : 0;
}

void CBeatTrack::loadGrids(float tempo, const stBeatGrid* grids, float power)
{
    // Copying is skipped when the caller passes the live array back.
    if (grids != m_grids) {
        std::copy_n(grids, kGridCount, m_grids);
    }
    m_power = power;
    // Tempo 0 keeps the loaded periods; otherwise each grid's period is rebuilt from the tempo.
    // nextBeat is left for the caller to set.
    if (tempo != 0.0f) {
        for (stBeatGrid& g : m_grids) {
            g.period = g.periodFactor * m_sampleRate * 30.0f / tempo;
            g.tempo = tempo;
        }
    }
    findIndices();
}

int CBeatTrack::Reset(float tempo, const stBeatGrid* grids, float power, int start, int snapStart)
{
    loadGrids(tempo, grids, power);
    const int b = chooseStart(start, snapStart != 0);

    const int n = m_onsets->GetNumOfMarks();
    double positiveSum = 0.0;
    // The mean of the positive onset gaps over n gives t = mean gap / reference period.
    for (int i = 0; i + 1 < n; ++i) {
        const int d = m_onsets->GetDist(i);
        if (d > 0) {
            positiveSum += d;
        }
    }
    const double m = positiveSum / (n > 1 ? n : 1);
    double spread = 0.0;
    for (int i = 0; i < n; ++i) {
        const double dev = m_onsets->GetDist(i) - std::floor(m);
        spread += dev * dev;
    }
    const double refPeriod = std::max(1.0, static_cast<double>(ref().period));
    double t = m / refPeriod;
    if (!snapStart) {
        // Without snapping, a t below 1 is raised towards 1 (0.6 becomes 1.1) and capped at 2, and
        // m_powerBase = 0.5 * 10^t: 6.3 for 1.1, 50 for 2.
        if (t < 1.0) {
            t = (1.0 - t) * 0.25 + 1.0;
        }
        t = std::min(t, 2.0);
        m_powerBase = static_cast<float>(0.5 * std::pow(10.0, t));
    } else {
        const double nearest = std::floor(t + 0.5);
        // With snapping, evenly spaced onsets (deviation under 1.5% of the reference period) or a
        // t within 10% of a nonzero whole number give 2 * 10^min(t, 2); otherwise the value is 5.
        const bool even = n > 0 && std::sqrt(spread) / n / refPeriod < 0.015;
        if (even || (nearest != 0.0 && std::fabs(t / nearest - 1.0) < 0.1)) {
            t = std::min(t, 2.0);
            m_powerBase = static_cast<float>(2.0 * std::pow(10.0, t));
        } else {
            m_powerBase = 5.0f;
        }
    }
    m_powerBase = std::max(m_powerBase, 1.0f);
    // The starting smoothed score is 1 minus t's distance to the nearest whole number, at most
    // 0.95: t = 1.1 gives 0.9 and t = 1.5 gives 0.5.
    const float smoothed = static_cast<float>(std::min(0.95, 1.0 - std::fabs(t - std::floor(t + 0.5))));
    for (stBeatGrid& g : m_grids) {
        g.lastBeat = static_cast<float>(b);
        g.nextBeat = g.period + static_cast<float>(b);
        g.onsetIndex = 0;
        g.score = 0.0f;
        g.smoothedScore = smoothed;
    }
    m_beatCount = 0;
    m_refOnset = 0;
    // With m_initialised 0, a following PreProcessData runs Init over these grids once six onsets
    // exist.
    m_initialised = 0;
    return kDspOk;
}

int CBeatTrack::Reset(float tempo, float speed, const stBeatGrid* grids, float power, int start)
{
    loadGrids(tempo, grids, power);
    // Zeroed grids (reference factor 0) start at frame 0 without consulting the onsets. The loaded
    // smoothed scores are kept here.
    const int b = ref().periodFactor != 0.0f ? chooseStart(start, false) : 0;
    for (stBeatGrid& g : m_grids) {
        g.lastBeat = static_cast<float>(b);
        g.nextBeat = g.period + static_cast<float>(b);
        g.onsetIndex = 0;
        g.score = 0.0f;
    }
    // speed becomes m_powerBase, at least 0.01.
    m_powerBase = std::max(speed, 0.01f);
    m_beatCount = 0;
    m_initialised = 0;
    return kDspOk;
}

int CBeatTrack::GetOnsetOffset(int period)
{
    if (period <= 0) {
        return 0;
    }
    // Folds the beat marks by index modulo period and sums energy * confidence; the residue with
    // the largest sum wins, the first on ties. Example: period 2 returns 1 when the odd marks
    // weigh more.
    std::vector<float> sums(static_cast<size_t>(period), 0.0f);
    const int count = m_beats->GetNumOfMarks();
    stBeatInfoEntry* e = nullptr;
    m_beats->GetMarkBuffer(e);
    for (int i = 0; i < count; ++i) {
        sums[i % period] += e[i].energy * e[i].confidence;
    }
    int best = 0;
    for (int a = 1; a < period; ++a) {
        if (sums[a] > sums[best]) {
            best = a;
        }
    }
    return best;
}

int CBeatTrack::ControlData()
{
    const int marks = m_beats->GetNumOfMarks();
    stBeatInfoEntry* beats = nullptr;
    m_beats->GetMarkBuffer(beats);
    int movedMark = -1;   // the last mark moved onto an onset
    int movedOnset = -1;  // and that onset
    int from = 0;         // the marks are in time order: the walks go on from here
    // The last mark has no following mark to bound its move, so it stays put.
    for (int i = 0; i + 1 < marks; ++i) {
        const int j = closestOnsetIndex(from, beats[i].position);
        if (j < 0) {
            break;
        }
        // The next search starts from the onset just found, since both lists are in time order.
        from = j;
        const int64_t at = beats[i].position;
        const int64_t onset = position(j);
        // A mark moves only onto an onset that the previous moved mark did not take, and only when
        // it is closer than half the gap to the next mark.
        if (j == movedOnset || 2 * std::llabs(onset - at) >= beats[i + 1].position - at) {
            continue;
        }
        beats[i].position = static_cast<int>(onset);
        if (movedMark >= 0) {
            // Marks skipped since the previous moved one are spaced evenly between the two: moved
            // marks at 1000 (index 2) and 4000 (index 5) put marks 3 and 4 at 2000 and 3000.
            const double step = static_cast<double>(onset - beats[movedMark].position) / (i - movedMark);
            for (int k = movedMark + 1; k < i; ++k) {
                beats[k].position = beats[movedMark].position + static_cast<int>(std::lround(step * (k - movedMark)));
            }
        }
        movedMark = i;
        movedOnset = j;
    }
    return kDspOk;
}

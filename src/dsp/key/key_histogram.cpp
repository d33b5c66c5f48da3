/*
 * Accumulates strength per key index and turns the 24 totals into one key on request. GetKey
 * reorders the totals by the circle of fifths and forms four 12-value sequences. directionOf
 * reduces each sequence to a position, weight and length. addSpread spreads each weight over three
 * neighbouring keys, and the top score maps back to a key index.
 */
#include "dsp/key/key_histogram.h"

#include <cmath>

namespace dspKeyScan {
namespace {

constexpr int kClasses = kNumPitchClasses;

int wrap(int position)
{
    // Keeps negative positions in range: -1 gives ((-1 % 12) + 12) % 12 = 11.
    return ((position % kClasses) + kClasses) % kClasses;
}

struct Direction {
    int position = 0;      // nearest fifths position
    double weight = 0.0;   // sqrt(c) x length^4
    double length = 0.0;
};

// The direction of a circular sequence over the fifths positions.
Direction directionOf(const double* s)
{
    Direction d;
    double c = 0.0;
    double x = 0.0;
    double y = 0.0;
    for (int k = 0; k < kClasses; ++k) {
        const double e = s[k] * s[k];
        c += e;
        x += e * std::cos(2.0 * M_PI * k / kClasses);
        y += e * std::sin(2.0 * M_PI * k / kClasses);
    }
    // An all-zero sequence keeps position 0, weight 0 and length 0, so it adds nothing to the
    // scores.
    if (c <= 0.0) {
        return d;
    }
    x /= c;
    y /= c;
    d.length = std::sqrt(x * x + y * y);
    double angle = std::atan2(y, x);
    if (angle < 0.0) {
        angle += 2.0 * M_PI;
    }
    const double p = angle * kClasses / (2.0 * M_PI);
    // Rounds to the nearest position and wraps, so p = 11.7 gives int(24.2) % 12 = 0. A single
    // value 3 at position 2 gives length 1, position 2 and weight sqrt(9) x 1 = 3.
    d.position = static_cast<int>(p + 0.5 + kClasses) % kClasses;
    d.weight = std::sqrt(c) * std::pow(d.length, 4);
    return d;
}

// Adds v/2, v, v/2 around position f of one half (0 majors, kClasses minors) of the
// fifths-ordered scores.
void addSpread(double* scores, int half, int f, double v)
{
    scores[half + wrap(f - 1)] += v / 2.0;
    scores[half + wrap(f)] += v;
    scores[half + wrap(f + 1)] += v / 2.0;
}

} // namespace

void CKeyHistogram::Reset()
{
    for (double& c : m_adCount) {
        c = 0.0;
    }
}

void CKeyHistogram::Add(int keyIndex, float strength)
{
    if (keyIndex >= 0 && keyIndex < kNumKeys) {
        m_adCount[keyIndex] += strength;
    }
}

int CKeyHistogram::GetKey(float* strength) const
{
    double major[kClasses];
    double minor[kClasses];
    double relative[kClasses];
    double parallel[kClasses];
    for (int k = 0; k < kClasses; ++k) {
        major[k] = m_adCount[kFifths[k]];
        minor[k] = m_adCount[kClasses + kFifths[k]];
        // The tonic 9 semitones above a major tonic is its relative minor's, e.g. C (3) pairs with
        // a minor (12 + 0).
        relative[k] = major[k] + m_adCount[kClasses + (kFifths[k] + 9) % kClasses];
        parallel[k] = major[k] + minor[k];
    }
    const Direction dMajor = directionOf(major);
    const Direction dMinor = directionOf(minor);
    const Direction dRelative = directionOf(relative);
    const Direction dParallel = directionOf(parallel);

    // Scores by fifths position: [0 .. 11] majors, [12 .. 23] minors.
    double scores[kNumKeys] = {};
    addSpread(scores, 0, dMajor.position, 2.0 * dMajor.weight);
    addSpread(scores, kClasses, dMinor.position, 2.0 * dMinor.weight);
    addSpread(scores, 0, dRelative.position, dRelative.weight);
    // The relative minor's tonic lies three fifths above the major's, so this vote lands three
    // positions on in the minor half.
    addSpread(scores, kClasses, dRelative.position + 3, dRelative.weight);
    addSpread(scores, 0, dParallel.position, dParallel.weight);
    addSpread(scores, kClasses, dParallel.position, dParallel.weight);

    // Ties keep the lower index, so majors beat minors on equal scores. An empty histogram scores
    // all 0 and answers C major (3) with strength 0.
    int best = 0;
    for (int i = 1; i < kNumKeys; ++i) {
        if (scores[i] > scores[best]) {
            best = i;
        }
    }
    const bool isMinor = best >= kClasses;
    *strength = static_cast<float>(isMinor ? dMinor.length : dMajor.length);
    return kFifths[best % kClasses] + (isMinor ? kClasses : 0);
}

} // namespace dspKeyScan

/*
 * Checks a grid's bounds and builds it by adding 60 / bpm step by step; regularBeatGrid is
 * appendBeatGrid from 0 into an empty vector.
 */
#include "library/db/track/beat_grid.h"

#include <cmath>

namespace dj::dbase {

bool beatGridAllowed(double bpm, double lengthSeconds)
{
    return std::isfinite(bpm) && std::isfinite(lengthSeconds) && bpm > 0.0
        && bpm <= kMaxBeatGridBpm && lengthSeconds > 0.0
        && lengthSeconds <= kMaxBeatGridLengthSeconds;
}

QVector<double> regularBeatGrid(double bpm, double lengthSeconds)
{
    QVector<double> beats;
    appendBeatGrid(beats, 0.0, bpm, lengthSeconds);
    return beats;
}

bool beatGridAppends(double start, double bpm, double lengthSeconds)
{
    // The span after `start` must also be allowed: start 10 with length 5 gives false, as does a
    // start so far below 0 that the span exceeds 24 h.
    return beatGridAllowed(bpm, lengthSeconds) && std::isfinite(start) && start < lengthSeconds
        && beatGridAllowed(bpm, lengthSeconds - start);
}

void appendBeatGrid(QVector<double>& beats, double start, double bpm, double lengthSeconds)
{
    if (!beatGridAppends(start, bpm, lengthSeconds))
        return;
    // At 120 BPM the step is 0.5; for length 2.0 from 0, reserve asks for 5 and the loop appends
    // 0, 0.5, 1.0, 1.5, stopping at 2.0.
    const double step = 60.0 / bpm;
    beats.reserve(beats.size() + static_cast<qsizetype>((lengthSeconds - start) / step) + 1);
    for (double t = start; t < lengthSeconds; t += step)
        beats.append(t);
}

} // namespace dj::dbase

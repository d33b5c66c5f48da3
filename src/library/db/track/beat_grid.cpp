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
    if (!beatGridAllowed(bpm, lengthSeconds))
        return beats;
    const double step = 60.0 / bpm;
    beats.reserve(static_cast<qsizetype>(lengthSeconds / step) + 1);
    for (double t = 0.0; t < lengthSeconds; t += step)
        beats.append(t);
    return beats;
}

} // namespace dj::dbase

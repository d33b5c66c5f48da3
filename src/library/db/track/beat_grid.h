#pragma once
// The regular beat grid of a track: a beat every 60 / BPM seconds from 0 up
// to the track's length, and the bound outside which no grid is built (a
// damaged or foreign row must not make the grid grow without limit).
#include <QtCore/QVector>

namespace dj::dbase {

inline constexpr double kMaxBeatGridBpm = 1000.0;
inline constexpr double kMaxBeatGridLengthSeconds = 86400.0;

// True when both values are finite, 0 < bpm <= 1000 and 0 < length <= 24 h.
bool beatGridAllowed(double bpm, double lengthSeconds);

// Beats at 0, 60 / bpm, 2 * 60 / bpm, ... (summed step by step) while below
// `lengthSeconds`; empty when beatGridAllowed() is false.
QVector<double> regularBeatGrid(double bpm, double lengthSeconds);

// True when appendBeatGrid() would append at least one beat (`start`).
bool beatGridAppends(double start, double bpm, double lengthSeconds);

// Appends start, start + 60 / bpm, ... (summed step by step) while below
// `lengthSeconds`; appends nothing unless beatGridAllowed() holds for the
// length and for the span from `start` to it (a finite start).
void appendBeatGrid(QVector<double>& beats, double start, double bpm, double lengthSeconds);

} // namespace dj::dbase

#pragma once
// The stretches of a decoding stream that the waveform scanner has covered,
// and where it goes next. Positions are bytes of the stream.
#include <QtCore/QVector>

#include <optional>

namespace dj::audio {

struct PeakInterval {
    qint64 start = 0;
    qint64 end = 0;

    bool operator==(const PeakInterval&) const = default;
};

// Adds a scanned stretch to `scanned` (sorted by start, disjoint): a stretch
// that touches its neighbours joins them. An empty stretch changes nothing.
void addScannedInterval(QVector<PeakInterval>& scanned, PeakInterval stretch);

// The next stretch to scan from `from` in a stream of `length` bytes: up to
// the next scanned stretch, or the gap after the stretch that holds `from`;
// with nothing left after `from`, the first gap from the start. `from` is
// clamped to 0..length. Nothing when every byte is scanned.
std::optional<PeakInterval> planNextInterval(const QVector<PeakInterval>& scanned, qint64 from, qint64 length);

} // namespace dj::audio

/*
 * Keeps the scanned byte stretches sorted and disjoint as new ones arrive, and picks the next
 * unscanned gap from a position, wrapping to the start when nothing is left after it.
 */
#include "dsp/analysis/peak_interval.h"

#include <algorithm>

namespace dj::audio {

void addScannedInterval(QVector<PeakInterval>& scanned, PeakInterval stretch)
{
    const qint64 s = stretch.start;
    const qint64 e = stretch.end;
    if (e <= s)
        return;
    if (scanned.isEmpty()) {
        scanned.append(stretch);
        return;
    }
    for (qsizetype k = 0; k < scanned.size(); ++k) {
        PeakInterval& current = scanned[k];
        const bool last = k + 1 == scanned.size();
        // A stretch that exactly fills the gap between two neighbours joins them: [{0,10},{20,30}]
        // plus {10,20} gives [{0,30}].
        if (!last && s == current.end && e == scanned[k + 1].start) {
            current.end = scanned[k + 1].end;
            scanned.removeAt(k + 1);
            return;
        }
        if (s == current.end) {
            current.end = e;
            return;
        }
        if (e == current.start) {
            current.start = s;
            return;
        }
        if (last) {
            // Past the last stretch the new one goes before it when it starts at or before its
            // end: [{10,20}] plus {0,5} gives [{0,5},{10,20}].
            scanned.insert(s <= current.end ? k : k + 1, stretch);
            return;
        }
        if (e < current.start) {
            scanned.insert(k, stretch);
            return;
        }
        if (s > current.end && e < scanned[k + 1].start) {
            scanned.insert(k + 1, stretch);
            return;
        }
    }
}

namespace {

// The stretch from `from` (0..length) up to the next scanned byte, or the gap
// after the stretch that holds `from`.
PeakInterval stretchFrom(const QVector<PeakInterval>& scanned, qint64 from, qint64 length)
{
    for (qsizetype k = 0; k < scanned.size(); ++k) {
        const PeakInterval& current = scanned[k];
        // With length 1000 and [{0,100},{300,400}]: from 50 gives {100,300}, from 200 gives
        // {200,300}, from 350 gives {400,1000}.
        const qint64 nextStart = k + 1 < scanned.size() ? scanned[k + 1].start : length;
        if (from < current.start)
            return {from, current.start};
        if (from <= current.end)
            return {current.end, nextStart};
    }
    return {from, length};
}

} // namespace

std::optional<PeakInterval> planNextInterval(const QVector<PeakInterval>& scanned, qint64 from, qint64 length)
{
    from = std::clamp<qint64>(from, 0, std::max<qint64>(length, 0));
    PeakInterval next = stretchFrom(scanned, from, length);
    // With [{0,100},{300,1000}] and from 500 the first try gives {1000,1000}, so the retry from 0
    // gives {100,300}; with [{0,1000}], or a length of 0, the retry comes up empty too.
    if (next.start >= length)
        next = stretchFrom(scanned, 0, length);  // nothing after `from`: start over
    if (next.start >= length)
        return std::nullopt;
    return next;
}

} // namespace dj::audio

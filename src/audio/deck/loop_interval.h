#pragma once
// The loop of a deck: start and end in sample frames of the loaded track,
// shared by the deck (the writer, engine thread) and its track scratcher (the
// reader, mixing thread), which copies the three fields under the lock once
// per stretcher block. A point holding kUnset is not set.
#include <QtCore/QMutex>
#include <QtCore/QtGlobal>

namespace dj::audio {

struct LoopInterval {
    static constexpr quint64 kUnset = ~quint64(0);

    QMutex lock;
    // Set: a block that runs past the end continues at the same phase inside
    // the loop; clear: reading restarts exactly at the start.
    bool sync = false;
    quint64 start = kUnset;
    quint64 end = kUnset;
};

} // namespace dj::audio

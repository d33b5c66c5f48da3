#pragma once
// Play positions of both decks, their sample slots and their sequencers,
// sent with AUDIO_song_position; -1.0 where nothing plays.
#include <QtCore/QMetaType>

namespace dj {

struct AudioSongPos {
    double decks[2] = {-1.0, -1.0};         // seconds of the source file, deck 1 and 2
    double samples[8] = {-1.0, -1.0, -1.0, -1.0,  // deck 1 slots 1..4,
                         -1.0, -1.0, -1.0, -1.0}; // then deck 2 slots 1..4
    double sequencers[2] = {-1.0, -1.0};    // step / 16, deck 1 and 2

    bool operator==(const AudioSongPos&) const = default;
};

} // namespace dj

Q_DECLARE_METATYPE(dj::AudioSongPos)

#pragma once
// A deck's step sequencer. So far it never plays.

namespace dj::audio {

class ArrangerDeck {
public:
    // Sequencer position as step / 16, -1 when stopped.
    double getPosition() const;
    bool isPlaying() const;
};

} // namespace dj::audio

#pragma once
// The volume interface of a deck, as the mixer sees it.

namespace dj::audio {

class Deck {
public:
    virtual ~Deck() = default;

    virtual float getVolume() = 0;
    virtual int getRealVolume() = 0;
    virtual float getFade() = 0;
    virtual float getMasterDeckVolume() = 0;
    virtual bool setVolume(float volume) = 0;
    virtual bool applyFade(float gain) = 0;
    virtual bool setMasterDeckVolume(float volume) = 0;

    // The deck's channel id; -1 until the deck stores it.
    int id = -1;
};

} // namespace dj::audio

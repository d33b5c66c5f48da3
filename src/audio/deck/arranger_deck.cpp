#include "audio/deck/arranger_deck.h"

namespace dj::audio {

double ArrangerDeck::getPosition() const
{
    return -1.0;
}

bool ArrangerDeck::isPlaying() const
{
    return false;
}

} // namespace dj::audio

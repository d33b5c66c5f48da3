// The deck's side of the band crossfaders and of the magic fader. The EQ and
// the magic fader effect are not built yet: the deck keeps what it was given.
#include "audio/deck/deck_stream.h"

#include <QtCore/QtGlobal>

namespace dj::audio {

bool BassStream::applyEQFade(float factor, int band)
{
    if (band < 0 || band >= int(m_eqFade.size()) || !deckMixerStream())
        return false;
    m_eqFade[std::size_t(band)] = qBound(0.0f, factor, 1.0f);
    return true;
}

float BassStream::eqFade(int band) const
{
    if (band < 0 || band >= int(m_eqFade.size()))
        return 0.0f;
    return m_eqFade[std::size_t(band)];
}

void BassStream::setMagicCrossfaderAmount(float amount)
{
    m_magicAmount = amount;
}

} // namespace dj::audio

// What the deck plays: track player, sampler, sequencer or its live input.
#include "audio/deck/deck_stream.h"

namespace dj::audio {

dj::UIPanelDeckMode BassStream::getDeckMode()
{
    return m_deckMode;
}

void BassStream::setDeckMode(dj::UIPanelDeckMode mode)
{
    m_deckMode = mode;
    emit stream_property_changed(AUDIO_deck_mode, id, int(mode));
}

} // namespace dj::audio

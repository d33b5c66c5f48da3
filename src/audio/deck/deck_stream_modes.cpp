// Deck modes (track player, sample slots, sequencer, external input), the
// live input's direct recording and the headphone prelisten. Switching the
// scratcher pair, the live waveform and the prelisten stream join with the
// live-input chain.
#include "audio/deck/deck_stream.h"

#include "app/base/app_settings.h"

namespace dj::audio {

UIPanelDeckMode BassStream::getDeckMode()
{
    return m_deckMode;
}

void BassStream::setDeckMode(UIPanelDeckMode mode)
{
    m_deckMode = mode;
    emit stream_property_changed(AUDIO_deck_mode, id, int(mode));
}

bool BassStream::isDirectRecordingEnabled()
{
    return m_deckMode == DECKMODE_external_source && dj::global_settings.record.get().direct_mode;
}

bool BassStream::PrelistenTrack(const QString&)
{
    return false;
}

} // namespace dj::audio

// Transport and positions on the active scratcher, the output-device flag
// and the cue-preview flags. Playing, stopping, seeking and the syncs join
// with track loading.
#include "audio/deck/deck_stream.h"

#include "audio/deck/scratcher.h"

#include <QtCore/QMutexLocker>

namespace dj::audio {

bool BassStream::isTrackLoaded()
{
    return m_scratcher.getScratcher() && m_trackLoaded;
}

bool BassStream::isPlaying()
{
    return m_scratcher.getScratcher() && m_scratcher.isPlaying();
}

bool BassStream::pause()
{
    if (!m_scratcher.getScratcher())
        return false;
    m_scratcher.pause();
    emit stream_property_changed(AUDIO_pause, id, 0);
    return true;
}

double BassStream::getOriginalSecPosition()
{
    QMutexLocker lock(&deckMutex);
    Scratcher* s = m_scratcher.getScratcher();
    if (!s)
        return 0.0;
    const qint64 pending = s->pendingPosition();
    const qint64 frame = pending >= 0 && !s->scratching() ? pending : s->getPosition(false);
    return double(frame) / double(m_scratcher.getAudioRate());
}

double BassStream::getOriginalLength()
{
    return m_scratcher.getFileBuffer() ? m_scratcher.getLengthInSeconds() : 0.0;
}

void BassStream::setCurrentDeviceEnabled(bool present)
{
    m_devicePresent = present;
}

void BassStream::setCueing(bool on)
{
    m_cueing = on;
    emit stream_property_changed(AUDIO_cue_preview, id, on);
}

void BassStream::setSmartCueing(bool on)
{
    m_cueing = on;
    emit stream_property_changed(AUDIO_smart_cue_preview, id, on);
}

} // namespace dj::audio

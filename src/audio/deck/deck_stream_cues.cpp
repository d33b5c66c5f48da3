// Hot cues: the numbered cue points of the loaded track in ascending number,
// the active cue, and the jumps to them. Every change is reported, so that
// the library can store it.
#include "audio/deck/deck_stream.h"

#include "audio/engine/types/audio_meta_types.h"

namespace dj::audio {

bool BassStream::isCueSet(int number) const
{
    return m_cues.contains(number);
}

void BassStream::setActiveCueToFirst()
{
    m_activeCue = m_cues.isEmpty() ? -1 : m_cues.firstKey();
}

// Stores cue `number` (keeping the name it has) and makes it the active one.
void BassStream::putCue(int number, double seconds, quint64 frame)
{
    AudioCue cue;
    cue.file = m_scratcher.getFile();
    cue.number = number;
    cue.seconds = seconds;
    cue.position = qint64(frame);
    const auto existing = m_cues.constFind(number);
    cue.name = existing != m_cues.cend() ? existing->name : QStringLiteral("Cue %1").arg(number);
    m_cues.insert(number, cue);
    m_activeCue = number;
    emit stream_property_changed(AUDIO_cue_set, id, QVariant::fromValue(cue));
}

void BassStream::setCue(int number)
{
    if (!m_scratcher.getFileBuffer())
        return;
    const quint64 frame = getMixerBytesPosition(false);
    putCue(number, double(frame) / double(m_scratcher.getAudioRate()), frame);
}

void BassStream::setCue(int number, double seconds)
{
    if (!m_scratcher.getFileBuffer())
        return;
    putCue(number, seconds, framesAt(seconds));
}

bool BassStream::setCueName(int number, const QString& name)
{
    const auto cue = m_cues.find(number);
    if (cue == m_cues.end())
        return false;
    cue->name = name;
    emit stream_property_changed(AUDIO_cue_set, id, QVariant::fromValue(*cue));
    return true;
}

void BassStream::removeCue(int number)
{
    if (number == 0)
        number = m_activeCue;
    if (!m_cues.contains(number))
        return;
    const AudioCue cue = m_cues.take(number);
    emit stream_property_changed(AUDIO_cue_removed, id, number);
    emit stream_property_changed(AUDIO_cue_deleted, id, QVariant::fromValue(cue));
    if (number == m_activeCue)
        setActiveCueToFirst();
}

void BassStream::removeAllCues()
{
    // Only the deck forgets them: no deletion is reported, so the library keeps them.
    while (!m_cues.isEmpty()) {
        const int number = m_cues.firstKey();
        m_cues.remove(number);
        emit stream_property_changed(AUDIO_cue_removed, id, number);
    }
    m_activeCue = -1;
}

bool BassStream::goToCue(int number)
{
    const auto cue = m_cues.constFind(number);
    if (cue == m_cues.cend())
        return false;
    const AudioCue target = *cue;
    m_activeCue = number;
    emit stream_property_changed(AUDIO_goto_cue, id, number);
    if (m_peakScanner)
        emit scan_peaks_thread_seek_send(target.seconds);
    return setBytesPosition(quint64(target.position), false);
}

bool BassStream::posIsAtCue(int number) const
{
    const auto cue = m_cues.constFind(number);
    return cue != m_cues.cend() && qint64(getMixerBytesPosition(false)) == cue->position;
}

} // namespace dj::audio

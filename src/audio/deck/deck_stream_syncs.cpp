// The two syncs of the track scratcher that the deck answers: the automix
// trigger a lead time before the end, and the end of the track. Each sync
// arrives queued with the number of the load (or live-input chain) whose
// scratcher set it, so a sync of an earlier track, or of the live input,
// never acts on the track loaded now.
#include "audio/deck/deck_stream.h"

#include "audio/deck/decoding_ring_buffer.h"
#include "audio/deck/scratcher.h"

#include <QtCore/QDebug>

namespace dj::audio {

namespace {
constexpr int kEngineChannel = 0;
}

void BassStream::installAutomixTrigger(double lead)
{
    m_automixLead = lead;
    if (!m_trackScratcher)
        return;
    const qint64 length = m_trackBuffer ? qint64(m_trackBuffer->getFileLength()) : 0;
    const double rate = m_trackBuffer ? double(m_trackBuffer->sampleRate()) : 0.0;
    const qint64 position = length - qint64(rate * lead);
    m_trackScratcher->removeSyncSignal(m_automixSync);
    m_automixSync = m_trackScratcher->setSyncSignal(Scratcher::kSyncAutomix, position);
    m_automixFrame = position;
}

qint64 BassStream::automixTriggerFrame() const
{
    return m_automixFrame;
}

void BassStream::connectSyncs(Scratcher* scratcher, Source source, quint64 load)
{
    connect(
        scratcher, &Scratcher::syncSignal, this,
        [this, source, load](int syncId) { receiveSyncSignal(syncId, source, load); }, Qt::QueuedConnection);
}

void BassStream::receiveSyncSignal(int syncId, Source source, quint64 load)
{
    if (syncId == 0) {
        qDebug() << "received invalid sync signal id 0";
        return;
    }
    // The live input's end sync and any sync of an earlier track are not the loaded track's.
    if (source != Source::Track || load != m_trackLoad)
        return;
    if (syncId == m_automixSync) {
        signalAutomixTriggered();
    } else if (syncId == m_endSync) {
        stop();
        m_scratcher.setPosition(0);
        emit stream_property_changed(AUDIO_track_end_reached, kEngineChannel, id);
    }
}

void BassStream::signalAutomixTriggered()
{
    emit stream_property_changed(AUDIO_automix_trigger, kEngineChannel, 0);
}

} // namespace dj::audio

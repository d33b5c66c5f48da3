// The deck's four sample slots (keys 1..4) and the beats of its track. The
// slot player itself joins later: until then the slot map stays empty, and
// every operation works on that empty map.
#include "audio/deck/deck_stream.h"

#include "app/base/settings_manager.h"
#include "audio/engine/types/audio_meta_types.h"

namespace dj::audio {

namespace {
const QString kSamplesNumKey = QStringLiteral("samples-num");
const QString kSamplesNum = QStringLiteral("4");
} // namespace

void BassStream::readSamples()
{
    registerAudioMetaTypes();
    m_samples.clear();
    settings_manager* settings = settings_manager::instance();
    if (settings->get_property(SETTINGS_audio, kSamplesNumKey) != kSamplesNum)
        settings->set_property(SETTINGS_audio, kSamplesNumKey, kSamplesNum);
}

void BassStream::saveConfigState()
{
    // Each slot is stored under "sample<deck>-<slot>"; there is none to store yet.
}

void BassStream::sendSamples(int)
{
    // An empty slot map publishes nothing.
}

void BassStream::sendSamplesProperties()
{
}

// -1: the slot is absent or holds no sample.
double BassStream::getSamplePosition(int)
{
    return -1.0;
}

// An absent slot records nothing to stop.
void BassStream::stopRecordSample(int)
{
}

void BassStream::receiveBeatFromTrack(long long beatId, double time)
{
    m_tempoProvider.receiveBeatFromTrack(beatId, time);
    m_currentBeatId.store(beatId, std::memory_order_relaxed);
}

void BassStream::sendCurrentBeatId()
{
    const long long current = m_currentBeatId.load(std::memory_order_relaxed);
    if (current >= 0 && current != m_sentBeatId)
        emit stream_property_changed(AUDIO_track_beat, id, qlonglong(current));
    m_sentBeatId = current;
}

} // namespace dj::audio

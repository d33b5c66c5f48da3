// Unloading the deck's track. Loading itself, the library's later updates of
// a loaded track and the waveform scan join later; until then a deck holds
// no track, and close() releases only the parts that can exist.
#include "audio/deck/deck_stream.h"

#include "audio/deck/decoding_ring_buffer.h"
#include "audio/deck/scratcher.h"
#include "platform/sound/sound_mixer.h"

#include <QtCore/QMutexLocker>

namespace dj::audio {

void BassStream::close()
{
    m_cues.clear();
    m_activeCue = -1;
    snd::deviceSet(snd::kNoSoundDevice);
    trackInfo.mediaInfo = AudioMediaInfo();
    delete m_seekTimer;
    m_seekTimer = nullptr;
    removeLoop();
    if (m_trackStream) {
        snd::mixerRemoveChannel(m_trackStream);
        snd::streamFree(m_trackStream);
        m_trackStream = 0;
    }
    saveEffects();
    {
        QMutexLocker lock(&deckMutex);
        m_scratcher.SetPlayScratcher(nullptr, nullptr);
        delete m_trackScratcher;
        m_trackScratcher = nullptr;
        delete m_trackBuffer;
        m_trackBuffer = nullptr;
    }
    m_tempoProvider.setBeatSignalAvailable(false);
    m_trackLoaded = false;
    m_currentLength = 0.0;
    m_trackPeaks.reset();
    m_trackAverages.reset();
    m_trackColours.reset();
    trackInfo.beats.clear();
    trackInfo.bpmResults.beats.clear();
    trackInfo.keyResults = AUDIOKeyResults();
    emit stream_property_changed(AUDIO_track_unloaded, id, id);
}

void BassStream::reAnalyzePeaks()
{
}

} // namespace dj::audio

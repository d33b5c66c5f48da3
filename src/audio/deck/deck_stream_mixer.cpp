// The deck's mixer chain and its place in the outputs: the decoding stereo
// deck mixer with the live-input mixer as one of its sources, and the
// splitters from the deck mixer into the engine's output mixers.
#include "audio/deck/deck_stream.h"

#include "audio/engine/types/error_line.h"
#include "platform/sound/sound_mixer.h"

namespace dj::audio {

namespace {
const QString kDeckMixerFile = QStringLiteral("BassStream");
constexpr std::uint32_t kDeckMixerFlags = snd::kDecode | snd::kFloat | snd::kSoftware;
constexpr std::uint32_t kLiveInputFlags = kDeckMixerFlags | snd::kNonStop;
constexpr int kSequencerIdFactor = 10000;
} // namespace

bool BassStream::init(int rate)
{
    closeDeckMixer();
    m_outputRate = rate;
    snd::deviceSet(snd::kNoSoundDevice);
    m_deckMixer = snd::mixerCreate(rate, 2, kDeckMixerFlags);
    if (!m_deckMixer) {
        PrintBassError(QStringLiteral("init"), kDeckMixerFile, 1);
        return false;
    }
    m_inputMixer = snd::mixerCreate(rate, 2, kLiveInputFlags);
    if (!m_inputMixer || !snd::mixerAddChannel(m_deckMixer, m_inputMixer, 0)) {
        PrintBassError(QStringLiteral("init"), kDeckMixerFile, 2);
        closeDeckMixer();
        return false;
    }
    m_arranger.init(id * kSequencerIdFactor, unsigned(m_deckMixer), rate);
    return true;
}

void BassStream::closeDeckMixer()
{
    DestroySplitters();
    if (m_inputMixer)
        snd::streamFree(m_inputMixer);
    if (m_deckMixer)
        snd::streamFree(m_deckMixer);
    m_inputMixer = 0;
    m_deckMixer = 0;
}

void BassStream::plugToMixer(int)
{
    if (!m_outputMixers || !m_deckMixer)
        return;
    m_arranger.plugToMixer(1);
    CreateSplitters(m_deckMixer, *m_outputMixers, AudioElementType(id + 1));
    setVolume(getVolume());
    PlaySplitters();
    // The deck cannot play a track yet: it stays paused whatever it did before.
    if (!m_wasPlaying)
        pause();
}

void BassStream::unplugFromMixer(int)
{
    m_arranger.unplugFromMixer(1);
    m_wasPlaying = isPlaying();
    pause();
    DestroySplitters();
}

} // namespace dj::audio

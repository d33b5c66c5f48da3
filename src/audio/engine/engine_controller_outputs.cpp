// The engine's outputs: one output mixer per output route, the decks plugged
// into them through their splitters, the recorder on the first Master mixer,
// one input stream per input route, and the headphone (cue mix) levels of the
// decks.
#include "audio/engine/engine_controller.h"

#include "audio/deck/deck_stream.h"
#include "audio/engine/io/audio_mixer.h"
#include "audio/engine/io/audio_routing.h"
#include "audio/engine/io/input_stream.h"
#include "audio/engine/types/audio_record.h"
#include "platform/sound/sound.h"

#include <QtCore/QDebug>

namespace dj::audio {

namespace {

// Two routes play through one mixer stream when they sit on the same
// channels of the same card.
bool sharesPlacementWith(const AudioElement& a, const AudioElement& b)
{
    if (a.mono != b.mono || a.mono_type != b.mono_type || a.channel != b.channel)
        return false;
    if (a.device == b.device)
        return true;
    return a.device && b.device && a.device->name() == b.device->name() && a.device->kind() == b.device->kind();
}

QVariant outputsMessage(int kind, const QString& text, int priority)
{
    return QVariant::fromValue(UIDJError{kind, text, priority, 0});
}

} // namespace

void BassControl::OpenMixers(int freq, bool defaultsOnly)
{
    m_outputRate = freq;
    snd::deviceInit(snd::kNoSoundDevice, freq);  // hosts every decoding stream; usually open already
    qDebug() << "OpenMixers" << freq << " Hz";

    const UIDJError status = AudioRouting::readAudioElements(m_routes, defaultsOnly);
    QVector<AudioMixer*> made;
    for (const AudioElement& route : m_routes) {
        if (route.isInput())
            continue;
        if (AudioMixer* mixer = openOutputMixer(route, made, freq))
            made.append(mixer);
    }
    m_outputMixers = made;

    if (made.isEmpty() && !defaultsOnly) {
        OpenMixers(freq, true);
        return;
    }
    if (status.kind == DJERROR_audio_device)
        emit send_error(DJERROR_audio_device, 0, QVariant::fromValue(status));
    if (!made.isEmpty())
        emit send_error(DJERROR_audio_device, 0, outputsMessage(DJERROR_none, QString(), 10));

    for (BassStream* deck : m_decks)
        deck->init(freq);

    if (!m_outputMixers.isEmpty()) {
        for (BassStream* deck : m_decks)
            deck->plugToMixer(1);
        connectRecorderToMaster();
        qDebug() << "BASSCONTROL openMixers" << int(m_recorder.isThreadRunning());
        emit send_audio_property_changed(AUDIO_record, 0,
                                         QVariant::fromValue(AudioRecord{QString(), int(m_recorder.isThreadRunning())}));
        sendSamples();
        UpdateMonitorVolumes();
    }

    for (const AudioElement& route : m_routes) {
        if (route.isInput())
            openInputStream(route, freq);
    }
    for (int i = 0; i < kDecks; ++i)
        enableInputForDeck(i, m_decks[std::size_t(i)]->getDeckMode() == DECKMODE_external_source);
    setMicVolume(getMicVolume());
}

// An input route of type Master goes to the Master and Headphones outputs,
// one of type Deck A or Deck B into that deck's live-input mixer. Any other
// type has no target and is not opened.
void BassControl::openInputStream(const AudioElement& route, int freq)
{
    if (route.type != AudioElement_Master && route.type != AudioElement_DeckA && route.type != AudioElement_DeckB) {
        qDebug() << "OpenMixers: input route of type" << int(route.type) << "on" << route.device->name()
                 << "has no target; skipped";
        return;
    }
    auto* input = new BassMicStream(route);
    if (route.type == AudioElement_Master)
        input->setOutputMixers(&m_outputMixers);
    else
        input->setDeckInputMixer(m_decks[route.type == AudioElement_DeckA ? 0 : 1]->liveInputMixerStream());
    connect(input, &BassMicStream::mic_property_changed, this, &BassControl::recieved_audio_property_changed);
    connect(input, &BassMicStream::mic_error, this, &BassControl::recieved_error);
    if (!input->open(freq)) {
        delete input;
        return;
    }
    input->start();
    m_inputStreams.append(input);
}

void BassControl::enableInputForDeck(int deckIndex, bool on)
{
    for (BassMicStream* input : m_inputStreams) {
        if (input->route().type != deckIndex + AudioElement_DeckA)
            continue;
        if (on)
            input->play();
        else
            input->stop();
    }
}

AudioMixer* BassControl::openOutputMixer(const AudioElement& route, const QVector<AudioMixer*>& made, int freq)
{
    snd::Handle shared = 0;
    for (AudioMixer* earlier : made) {
        if (sharesPlacementWith(earlier->route(), route))
            shared = earlier->stream();
    }
    auto* mixer = new AudioMixer(route);
    connect(mixer, &AudioMixer::mixer_property_changed, this, &BassControl::recieved_error);
    if (mixer->init(freq, shared, &m_masterVolumeFloat))
        return mixer;
    delete mixer;
    return nullptr;
}

void BassControl::connectRecorderToMaster()
{
    for (AudioMixer* mixer : m_outputMixers) {
        if (mixer->route().type == AudioElement_Master) {
            m_recorder.SetMixer(mixer);
            return;
        }
    }
    m_recorder.SetMixer(nullptr);
    emit send_error(DJERROR_audio_device, 0,
                    outputsMessage(DJERROR_audio_device,
                                 tr("No master channel present in audio settings. Master recording will not be "
                                    "available."),
                                 15));
}

void BassControl::CloseMixers()
{
    for (BassStream* deck : m_decks)
        deck->unplugFromMixer(1);
    m_recorder.encodeStop();
    m_recorder.close();
    sendSamples();
    // The inputs first: their recordings end and their splitters leave the
    // output mixers while those still exist.
    qDeleteAll(m_inputStreams);
    m_inputStreams.clear();
    // Newest first: a mixer sharing an earlier one's stream goes before it.
    while (!m_outputMixers.isEmpty())
        delete m_outputMixers.takeLast();
}

bool BassControl::CreateMixers()
{
    CloseMixers();
    OpenMixers(m_outputRate, false);
    return true;
}

void BassControl::UpdateMonitorVolumes()
{
    const auto headphones = float(m_headphoneVolume.value);
    const auto mix = float(m_headphoneMix.value);
    for (BassStream* deck : m_decks) {
        float v = deck->getVolume() / 100.0f * deck->getFade();
        v = deck->pflSelected ? v * mix + (1.0f - mix) : v * mix;
        deck->SetVolumeSplitters(v * headphones, true);
        deck->setPrelistenVolume((1.0f - mix) * headphones);
    }
}

void BassControl::setHeadphoneVolume(float volume)
{
    m_headphoneVolume.value = qBound(0.0, double(volume), 1.0);
    UpdateMonitorVolumes();
}

void BassControl::setHeadphoneMix(float mix)
{
    m_headphoneMix.value = qBound(0.0, double(mix), 1.0);
    UpdateMonitorVolumes();
}

} // namespace dj::audio

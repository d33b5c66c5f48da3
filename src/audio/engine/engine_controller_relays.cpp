// Relays of the decks' and the recorder's signals, the reaction to changes of
// the audio device list, and the answer to the engine's question box.
#include "audio/engine/engine_controller.h"

#include "audio/deck/deck_stream.h"
#include "audio/engine/io/audio_routing.h"
#include "audio/engine/types/analyze_data.h"
#include "audio/engine/types/audio_record.h"
#include "audio/engine/types/encode_data.h"

namespace dj::audio {

namespace {

// Sorts the engine's incoming property reports and errors: some are handled here and never passed
// on, the rest go out to the views unchanged. Output device changes are tracked through
// m_outputPresent, so only a change from present to absent or back does anything. A lost device
// stops recording and automix and pauses the decks before the user is told. The numbers here are
// the sample channel range (deck times 1000 plus slot), the encoder status meaning done, and the
// priority of device messages.
constexpr int kSampleChannelFirst = 1000;  // deck x 1000 + slot
constexpr int kSampleChannelLast = 2999;
constexpr int kEncodeFinished = 2;
constexpr int kDeviceMessagePriority = 10;

} // namespace

void BassControl::recieved_audio_property_changed(AUDIOEnum property, int channel, QVariant value)
{
    // Sample stop, sample record timeout, automix trigger and track end are consumed here; encode
    // progress is acted on and then relayed like every other property.
    switch (property) {
    case AUDIO_sample_stopped:
        sendSamples();
        return;
    case AUDIO_sample_record_timeout:
        relaySampleRecordTimeout(channel);
        return;
    case AUDIO_automix_trigger:
        if (m_automixRunning)
            automixLeadPointReached();
        return;
    case AUDIO_track_end_reached:
        relayTrackEnd(channel, value);
        return;
    case AUDIO_encode_progress:
        relayEncodeProgress(value);
        break;
    default:
        break;
    }
    emit send_audio_property_changed(property, channel, value);
}

// The recording of sample slot (channel mod 1000) of deck (channel / 1000)
// ends; slot 0 means the deck's selected slot.
void BassControl::relaySampleRecordTimeout(int channel)
{
    if (channel < kSampleChannelFirst || channel > kSampleChannelLast)
        return;
    // Channel 2003 gives index 1 (the second deck) and slot 3; channel 1000 gives index 0 and slot
    // 0, which then resolves to that deck's selected slot.
    const int index = channel / kSampleChannelFirst - 1;
    int slot = channel % kSampleChannelFirst;
    if (slot == 0)
        slot = m_selectedSample[std::size_t(index)];
    m_decks[std::size_t(index)]->stopRecordSample(slot);
}

void BassControl::relayTrackEnd(int channel, const QVariant& value)
{
    Q_UNUSED(channel);
    // The deck comes from the value, not the channel; ids outside 1 to kDecks are dropped.
    const int deckId = value.toInt();
    if (deckId < 1 || deckId > kDecks)
        return;
    BassStream* deck = m_decks[std::size_t(deckId - 1)];
    // The ended track is reported before automix reacts, so the views see the end even when
    // automix then loads another track.
    emit send_audio_property_changed(AUDIO_track_ended, 0, deck->trackInfo.mediaInfo.path);
    if (m_automixRunning)
        automixTrackEnded(deckId);
}

// A finished re-encoding replaces the files it was given by the encoded one;
// a recording made meanwhile is not touched.
void BassControl::relayEncodeProgress(const QVariant& value)
{
    const AudioEncodeData report = value.value<AudioEncodeData>();
    // Reports that are still in progress change nothing here; the caller still relays them.
    if (report.status != kEncodeFinished)
        return;
    m_recorder.removeEncodedFiles();
    // The second field is 1 while a recording is still running, so the views know another
    // recording is under way.
    const AudioRecord record{report.file, m_recorder.isThreadRunning() ? 1 : 0};
    emit send_audio_property_changed(AUDIO_record, 0, QVariant::fromValue(record));
}

void BassControl::recieved_error(DJErrorEnum property, int channel, QVariant value)
{
    // A recording error stops the encoder before the error is passed on.
    if (property == DJERROR_recording)
        m_recorder.encodeStop();
    emit send_error(property, channel, value);
}

void BassControl::received_WMDeviceChange()
{
    const QSharedPointer<AudioDevice> device = AudioRouting::getCurrentOutputDevice();
    // With no current output device neither branch runs and m_outputPresent keeps its value.
    if (!device)
        return;
    const bool active = device->isOutputDeviceActive();
    if (active && !m_outputPresent)
        outputDeviceReturned();
    else if (!active && m_outputPresent)
        outputDeviceLost();
}

void BassControl::outputDeviceReturned()
{
    m_outputPresent = true;
    emit applyAudioSettingsOverride();
    // The message carries DJERROR_none inside while it is sent as DJERROR_audio_device.
    const UIDJError message{DJERROR_none, QStringLiteral("Output device reconnected"), kDeviceMessagePriority, 0};
    emit send_error(DJERROR_audio_device, 0, QVariant::fromValue(message));
}

void BassControl::outputDeviceLost()
{
    m_outputPresent = false;
    if (m_recorder.isThreadRunning()) {
        m_recorder.encodeStop();
        // An empty file name with 0 tells the views the recording ended without a file to keep.
        emit send_audio_property_changed(AUDIO_record, 0, QVariant::fromValue(AudioRecord{QString(), 0}));
    }
    if (m_automixRunning)
        setAutomix(0);
    for (BassStream* deck : m_decks) {
        // Every deck is cut from the device; only playing decks are paused, so stopped decks stay
        // stopped.
        deck->setCurrentDeviceEnabled(false);
        if (deck->isPlaying())
            deck->pause();
    }
    const UIDJError message{DJERROR_audio_device,
                            QStringLiteral("Output device disconnected - Please reconnect device or select another "
                                           "output device from audio settings"),
                            kDeviceMessagePriority, 0};
    emit send_error(DJERROR_audio_device, 0, QVariant::fromValue(message));
}

void BassControl::showQuestion(QMessageBox::Icon icon, const QString& title, const QString& text,
                               QMessageBox::StandardButtons buttons, int channel)
{
    // The flag is set before the signal, so a slot connected directly already sees a question
    // pending.
    m_questionPending = true;
    emit show_messageBox(icon, title, text, buttons, channel);
}

} // namespace dj::audio

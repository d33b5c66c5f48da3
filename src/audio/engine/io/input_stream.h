#pragma once
// One line or microphone input of the mix (an input route). It records the
// route's channel, or channel pair, from the route's recording device at the
// fixed input gain, feeds the samples to a decoding stream of one or two
// channels, makes that stereo in a decoding input mixer and hands the input
// mixer to its target: the live-input mixer of a deck (input routes of type
// Deck A or Deck B), or the Master and Headphones outputs through the
// splitters it inherits (an input route of type Master).
//
// The recording starts paused; the engine plays and pauses it as the deck
// modes ask, and every change goes out as AUDIO_mic (58).
//
// Engine thread, except RecordingCallback: it runs on the recording's thread
// every 10 ms, converts each block into the conversion buffer and appends it
// to the feed ring that the decoding stream reads on the mixing thread. Both
// are made by open(), so the callback allocates nothing; a failed append
// sets a flag whose debug line the engine thread writes (reportPushFailure).
#include "audio/engine/io/audio_element.h"
#include "audio/engine/io/splitter_manager.h"
#include "audio/engine/types/audio_enum.h"
#include "audio/engine/types/dj_error.h"
#include "platform/sound/sound.h"
#include "rt/spsc_ring.h"

#include <QtCore/QObject>
#include <QtCore/QVariant>
#include <QtCore/QVector>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace dj::audio {

class AudioMixer;

// The gain applied to every recorded sample (about +7.2 dB; float bits 0x401339E6).
extern const float g_gain_ratio;
// Live input streams, for the debug lines.
extern std::atomic<int> BassMicStream_instance_count;

class BassMicStream : public SplitterManager {
    Q_OBJECT
public:
    explicit BassMicStream(AudioElement route, QObject* parent = nullptr);
    ~BassMicStream() override;

    // The target, set before open(): the engine's output mixers (an input
    // sent straight to the outputs) or the live-input mixer of a deck.
    void setOutputMixers(QVector<AudioMixer*>* mixers) { m_outputMixers = mixers; }
    void setDeckInputMixer(snd::Handle mixer) { m_deckInputMixer = mixer; }

    // Builds the stream chain at `rate`; false (after a mic_error for a
    // device that cannot be initialised) when it cannot.
    bool open(int rate);
    // Starts the recording, paused.
    bool start();
    bool start_default();
    bool start_asio() { return false; }
    bool start_wasapi() { return false; }
    bool play();
    bool pause();
    bool stop() { return pause(); }
    bool isRecording() const;
    void close();

    // Engine thread: writes the debug line of a push that failed since the
    // last call. True when there was one.
    bool reportPushFailure();

    // The recording procedure; `user` is the input stream.
    static bool RecordingCallback(snd::Handle recording, const void* buffer, std::uint32_t length, void* user);

    // Recorded frames that the input mixer has not read yet.
    std::size_t queuedFrames() const;

    const AudioElement& route() const { return m_route; }
    snd::Handle recording() const { return m_recording; }
    snd::Handle pushStream() const { return m_pushStream; }
    snd::Handle inputMixer() const { return m_inputMixer; }

signals:
    void mic_property_changed(dj::AUDIOEnum property, int channel, QVariant value);
    void mic_error(dj::DJErrorEnum property, int channel, QVariant value);

private:
    std::size_t feedChannels() const { return m_route.mono ? 1 : 2; }
    bool isDefaultKind() const;
    bool isWasapi() const;
    void releaseChain();
    void resolveChannels(int deviceChannels);
    bool buildChain(int outputRate);
    bool addToTarget();
    bool convertAndPush(const float* in, std::uint32_t length);
    static snd::ProcResult readFeed(snd::Handle stream, void* buffer, std::uint32_t bytes, void* user);

    QVector<AudioMixer*>* m_outputMixers = nullptr;
    snd::Handle m_deckInputMixer = 0;
    AudioElement m_route;
    snd::Handle m_recording = 0;
    snd::Handle m_pushStream = 0;
    snd::Handle m_inputMixer = 0;
    int m_rate = 0;
    // What the callback reads, fixed by open(): the recording's channel count
    // and the two device channels of the route (the same one twice for a
    // stereo route on the device's last channel).
    int m_channels = 0;
    int m_first = 0;
    int m_second = 0;
    std::vector<float> m_conversion;
    std::unique_ptr<rt::SpscRing<float>> m_feed;
    std::atomic<bool> m_pushFailed{false};
};

} // namespace dj::audio

#pragma once
// A deck: a track player with its sample slots, effect banks and sequencer.
// So far the deck holds the state the engine reads and sets and answers every
// operation like a deck without a track (positions 0, no beats, nothing
// playing); loading and playing join it later.
//
// The operations that the engine's monitor, relays, device handling and
// command routing use are virtual, so a test can script a deck.
#include "app/vocabulary/control_value.h"
#include "audio/deck/arranger_deck.h"
#include "audio/deck/deck.h"
#include "audio/deck/scratcher_proxy.h"
#include "audio/engine/io/splitter_manager.h"
#include "audio/engine/types/audio_enum.h"
#include "audio/engine/types/audio_track_info.h"
#include "audio/engine/types/deck_mode.h"
#include "audio/engine/types/dj_error.h"

#include <QtCore/QVariant>
#include <QtCore/QVector>

#include <array>
#include <mutex>

namespace dj::audio {

class AudioMixer;
class BassRecordStream;
class EffectConfig;

class BassStream : public SplitterManager, public Deck {
    Q_OBJECT
public:
    static constexpr int kEffectBanks = 2;

    // Deck `id` (1 or 2) recording into `recorder`, owned by `parent`.
    BassStream(int id, BassRecordStream* recorder, QObject* parent);
    ~BassStream() override;

    int getId() const { return id; }

    // Rebuilds the deck's mixer chain at `rate`: the decoding stereo deck
    // mixer and the non-stop live-input mixer added to it. The splitters go first.
    virtual bool init(int rate);
    // Plugs the deck into the engine's output mixers (splitters, volume, play).
    virtual void plugToMixer(int unused);
    // Remembers whether the deck played, pauses it and removes its splitters.
    virtual void unplugFromMixer(int unused);
    // The decoding stereo mixer that carries everything the deck plays; 0 before init.
    snd::Handle deckMixerStream() const { return m_deckMixer; }
    // The live-input mixer, a source of the deck mixer; 0 before init.
    snd::Handle liveInputMixerStream() const { return m_liveInputMixer; }
    int outputRate() const { return m_rate; }

    // Volumes of the mixer (deck volume 0..100, fade and master deck volume 0..1).
    float getVolume() override;
    int getRealVolume() override;
    float getFade() override;
    float getMasterDeckVolume() override;
    bool setVolume(float volume) override;
    bool applyFade(float gain) override;
    bool setMasterDeckVolume(float volume) override;

    // What the deck plays (deck_stream_modes.cpp); the engine plays the
    // deck's line inputs only in mode DECKMODE_external_source.
    dj::UIPanelDeckMode getDeckMode();
    void setDeckMode(dj::UIPanelDeckMode mode);

    // The band crossfaders and the magic fader (deck_stream_eq.cpp). Band 0
    // low, 1 mid, 2 high; the factor is clamped to 0..1. False for another
    // band and before init has built the deck mixer.
    bool applyEQFade(float factor, int band);
    void setMagicCrossfaderAmount(float amount);
    // The last band factor and magic fader amount given (1.0 and 0.0 until
    // then); the deck's EQ and magic fader are not built yet.
    float eqFade(int band) const;
    float magicCrossfaderAmount() const { return m_magicAmount; }

    // Track and transport.
    virtual bool isTrackLoaded();
    virtual bool isPlaying();
    virtual bool isDirectRecordingEnabled();
    virtual bool pause();
    // Position and length in seconds of the source file; 0 without a track.
    // getOriginalSecPosition() may be called from any thread.
    virtual double getOriginalSecPosition();
    virtual double getOriginalLength();
    // The current tempo; 0 without a track.
    virtual double getBPM();
    // The grid beat at or before / after `seconds`; -1 without beats.
    virtual double getPreviousBeat(double seconds);
    virtual double getNextBeat(double seconds);
    // Emits AUDIO_track_beat when the beat counter changed.
    virtual void sendCurrentBeatId();
    // Whether the deck's output device is present; play() waits for it.
    virtual void setCurrentDeviceEnabled(bool present);
    void reAnalyzePeaks();

    // Pitch in percent, clamped to the pitch property's range.
    bool setPitch(float percent, bool apply);
    float getPitch() const;

    // Sample slots 1..4.
    virtual double getSamplePosition(int slot);
    virtual void sendSamples(int selectedSlot);
    virtual void stopRecordSample(int slot);
    void readSamples();
    void sendSamplesProperties();
    void saveConfigState();

    // Effect banks 0 and 1.
    int effectCount(int bank) const;
    void updateCustomEffects(EffectConfig* config);
    void setEffectBankWetness(int bank, float wetness);
    bool ActivateEffect(int position, int on, int bank);
    void StoreRestoreNonMacroVal(bool store, int bank);
    void sendEffects(int bank);

    // The engine's output mixers; not owned.
    void setOutputMixers(QVector<AudioMixer*>* mixers);
    QVector<AudioMixer*>* outputMixers() const { return m_outputMixers; }

    ScratcherProxy& scratcher() { return m_scratcher; }
    ArrangerDeck& arranger() { return m_arranger; }

    // Fields the engine and its command handlers read and set.
    int crossfaderSide = 0;                     // 1 left, 2 right, else none
    AudioProperty pitch{-100.0, 100.0, 0.0};    // percent; the pitch range sets min and max
    std::array<int, kEffectBanks> bankEffectCount{};   // effects per bank (through effectCount())
    std::array<QVector<int>, kEffectBanks> effectOrder;  // effect indexes of slots 1, 2, 3, ...
    std::array<AudioProperty, kEffectBanks> bankWetness{AudioProperty(0.0, 1.0, 1.0),
                                                       AudioProperty(0.0, 1.0, 1.0)};
    double snappedPitch = 0.0;   // pitch matching: the snapped pitch, percent
    double snapTime = 0.0;       // seconds of the snap, 0 when not snapped
    bool magnetArmed = true;
    double loopLengthBeats = 4.0;
    bool pflSelected = false;  // headphone (PFL) selection
    dj::AUDIOTrackInfo trackInfo;  // the loaded track

signals:
    void stream_property_changed(dj::AUDIOEnum property, int channel, QVariant value);
    void stream_error(dj::DJErrorEnum property, int channel, QVariant value);

protected:
    mutable std::mutex deckMutex;  // the play position

private:
    void closeDeckMixer();
    void applySplitterVolume();

    BassRecordStream* m_recorder;
    QVector<AudioMixer*>* m_outputMixers = nullptr;
    EffectConfig* m_effectConfig = nullptr;
    ScratcherProxy m_scratcher;
    ArrangerDeck m_arranger;
    snd::Handle m_deckMixer = 0;
    snd::Handle m_liveInputMixer = 0;
    int m_rate = 0;
    bool m_wasPlaying = false;
    float m_volume = 50.0f;
    float m_fade = 1.0f;
    float m_masterDeckVolume = 1.0f;
    bool m_devicePresent = true;
    dj::UIPanelDeckMode m_deckMode = dj::DECKMODE_track_player;
    std::array<float, 3> m_eqFade{1.0f, 1.0f, 1.0f};
    float m_magicAmount = 0.0f;
};

} // namespace dj::audio

#pragma once
// A deck: a track player with its live input, sample slots, effect banks,
// equaliser, filters, tempo clock and sequencer. It never talks to the views:
// every state change leaves as stream_property_changed and every failure as
// stream_error, which the engine relays.
//
// The engine creates decks 1 and 2 and runs every operation and slot in its
// own thread; the mixing thread reaches the deck only through its beat
// listener (receiveBeatFromTrack), its stream procedures and its DSPs.
//
// The operations are spread over one source file per aspect
// (deck_stream_<aspect>.cpp). The deck holds what each aspect drives: the
// effect chains of its banks, equaliser and filters, its four sample slots
// and the live input's waveform.
//
// The operations that the engine's monitor, relays, device handling and
// command routing use are virtual, so a test can script a deck.
//
// The deck's member objects (scratcher proxy, scratch time-out) are its
// children, so they follow it into the engine thread; the tempo clock and the
// sequencer run threads of their own and have no Qt parent.
#include "app/vocabulary/control_value.h"
#include "app/vocabulary/vocabulary.h"
#include "audio/deck/arranger_deck.h"
#include "audio/deck/deck.h"
#include "audio/deck/ibeat_notify.h"
#include "audio/deck/loop_interval.h"
#include "audio/deck/scratcher_proxy.h"
#include "audio/deck/tempo_provider.h"
#include "audio/engine/io/splitter_manager.h"
#include "audio/engine/types/audio_cue.h"
#include "audio/engine/types/audio_effects.h"
#include "audio/engine/types/audio_enum.h"
#include "audio/engine/types/audio_track_info.h"
#include "audio/engine/types/circular_buffer_status.h"
#include "audio/engine/types/deck_mode.h"
#include "audio/engine/types/dj_error.h"
#include "audio/engine/types/effect_bank_status.h"

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QMutex>
#include <QtCore/QSharedPointer>
#include <QtCore/QTimer>
#include <QtCore/QVariant>
#include <QtCore/QVector>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class QDomElement;

namespace dj::audio {

class AudioMixer;
class CAudioEffectChain;
class BassCircularBuffer;
class BassDetectPeaksThread;
class BassRecordStream;
class BassSample3;
class EffectConfig;
class RecordingCircularBuffer;
class Scratcher;

// One effect of a deck's bank: the deck's copy of a master effect, what the
// views are sent about it and its six parameter ranges.
struct BassEffect {
    CAudioEffectChain* effect = nullptr;  // owned by the bank
    AUDIOEffect descriptor;
    std::array<AudioProperty, 6> params;
};

// Dry signal of one bank for its wet/dry mix, and the bank's wetness as
// its mix reads it.
struct EffectBankDsp {
    std::unique_ptr<float[]> dry;
    int capacity = 0;
    int stored = 0;  // values of the last block the dry copy kept (mixing thread only)
    std::atomic<float> wetness{0.0f};
};

// The bank DSPs on the deck mixer (user data: the bank's EffectBankDsp):
// the dry copy before the bank's effects, the wet/dry mix after them.
void DryStreamDSPProc(snd::Handle dsp, snd::Handle channel, float* samples, std::uint32_t bytes, void* user);
void WetStreamDSPProc(snd::Handle dsp, snd::Handle channel, float* samples, std::uint32_t bytes, void* user);

// A beat callback for a beat decoder (nothing registers it): the tempo of the
// last two beat positions (seconds) into `bpm` when they differ, one more call
// in `cnt`, and the position kept in `prevBeatPos`. All three start at 0.
void BeatProcGetBPM(unsigned channel, double position, void* user);
extern std::atomic<double> bpm;
extern std::atomic<unsigned> cnt;
extern std::atomic<double> prevBeatPos;

class BassStream : public SplitterManager, public Deck, public IBeatNotify {
    Q_OBJECT
public:
    static constexpr int kEffectBanks = 2;
    static constexpr int kBands = 3;  // 0 low, 1 mid, 2 high
    // The smallest stretch ratio reported to the views.
    static constexpr double kMinStretchRatio = 1.0 / 32766.0;

    // Deck `id` (1 or 2) recording into `recorder`, owned by `parent`.
    BassStream(int id, BassRecordStream* recorder, QObject* parent);
    ~BassStream() override;

    int getId() const { return id; }

    // --- Core (deck_stream.cpp) ---
    // Reports the whole deck state on the deck's channel.
    void sendProperties();
    // AUDIO_loop, then AUDIO_loop_beats 0.0 when the loop has a length.
    void sendLoopInfo();
    void setEasyLoopMode(bool on);
    bool getEasyLoopMode() const { return m_easyLoopMode; }
    float getGain() const { return float(m_gain.value); }
    const AudioProperty& gainProperty() const { return m_gain; }
    // The deck parameters the mixer commands move (takeover state included).
    AudioProperty& gainProperty() { return m_gain; }
    AudioProperty& volumeProperty() { return m_volume; }
    // Level of the first splitter: left in the low word, right in the high word.
    unsigned getLevel();
    bool isKeylock() const { return m_keylock; }
    void readInitialProperties();
    // The engine's output mixers; not owned.
    void setOutputMixers(QVector<AudioMixer*>* mixers);
    QVector<AudioMixer*>* outputMixers() const { return m_outputMixers; }
    ScratcherProxy& scratcher() { return m_scratcher; }
    ArrangerDeck& arranger() { return m_arranger; }
    TempoProvider& tempoProvider() { return m_tempoProvider; }

    // --- Loading (deck_stream_load.cpp) ---
    // Loads a track: closes the current one, decodes `path` into a new ring
    // buffer played by a new track scratcher through the track stream in the
    // deck mixer, adopts the library's record of the track and starts its
    // waveform scan. False in external-input mode, when the file cannot be
    // decoded or when there is no deck mixer to play it (both reported).
    virtual bool OpenStream(const QString& path, dj::AUDIOTrackInfo info);
    // Unloads the track; always succeeds, also on an empty deck.
    void close();
    // Restarts the waveform scan of the loaded track.
    void reAnalyzePeaks();
    // The library's new record of a track: false when it is not the loaded
    // one; a changed grid is rebuilt and reported.
    bool databaseTagChanged(dj::AUDIOTrackInfo info);
    // Length, bitrate and sample rate of a file; unchanged when it cannot be decoded.
    static bool updateMediaInfoWithBass(const QString& path, dj::AudioMediaInfo* info);
    static double getSize(snd::Handle stream);
    static double getLength(snd::Handle stream);
    static double getBitrate(snd::Handle stream);
    static double getSamplerate(snd::Handle stream);

    // --- Mixer chain (deck_stream_mixer.cpp) ---
    // Stores the output rate and rebuilds the deck's mixer chain there.
    virtual bool init(int rate);
    // The chain: the decoding stereo deck mixer with the live-input mixer,
    // the live input's time-shift path and the loaded track's stream as its
    // sources, the splitters into the output mixers, and the gain stage.
    // False when the deck mixer, the input mixer or the input stream cannot be made.
    bool createDeckMixer();
    // Plugs the deck into the engine's output mixers (splitters, volume, play).
    virtual void plugToMixer(int unused);
    // Remembers whether the deck played, pauses it and removes its splitters.
    virtual void unplugFromMixer(int unused);
    void closeDeckMixer();
    // The decoding stereo mixer that carries everything the deck plays; 0 before init.
    snd::Handle deckMixerStream() const { return m_deckMixer; }
    // The live-input mixer, a source of the deck mixer; 0 before init.
    snd::Handle liveInputMixerStream() const { return m_inputMixer; }
    int outputRate() const { return m_outputRate; }
    // The loaded track's stream in the deck mixer; 0 without a track.
    snd::Handle trackStream() const { return m_trackStream; }
    snd::Handle liveInputStream() const { return m_inputStream; }
    RecordingCircularBuffer* timeShiftBuffer() const { return m_timeShiftBuffer; }
    // Biquad filters on the deck mixer (frequency in Hz, on != 0). The
    // result of the sound layer; 1 when asked off and absent.
    int SetLPF(float frequency, int on);
    int SetHPF(float frequency, int on);
    int SetNotch(float frequency, int on);
    snd::Handle lowPassFilter() const { return m_lowPassFx; }
    snd::Handle highPassFilter() const { return m_highPassFx; }
    // The stream procedures of the track and of the live input (user = the deck).
    static snd::ProcResult TrackFileStreamProc(snd::Handle stream, void* buffer, std::uint32_t bytes, void* user);
    static snd::ProcResult RecordingFileStreamProc(snd::Handle stream, void* buffer, std::uint32_t bytes,
                                                   void* user);
    // The gain stage on the deck mixer (user = the deck's GainData).
    static void GainDSP(snd::Handle dsp, snd::Handle channel, float* samples, std::uint32_t bytes, void* user);
    // The live input's direct recording on the input mixer (user = the deck).
    static void TimeShiftRecordingDSP(snd::Handle dsp, snd::Handle channel, float* samples, std::uint32_t bytes,
                                      void* user);
    // The time-shift buffer's processing callback (its thread, user = the
    // deck): the live waveform of the recorded input, one slot per 10 ms.
    static void RecordingFreqProcessing(QByteArray data, int bytes, int blockFill, void* user);
    // Target and glide of the gain stage; the target is written by the
    // engine thread, the rest belongs to the mixing thread.
    struct GainData {
        std::atomic<float> target{1.0f};
        float current = 1.0f;
    };
    float gainTarget() const { return m_gainData.target.load(std::memory_order_relaxed); }
    // Seconds played since the load, and whether the 30 s report was sent.
    double playedTime() const { return m_playedTime.load(std::memory_order_relaxed); }
    bool trackPlayed() const { return m_trackPlayed.load(std::memory_order_relaxed); }

    // --- Volumes (deck_stream_volume.cpp): deck volume 0..100, fade and master deck volume 0..1 ---
    float getMasterDeckVolume() override;
    float getVolume() override;
    int getRealVolume() override;
    float getFade() override;
    bool setVolume(float volume) override;
    bool applyFade(float gain) override;
    bool setMasterDeckVolume(float volume) override;

    // --- Transport and positions (deck_stream_transport.cpp) ---
    // All act on the active scratcher and fail (false) without one.
    virtual bool isTrackLoaded();
    virtual bool isPlaying();
    // With the output device absent play() answers true and starts nothing.
    virtual bool play();
    virtual bool pause();
    // Pauses and rewinds to frame 0.
    virtual bool stop();
    bool restart();
    bool setPlayReverse(int reverse);
    bool isPlayingReverse() const;
    // Seeks to a frame of the source; a loop the new position leaves is
    // dropped unless keepLoop. True without a scratcher (nothing happens).
    bool setBytesPosition(quint64 frame, bool keepLoop);
    bool setBytesPosition(quint64 frame) { return setBytesPosition(frame, false); }
    // Seeks to a time of the source; false without a source.
    bool setSecPosition(double seconds, int keepLoop);
    // The UI scale 0..32766 over the file, or over the time-shift window in
    // external-input mode (false there without a source).
    bool setPositionFromUIValue(dj::control_value value);
    // Held seek: one step of `step` seconds now and one every 200 ms.
    void seek_timer_start(double step);
    void seek_timer_stop();
    bool is_timer_seeking() const { return m_seekTimer != nullptr; }
    // Position and length in seconds of the source file; 0 without a track.
    // getOriginalSecPosition() may be called from any thread.
    virtual double getOriginalSecPosition();
    virtual double getOriginalLength();
    // The position on the stretched time line (what the listener hears).
    double getSecPosition();
    quint64 getMixerBytesPosition(bool running) const;
    // Length on the stretched time line, as of the last updateLength().
    double getCurrentLength() const { return m_currentLength; }
    void updateLength();
    qint64 getBytesSize() const;
    int getNumChannels() const;
    bool isStereo() const { return getNumChannels() == 2; }
    // Whether the deck's output device is present; play() waits for it.
    virtual void setCurrentDeviceEnabled(bool present);
    // The automix trigger `lead` seconds before the track's end (kept for later loads).
    void installAutomixTrigger(double lead);
    double automixLead() const { return m_automixLead; }
    // The source frame of the installed automix trigger; -1 before one.
    qint64 automixTriggerFrame() const;
    void signalAutomixTriggered();
    void setCueing(bool on);
    void setSmartCueing(bool on);
    bool isCueing() const { return m_cueing; }
    bool isSmartCueing() const { return m_cueing; }
    void setHotCueing(bool on) { m_hotCueing = on; }
    bool isHotCueing() const { return m_hotCueing; }

    // --- Pitch, tempo and key (deck_stream_pitch.cpp) ---
    // The pitch slider in percent, clamped to the pitch property's range:
    // moves the tempo (keylock on) or the rate (keylock off).
    bool setPitch(float percent, bool resetTakeover);
    float getPitch() const;
    float getTempo() const;
    float getPercentSamplerate() const;
    bool getKeylock() const { return m_keylock; }
    float getKey() const;
    int getSamplerate() const;
    int getOriginalSamplerate() const { return m_scratcher.getAudioRate(); }
    bool isPitchReseting() const { return m_pitchResetTimer != nullptr; }
    bool setPercentSamplerate(float percent);
    bool setTempo(float percent);
    void setKeylock(bool on);
    void toggleKeylock() { setKeylock(!m_keylock); }
    // Key shift in semitones, applied while key shift is on.
    bool setKey(float semitones);
    // The key shift as the key commands move it (takeover state included).
    AudioProperty& keyProperty() { return m_key; }
    void toggleKey(int state);
    bool isKeyShiftOn() const { return m_keyShift; }
    bool setSamplerate(int rate);
    void resetSamplerate();
    bool resetTempo() { return setTempo(0.0f); }
    // Glides the pitch to 0 by 0.5 % every 100 ms.
    bool pitchReset_start();
    void pitchReset_stop();
    // A tempo bend by `amount` (0.01 = 1 %): for timeMS while requests keep
    // coming, or (timeMS < 1) until an amount of 0 releases it.
    bool setPitchBend(double amount, int timeMS);

    // --- Beat grid (deck_stream_bpm.cpp) ---
    double getOriginalBPM() const;
    // The current tempo; 0 without a track.
    virtual double getBPM();
    double GetBeatInterval() const;
    // The tempo of a decoding channel over its first min(length, 30) seconds,
    // measured by the sound layer's tempo decoder, which frees the channel:
    // 0 when it is shorter than 8 seconds or holds too few beats for a
    // tempo, -1 when it cannot be read.
    static float getShortBPM(unsigned channel);
    // The grid beat at or before / after `seconds`; -1 without beats.
    virtual double getPreviousBeat(double seconds);
    virtual double getNextBeat(double seconds);
    double getNextBeat();
    void resetBpmOffset() { trackInfo.bpmResults.gridOffset = 0.0; }
    // The user's tempo for the track; refused at or below 0.
    bool setEditBPM(double bpm);
    // Rebuilds the grid from the first beat moved by `shift` seconds and
    // distributes it (at tempo 0 the first beat alone); false when there is
    // nothing to rebuild or the tempo is negative or not finite.
    bool recomputeBeatsList(double shift);
    // Hands the grid to the track scratcher, the tempo clock and the slots.
    void updateBeatInfo();
    // The current tempo as last distributed; its address is read by the
    // effects in the mixing thread.
    double currentTempo();
    double* currentTempoAddress() { return &m_currentTempo; }
    // Plays the track at `bpm` through the pitch; false (pitch and tempo
    // clock kept) without an analysed tempo or for a bpm that is not a
    // positive finite number, and when the pitch cannot be set.
    bool setBPM(double bpm);
    // A new analysed tempo: reported and the grid rebuilt; ignored at or below 0.
    void updateOrigBPM(double bpm);
    // Fills the beat-time list with a regular grid from 0 and reports it.
    void sendBeats();
    const QVector<double>& beatTimes() const { return m_beatTimes; }

    // --- Tap tempo (deck_stream_bpm.cpp) ---
    // Enters or leaves tap mode; leaving it this way keeps the grid.
    void toggleBpmTapListen();
    bool isBpmTapListening() const { return m_tap.listening; }
    // One tap while listening; always false. Two seconds after the last tap
    // tap mode ends and, after three taps or more, the grid follows the taps.
    bool bpmTap();
    double tappedBPM() const { return m_tap.tempo; }
    // Seconds of the tap times; Sys::GetSeconds unless a test replaces it.
    void setTapClock(std::function<double()> clock) { m_tapClock = std::move(clock); }

    // --- Jog scratching (deck_stream_scratch.cpp) ---
    bool isJogScratching() const { return m_scratching; }

    // --- Hot cues (deck_stream_cues.cpp) ---
    bool isCueSet(int number) const;
    int getActiveCue() const { return m_activeCue; }
    void setActiveCue(int number) { m_activeCue = number; }
    void setActiveCueToFirst();
    // A cue at the play position, or at `seconds`; nothing without a track.
    void setCue(int number);
    void setCue(int number, double seconds);
    bool setCueName(int number, const QString& name);
    // 0 removes the active cue.
    void removeCue(int number);
    void removeAllCues();
    bool goToCue(int number);
    bool posIsAtCue(int number) const;

    // --- Loops (deck_stream_loops.cpp) ---
    // Loop in and out at the current position or at a time in seconds; with
    // snap the points are fitted to the beats. SetLoopEnd hands the loop to
    // the scratcher when its end lies after its start.
    bool SetLoopStart(bool snapToBeat = false);
    bool SetLoopStart(double seconds, bool snapToBeat = false);
    bool SetLoopEnd(bool snapToBeat = false);
    bool SetLoopEnd(double seconds, bool snapToBeat = false, bool sync = false);
    bool removeLoop();
    bool isLooping() const;
    double GetLoopStart() const;
    double GetLoopEnd() const;
    double GetLoopLengthSeconds() const;
    void SetLoopLength(double beats);
    double GetLoopLengthBeats() const;
    // With easy-loop mode on, fits the set points to the beat grid.
    void resizeLoopToBeats();
    void breakLoopIfSeekOutOfRange(double seconds);
    // The loop-length property (1/32..64 beats) the loop commands step.
    AudioProperty& loopLengthProperty() { return m_loopLength; }
    // Halves (decrement) or doubles (increment) the loop-length selector and reports it.
    void moveLoopSelection(dj::UIValueEnum direction);
    bool getRunningLoopMode() const { return m_runningLoopMode.load(std::memory_order_relaxed); }
    // Ignored while the deck loops.
    void setRunningLoopMode(bool on);
    bool SetLoopVolDSP(quint64 start, quint64 end);
    bool RemoveLoopVolDSP();

    // --- Equaliser (deck_stream_eq.cpp) ---
    bool setBass(float value);
    bool setMid(float value);
    bool setTreble(float value);
    float getBass() const;
    float getMid() const;
    float getTreble() const;
    // Band fade from the engine's band crossfaders (0 low, 1 mid, 2 high);
    // false for another band or before init built the deck mixer.
    virtual bool applyEQFade(float factor, int band);
    // The stored fade of a band (1.0 until a fade arrives); 0 for another band.
    float eqFade(int band) const;
    // The knob of a band (0 low, 1 mid, 2 high), 0..1000.
    AudioProperty& bandKnob(int band) { return m_band[std::size_t(band)]; }
    // Band kills: the band's kill filters cut it by its kill depth. False, and
    // nothing reported, while the kill filters are not installed; the flag
    // is kept either way. Killing all three bands mutes the deck's gain.
    bool killBass(bool on);
    bool killMid(bool on);
    bool killTreble(bool on);
    bool toggleKillBass();
    bool toggleKillMid();
    bool toggleKillTreble();
    bool isKilled(int band) const { return m_kill[std::size_t(band)] != 0; }
    bool allBandsSilent() const { return m_allBandsSilent != 0; }
    // Mutes the gain stage when all three bands are killed, restores the gain when not.
    void UpdateKillAllBands();
    // Reads the band effects of the mixer settings' EQ type from the
    // equaliser document (reload: an EQ type change; the effects are kept or
    // replaced); a band the document does not give gets a pass-through effect.
    void Update_EQ(bool reload);
    void SetDSP_EQ();
    // Expresses the band kills with the deck's low-pass and high-pass biquads.
    void UpdateKillBands();
    // The band's effect (0 low, 1 mid, 2 high); null before the deck mixer is first built.
    const CAudioEffectChain* bandEffect(int band) const { return m_eqEffect[std::size_t(band)]; }
    // Installs the nine kill filters on the deck mixer (again: the old ones
    // go first; killed bands keep their cut), or removes them.
    void SetDSP_BASSFX_EQ(bool install);
    bool killFiltersInstalled() const { return m_killInstalled; }
    static constexpr int kKillStack = 3;  // kill filters stacked per band
    snd::Handle killFilter(int band, int copy) const { return m_killFilter[std::size_t(band)][std::size_t(copy)]; }
    bool isEQLoaded() const { return m_eqLoaded; }

    // --- Effect banks 0 and 1 (deck_stream_effects.cpp) ---
    int effectCount(int bank) const;
    // Copies every master of `config` into both banks and follows the list.
    void updateCustomEffects(EffectConfig* config);
    // False (nothing changed) for an effect outside the bank or a parameter outside 0..5.
    bool ModifyEffectParam(int effect, int param, float value, int bank);
    // Clamps the parameter's UI position into the limits (UI positions);
    // true when it changed.
    bool ModifyEffectParamLimits(int effect, int param, double a, double b, int bank);
    void setEffectBankWetness(int bank, float wetness);
    void clampEffectBankWetness(int bank, float a, float b);
    void toggleEffectBank(int bank);
    bool ActivateEffect(int position, int on, int bank);
    void StoreRestoreNonMacroVal(bool store, int bank);
    void sendEffects(int bank);
    void initEffects();
    void deleteEffects();
    void resetEffects();
    void saveEffects();
    // Writes the parameter ranges of bank 0's effects as the document
    // "effects.xml" to the file "test.xml" of the current folder (UTF-8):
    // root "content", per effect an "effect" named as it, per parameter a
    // "parameter" with its "minValue", "maxValue" and "defaultValue" (6
    // decimals). False when the file cannot be written.
    bool createEffectsXml();
    // Fills the record's parameter ranges from the effect of its name in the
    // compiled-in ":/config/effects.xml" (or the document at `path`), the
    // parameters in document order. False, the record unchanged, when the
    // document is missing, not a regular file, too large, declares entities,
    // has no such effect, or one of its ranges is not three finite numbers
    // with the default between the minimum and the maximum.
    static bool loadEffectsXml(BassEffect* record);
    static bool loadEffectsXml(BassEffect* record, const QString& path);
    void resetEffectsToDefault();
    void addVstEffect(QString path);
    int currentSlot = 0;  // the effect slot the effect commands work on (index into the slot list)
    // The effect (an index into the banks' effect lists) that the effect
    // commands work on when no slot is named; one for both banks.
    int currentEffect() const { return m_currentEffect; }
    void setCurrentEffect(int effect) { m_currentEffect = effect; }
    // Wetness and enabled flag of both banks, as the views are sent them.
    AUDIOEffectBankActivationStatus effectBankStatus() const;

public slots:
    // The master list's changes (a removed master is still readable here).
    void receiveCustomEffectListElementAdded(dj::audio::CAudioEffectChain* master);
    void receiveCustomEffectListElementEdited(dj::audio::CAudioEffectChain* master);
    void receiveCustomEffectListElementAboutToBeRemoved(dj::audio::CAudioEffectChain* master);

public:
    // --- Filter, post-filtering and magic fader (deck_stream_filter.cpp) ---
    void setPassFilterAmount(dj::control_value value);
    void togglePassFiltering(int value);
    void toggleMagicCrossfader();
    // Called by the engine on every crossfader move: the fade gain of the opposite side.
    virtual void setMagicCrossfaderAmount(float amount);
    float magicCrossfaderAmount() const { return m_magicFadeAmount; }
    bool isPassFilterEnabled() const { return m_passFilter; }
    bool isMagicFadeEnabled() const { return m_magicFade; }
    const AudioProperty& passFilterAmount() const { return m_passFilterAmount; }
    void SetDSP_PostFiltering();
    void SetDSP_FilterEffect();
    void SetDSP_MagicCrossfaderEffect();
    // The fixed effects; null before the deck mixer is first built or when their document gives none.
    const CAudioEffectChain* lowPassEffect() const { return m_lowPass; }
    const CAudioEffectChain* highPassEffect() const { return m_highPass; }
    const CAudioEffectChain* postFilteringEffect() const { return m_postFiltering; }
    const CAudioEffectChain* magicFaderEffect() const { return m_magicFader; }

    // --- Deck modes, live input and prelisten (deck_stream_modes.cpp) ---
    virtual dj::UIPanelDeckMode getDeckMode();
    virtual void setDeckMode(dj::UIPanelDeckMode mode);
    virtual bool isDirectRecordingEnabled();
    // Flips the time-shift buffer's recording and reports it (123); false
    // without a buffer.
    bool toggleDeckRecording();
    // Plays up to the pre-listen time of `path` once on the headphone
    // mixers, replacing the last preview; false (nothing plays) for an empty
    // path, a file that cannot be decoded or read, or more than two channels.
    bool PrelistenTrack(const QString& path);

    // --- Sample slots 1..4 and track beats (deck_stream_samples.cpp) ---
    virtual double getSamplePosition(int slot);
    virtual void sendSamples(int selectedSlot);
    virtual void stopRecordSample(int slot);
    void readSamples();
    void sendSamplesProperties();
    void saveConfigState();
    // The sampler actions on slot `slot` (1..4); an unknown slot does nothing.
    void loadSample(int slot, const QString& path);
    // Reloads from newPath every slot whose file is oldPath.
    void sampleRanamed(const QString& oldPath, const QString& newPath);
    bool sampleIsPlaying(int slot);
    void playSample(int slot);
    void stopSample(int slot);
    void stopAllSamples();
    void restartSample(int slot);
    void toggleLoopForSample(int slot);
    void recordSample(int slot);
    void saveSample(int slot, const QString& path);
    void setSampleVolume(int slot, float volume);
    AudioProperty getSampleVolume(int slot);
    void generateSampleFromFile(int slot, const QString& path, double start, double end);
    // The slot under `slot`, or null.
    BassSample3* sampleSlot(int slot) const { return m_samples.value(slot, nullptr); }
    // The track scratcher's beat listener (mixing thread).
    void receiveBeatFromTrack(long long beatId, double time) override;
    // Emits AUDIO_track_beat when the beat counter changed.
    virtual void sendCurrentBeatId();

    // --- Sequencer hooks (deck_stream_arranger.cpp) ---
    // Starts the sequencer from step 0 on the next beat; a manual-mode tempo
    // clock restarts from now.
    virtual bool playArranger();
    virtual bool stopArranger();
    // Steps per beat times `factor` (2.0 or 0.5), delivered to the sequencer's thread.
    virtual bool MultiplyArrangerStepsPerBeat(double factor);

    // Fields the engine and its command handlers read and set.
    int crossfaderSide = 0;                     // 1 left, 2 right, else none
    bool pflSelected = false;                   // headphone (PFL) selection
    bool synced = false;                        // aligned by the last beat sync
    bool cuePreview = false;                    // plays from the cue while a cue control is held
    bool hotCuePreview = false;                 // plays from a hot cue while its pad is held
    int heldHotCues = 0;                        // hot-cue controls held, never below 0
    AudioProperty pitch{-100.0, 100.0, 0.0};    // percent; the pitch range sets min and max
    std::array<QVector<BassEffect>, kEffectBanks> bankEffects;  // the effects of each bank
    std::array<QVector<int>, kEffectBanks> effectOrder;         // effect indexes of slots 1, 2, 3, ...
    std::array<AudioProperty, kEffectBanks> bankWetness{AudioProperty(0.0, 1.0, 0.0),
                                                       AudioProperty(0.0, 1.0, 0.0)};
    double snappedPitch = 0.0;   // pitch matching: the snapped pitch, percent
    double snapTime = 0.0;       // seconds of the snap, 0 when not snapped
    bool magnetArmed = true;
    double loopLengthBeats = 0.0;   // the remembered loop length; 0 until one of the defined lengths
    double loopSelection = 0.0;     // the loop-length selector, beats; 0 none chosen
    // The loaded track: media info (its id is the deck's), beat grid and
    // times, key, and the media-information-read flag.
    dj::AUDIOTrackInfo trackInfo;

signals:
    void stream_property_changed(dj::AUDIOEnum property, int channel, QVariant value);
    void stream_error(dj::DJErrorEnum property, int channel, QVariant value);
    void scan_peaks_thread_kill_send();
    void scan_peaks_thread_seek_send(double seconds);
    void scan_bpm_thread_kill_send();
    void MultiplyStepsPerBeat(double factor);
    // Nothing emits these.
    void volumeChanged(int);
    void tempoChanged(int);
    void samplerateChanged(int);
    void keyChanged(int);
    void durationChanged(double);
    void bpmChanged(float);

public slots:
    void receiveSettingsChanged(dj::SettingsCategory_enum category);
    bool startBassPipeline();
    // dB, clamped to the gain range; within 1.2 dB of the default it snaps there.
    bool setGain(float db);
    // A jog movement of `value` (full scale 32766); with timesOut the scratch
    // ends by itself 200 ms after the last movement.
    void scratchTo(int value, bool timesOut = false);
    void scratchStop();
    // Analysis results for the loaded track (nothing connects them so far).
    void bpm_results_received(dj::AUDIOEnum property, int channel, QVariant value);
    void beats_results_received(dj::AUDIOEnum property, int channel, QVariant value);
    void scan_bpm_thread_finished();

private slots:
    void receive_scratch_timed_out();
    void onTimer_pitch_bend();
    void onTimer_pitch_reset();
    void onTimer_seek();
    void receiveRecordingCanceled();
    void receiveRecordingBufferLevel(double level);
    void scan_peaks_thread_finished();
    void onTapTimerTimeout();

protected:
    // Puts a hot cue in place (what setting a cue does once a track plays).
    void storeCue(const dj::AudioCue& cue) { m_cues.insert(cue.number, cue); }

    mutable QMutex deckMutex;  // the track scratcher exchange against position readers

private:
    // Which scratcher a queued sync or file error comes from.
    enum class Source { Track, Input };
    void receiveSyncSignal(int syncId, Source source, quint64 load);
    void receiveFileError(const QString& message, quint64 load);
    void connectSyncs(Scratcher* scratcher, Source source, quint64 load);
    void reportLoadError(const QString& text);
    void adoptTrackRecord(const dj::AUDIOTrackInfo& info);
    void allocateWaveform(int count);
    void emitLength(int count, bool reanalysed);
    void startPeakScanner(const QString& path);
    void stopPeakScanner();
    void adoptBeatGrid(const dj::AUDIOTrackInfo& info);
    void applyAutogain(float loudness);
    bool buildLiveInput();
    void closeLiveInput();
    void addTrackStreamToMixer();
    void detachTrackStream();
    void reapplyLevels();
    int setBiquad(snd::Handle& filter, int kind, float frequency, int on, int failLine, int setLine);
    static snd::ProcResult pullScratcher(BassStream* deck, BassCircularBuffer* source, Scratcher* scratcher,
                                         void* buffer, std::uint32_t bytes);
    void clearLoopPoints();
    void storeLoopStart(quint64 frame, bool snapToBeat);
    bool closeLoop(bool snapToBeat);
    quint64 loopFrameAt(double seconds) const;
    // Seconds of the active source as a frame; a negative time is frame 0.
    quint64 framesAt(double seconds) const;
    void seekAndScan(double seconds, bool keepLoop = false);
    double rateFactor() const;
    double tempoFactor() const;
    // Percent of speed that rate and tempo give together.
    float speedPercent() const;
    void applyRate(double factor);
    void applyTempo(double factor);
    double limitedBend(double amount) const;
    void putCue(int number, double seconds, quint64 frame);
    bool setBand(int band, float value);
    float bandValue(int band) const;
    float bandEffectValue(int band) const;
    void applyBandEffect(int band);
    void loadBandEffect(int band, const QDomElement& element, bool reload);
    void switchPassFilters(bool lowPass, bool highPass);
    void magicFaderOn();
    bool killBand(int band, bool on);
    bool writeKillGain(int band);
    void removeKillFilters();
    void emitBankStatus(AUDIOEnum code);
    void repairSlotsAfterErase(int bank, int erased, bool moveCurrent);
    // The slot when it holds a sample, else null.
    BassSample3* loadedSample(int slot) const;
    // Deletes every slot once the mixing thread cannot reach it any more.
    void deleteSamples();
    // Ends a slot's running recording, deleting its file.
    void discardRecording(BassSample3* slot);
    void emitAudioProp(AUDIOEnum code, const AudioProperty& property, bool centred);
    // Rebuilds the live waveform empty for the time-shift buffer's size.
    void resetLiveWaveform();
    // Unplugs and frees the preview stream.
    void stopPreview();

    QVector<AudioMixer*>* m_outputMixers = nullptr;
    bool m_wasPlaying = false;

    // Live-input waveform: written by the time-shift buffer's thread, rebuilt
    // by the engine thread at each reset; everything below under the lock.
    mutable QMutex m_inputWaveMutex;
    int m_inputWaveRate = 44100;  // the recording source's rate
    QByteArray m_inputPending;
    int m_inputSlot = 0;
    int m_inputSlotCapacity = 0;
    bool m_inputWrapped = false;
    QSharedPointer<float> m_inputPeaks;
    QSharedPointer<float> m_inputMaxima;
    QSharedPointer<unsigned int> m_inputColours;

    AudioProperty m_masterDeckVolume{0.0, 1.0, 1.0};
    AudioProperty m_volume{0.0, 100.0, 50.0};
    AudioProperty m_gain{-19.2361f, 4.7639f, -7.2361f};
    AudioProperty m_key{-6.0, 6.0, 0.0};
    AudioProperty m_rate{-100.0, 100.0, 0.0};
    AudioProperty m_tempo{-100.0, 100.0, 0.0};
    AudioProperty m_tempoLimit{0.05, 2.0, 1.0};
    std::array<AudioProperty, kBands> m_killDepth{AudioProperty(-15.0, 3.0, 0.0), AudioProperty(-15.0, 3.0, 0.0),
                                                  AudioProperty(-15.0, 3.0, 0.0)};
    std::array<AudioProperty, kBands> m_band{AudioProperty(0.0, 1000.0, 500.0), AudioProperty(0.0, 1000.0, 500.0),
                                             AudioProperty(0.0, 1000.0, 500.0)};
    AudioProperty m_loopLength{0.03125, 64.0, 4.0};
    AudioProperty m_passFilterAmount{-1.0, 1.0, 0.0};
    bool m_keylock = true;

    // Effect banks.
    std::array<EffectBankDsp, kEffectBanks> m_bankDsp;
    std::array<bool, kEffectBanks> m_bankEnabled{};
    int m_currentEffect = 0;
    EffectConfig* m_effectConfig = nullptr;
    // Parameter values per effect and the wetness a macro mode keeps, per bank.
    struct MacroSnapshot {
        bool held = false;
        QVector<std::array<double, 6>> values;
        float wetness = 0.0f;
    };
    std::array<MacroSnapshot, kEffectBanks> m_macroSnapshot;

    ScratcherProxy m_scratcher;
    Scratcher* m_trackScratcher = nullptr;
    BassCircularBuffer* m_trackBuffer = nullptr;
    Scratcher* m_inputScratcher = nullptr;
    BassCircularBuffer* m_inputBuffer = nullptr;
    RecordingCircularBuffer* m_timeShiftBuffer = nullptr;
    snd::Handle m_inputMixer = 0;
    snd::Handle m_timeShiftDsp = 0;
    snd::Handle m_inputStream = 0;
    AUDIOCircularBufferStatus m_recordBufferStatus;
    UIPanelDeckMode m_deckMode = DECKMODE_track_player;
    bool m_easyLoopMode = true;
    std::atomic<bool> m_runningLoopMode{false};  // read by the scratchers in the mixing thread
    bool m_beatSync = false;
    QTimer* m_pitchBendTimer = nullptr;
    QTimer* m_pitchResetTimer = nullptr;
    QTimer* m_seekTimer = nullptr;
    QByteArray* m_previewBuffer = nullptr;
    int m_eqType = 0;
    bool m_eqLoaded = false;
    bool m_devicePresent = true;
    QTimer m_scratchTimeout;
    double m_seekStep = 0.0;
    bool m_keyShift = false;
    bool m_bendRequest = false;
    double m_timedBendTempo = 1.0;
    double m_timedBendAmount = 0.0;
    double m_instantBendAmount = 0.0;
    double m_instantBendTempo = 0.0;
    bool m_scratching = false;
    double m_scratchStart = 0.0;
    double m_scratchOffset = 0.0;
    bool m_trackLoaded = false;
    QMap<int, BassSample3*> m_samples;
    BassRecordStream* m_recorder;
    snd::Handle m_deckMixer = 0;
    snd::Handle m_trackStream = 0;
    ArrangerDeck m_arranger;
    // Declared after the sequencer, so destroyed before it: the clock's
    // thread ends first and queues no tick to a sequencer that is going.
    TempoProvider m_tempoProvider;
    BassDetectPeaksThread* m_peakScanner = nullptr;
    float m_fade = 1.0f;
    double m_currentLength = 0.0;
    int m_activeCue = -1;
    QMap<int, dj::AudioCue> m_cues;
    bool m_cueing = false;
    bool m_hotCueing = false;
    LoopInterval m_loop;
    int m_endSync = 0;
    int m_inputEndSync = 0;
    int m_automixSync = 0;
    double m_automixLead = 0.0;
    qint64 m_automixFrame = -1;

    // Equaliser, filter, post-filter and magic fader effects (owned).
    std::array<CAudioEffectChain*, kBands> m_eqEffect{};
    CAudioEffectChain* m_lowPass = nullptr;
    CAudioEffectChain* m_highPass = nullptr;
    CAudioEffectChain* m_postFiltering = nullptr;
    CAudioEffectChain* m_magicFader = nullptr;
    bool m_passFilter = false;
    bool m_magicFade = false;
    float m_magicFadeAmount = 1.0f;
    std::array<float, kBands> m_eqFade{1.0f, 1.0f, 1.0f};
    std::array<int, kBands> m_kill{};
    int m_allBandsSilent = 0;
    std::array<std::array<snd::Handle, kKillStack>, kBands> m_killFilter{};
    bool m_killInstalled = false;

    // Track waveform arrays, shared with the peak scanner.
    QSharedPointer<float> m_trackPeaks;
    QSharedPointer<float> m_trackAverages;
    QSharedPointer<unsigned int> m_trackColours;
    std::atomic<bool> m_trackPlayed{false};
    std::atomic<double> m_playedTime{0.0};
    QString m_callbackPath;  // the media path as the stream callbacks report it
    std::mutex m_pathMutex;  // guards m_callbackPath; the callbacks only try it
    GainData m_gainData;
    snd::Handle m_gainDsp = 0;
    snd::Handle m_lowPassFx = 0;
    snd::Handle m_highPassFx = 0;
    snd::Handle m_notchFx = 0;
    std::atomic<bool> m_directMode{true};  // "record-direct-mode", read by the input DSP
    quint64 m_loadCounter = 0;             // one number per track load and per live-input chain
    quint64 m_peakScanNumber = 0;          // the waveform scan whose reports are passed on
    quint64 m_trackLoad = 0;               // the number of the loaded track (0: none)
    quint64 m_inputLoad = 0;               // the number of the live-input chain (0: none)
    int m_outputRate = 0;
    double m_currentTempo = 90.0;

    // Tap tempo: the last ten intervals (a ring), their count since tap mode
    // began, the previous and last tap times (previous 0: no tap yet) and the
    // track position at the first tap.
    struct TapState {
        static constexpr int kIntervals = 10;
        bool listening = false;
        std::array<double, kIntervals> intervals{};
        unsigned count = 0;
        double previous = 0.0;
        double last = 0.0;
        double firstPosition = 0.0;
        double tempo = 0.0;
    };
    TapState m_tap;
    QTimer* m_tapTimer = nullptr;
    std::function<double()> m_tapClock;
    QVector<double> m_beatTimes;  // filled by beats_results_received and sendBeats

    // The slots as the track's beat reports reach them (mixing thread), and
    // the number of beat reports running through them.
    std::array<std::atomic<BassSample3*>, 4> m_beatSlots{};
    std::atomic<int> m_beatReaders{0};
    std::atomic<long long> m_currentBeatId{-1};
    long long m_sentBeatId = -1;
};

} // namespace dj::audio

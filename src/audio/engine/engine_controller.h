#pragma once
// The audio engine: one object for the whole program, living in a thread of
// its own. It owns the two decks, the master recorder, the output mixers and
// input streams, the master effect list and the mixer state; it is the single
// entry of every command (received_ui_action) and the single source of audio
// state for the views, the controllers and the library.
//
// Threads: constructed in the GUI thread; at the end of the constructor the
// object moves into its own thread, where every slot, the monitor timer and
// the relays run, one at a time. run() moves it back to the application's
// thread when the loop ends; the destructor (GUI thread) waits for it.
//
// Source files: engine_controller_life.cpp (creation, start-up request, shut-down,
// settings, pitch range, effect banks), engine_controller_monitor.cpp (the 33 ms
// monitor), engine_controller_relays.cpp (deck and recorder relays, device
// changes, the question answer), engine_controller_outputs.cpp (output mixers,
// input streams, decks plugged in, headphone levels),
// engine_controller_mixer_controls.cpp (crossfader and its curves, band
// crossfaders, deck, stream, sample and microphone volumes),
// engine_controller_frame.cpp (command gate,
// channel resolution, dispatch), engine_controller_beats.cpp (beat distance, loop
// value rule) and one file per command family (engine_controller_<family>.cpp;
// refresh_ui in engine_controller_refresh.cpp).
//
// The one widget header here: show_messageBox carries QMessageBox's types.
#include "app/vocabulary/control_value.h"
#include "audio/engine/command_family.h"
#include "audio/engine/cpu_load_source.h"
#include "audio/engine/engine_library_link.h"
#include "audio/engine/io/audio_element.h"
#include "audio/engine/io/recorder_stream.h"
#include "audio/engine/types/audio_enum.h"
#include "audio/engine/types/audio_track_info.h"
#include "audio/engine/types/dj_error.h"
#include "settings/types/cfg_mixer.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QStringList>
#include <QtCore/QThread>
#include <QtCore/QVariant>
#include <QtCore/QVector>
#include <QtWidgets/QMessageBox>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QTimer;
class QWidget;

namespace dj::dbase {
class HPlaylistDatabase;
}

namespace dj::audio {

// Milliseconds since 1970 when the running crossfade started, and at its last tick.
extern qint64 timestamp0;
extern qint64 timestamp1;

class AudioMixer;
class BassMicStream;
class BassStream;
class Deck;
class EffectConfig;

// Tests and benchmarks: called with the family, action, channel, resolved deck
// and value of every command the frame passes on, before its handler.
using CommandProbe =
    std::function<void(CommandFamily, UIActionEnum, int channel, BassStream* deck, const control_value& value)>;

// What the engine is built with; the defaults are the program's.
struct BassControlSetup {
    using DeckFactory = std::function<BassStream*(int id, BassRecordStream* recorder, QObject* parent)>;
    DeckFactory deckFactory;               // empty: new BassStream(id, recorder, parent)
    std::unique_ptr<CpuLoadSource> cpuLoad;  // null: the processor statistics of /proc/stat
    QStringList arguments;                 // empty: the application's command line
    bool startMonitor = true;              // start the monitor timer in the constructor
    CommandProbe commandProbe;             // see CommandProbe; none in the program
};

class BassControl : public QThread {
    Q_OBJECT
public:
    // The report installed for the master effect list: the text in a warning
    // box through the message box relay.
    static void reportBrokenEffectDocument(QString const& text);

    static constexpr int kDecks = 2;
    static constexpr int kEffectBanks = 2;
    static constexpr int kEffectSlots = 3;
    static constexpr int kMonitorIntervalMs = 33;

    // The one engine, created on first use.
    static BassControl* instance()
    {
        if (!_instance)
            _instance = new BassControl();
        return _instance;
    }
    // Deletes the engine (it stops its thread and saves its state).
    static void release();
    // Makes `engine` the one engine that instance() returns, deleting the one
    // installed before (tests and tools build theirs with a BassControlSetup);
    // release() deletes it.
    static void installInstance(BassControl* engine);

    BassControl();
    explicit BassControl(BassControlSetup setup);
    ~BassControl() override;

    // Asks the engine thread to open the outputs (receivePerformRealInit).
    void init();

    // Pitch range: an index into dj::pitch_range, clamped to the table.
    void setPitchRange(int index);
    int getPitchRange() const { return m_pitchRange; }
    // Seconds for the pitch magnet; Sys::GetSeconds unless a test replaces it.
    void setMagnetClock(std::function<double()> clock) { m_magnetClock = std::move(clock); }

    // Seconds of the source file of deck 1 or 2; 0 for any other id. Any thread.
    double getDeckSecondPosition(int deckId);
    // The deck with this id, or null.
    Deck* getDeck(int id);
    BassStream* getBrotherDeck(BassStream* deck);
    BassStream* setInactiveDeck();
    // The loop-length rule of the loop commands.
    double getNewLoopValue(control_value value, AudioProperty* p, double x);

    void readSamples();
    void sendSamples();
    void saveConfigState();
    void toggleMacroMode(bool on, int bank);
    // The bank's macro FX mode as the panel actions store it (before they
    // call toggleMacroMode). Engine thread.
    void setMacroFxMode(int bank, bool on) { m_macroFxMode[std::size_t(bank)] = on; }
    bool macroFxMode(int bank) const { return m_macroFxMode[std::size_t(bank)]; }
    // Stores the slots and slot limits of both banks ("FX-effect-1",
    // "FX-effect-2"), which the next start restores; the close command calls it.
    void saveEffectBanks();
    // The master effect list the decks' banks copy; the effects editor edits it.
    EffectConfig* effectConfig() const { return m_effectConfig; }
    void LoadPlugins() {}
    void AnalyzeFile(QString, bool) {}

    // Mixer controls (engine_controller_mixer_controls.cpp; setMasterVolume in
    // engine_controller_life.cpp). Engine thread.
    // The gains of curve A and curve B of the mixer settings at crossfader
    // position x; a curve that gives none leaves its gain as it is.
    void getFadeValues1(float x, float& gainA, float& gainB);
    void setCrossfader(float position);
    float getCrossfader() const { return float(m_crossfader.value); }
    // Full level on both decks; the stored position and the views stay.
    void resetCrossfader();
    // Moves the crossfader fully to the deck's side (0, or 100 for side 2).
    void setCrossfaderOnDeck(BassStream* deck);
    void setBassfader(int position);
    void setMediumfader(int position);
    void setHighfader(int position);
    int getBassfader() const { return int(m_bassfader.value); }
    int getMediumfader() const { return int(m_mediumfader.value); }
    int getHighfader() const { return int(m_highfader.value); }
    bool setDeckVolumes(float v);
    bool setMasterVolume(float v);
    float getMasterVolume() const;
    // The sound layer's global stream and sample volumes (0..1).
    void setStreamsVolume(float v);
    float getStreamsVolume();
    void setSamplesVolume(float v);
    float getSamplesVolume();
    // The input volume of the input streams' devices.
    bool setMicVolume(float v);
    float getMicVolume();
    // The master volume as the master mixer's volume stage reads it; any thread.
    float masterVolumeLevel() const { return m_masterVolumeFloat.load(); }

    // Automix (engine_controller_automix.cpp): the playlist run and the
    // crossfade timer, shared with the manual mix-now crossfade. Engine thread.
    void setAutomix(int on);
    int isAutomix() const { return m_automixRunning; }
    int isAutomixFading() const { return m_automixFading; }
    int isMixNow() const { return m_mixNow; }
    void setAutomixFading(int fading) { m_automixFading = fading; }
    void setMixNow(int mixNow) { m_mixNow = mixNow; }
    int automixFadeTime() const { return m_automixFadeTime; }
    BassStream* automixDeck() const { return m_automixDeck; }
    bool automixTimerRunning() const { return m_automixTimer != nullptr; }
    // The library object (made by the start-up in the GUI thread), or null.
    static dbase::HPlaylistDatabase* library();
    void BeginAutomix(int playlist, bool continueFlag);
    // Opens the track on the deck, or the library's following tracks until
    // one opens (at most as many tries as the playlist has tracks; an empty
    // path ends them). False, with automix off, when none opened.
    bool SetAutomixNextValidTrack(AUDIOTrackInfo& info, BassStream* deck);
    BassStream* GetOtherAutomixDeck(BassStream* deck);
    void startAutomixTimer();
    void cancelAutomixTimer();
    void onAutomixCrossfadeTimer();
    // Milliseconds since 1970 for the crossfade times; tests replace it.
    void setAutomixClock(std::function<qint64()> clock) { m_automixClock = std::move(clock); }
    // Asks the user through the message-box relay; until the answer arrives
    // (receive_messageBox_res) every command is dropped.
    void showQuestion(QMessageBox::Icon icon, const QString& title, const QString& text,
                      QMessageBox::StandardButtons buttons, int channel);

    // Output mixers and monitor volumes (engine_controller_outputs.cpp). OpenMixers
    // builds one mixer per output route at `freq` (only the default routes
    // with `defaultsOnly`) and plugs the decks in; CloseMixers takes it all
    // down; CreateMixers does both. Engine thread.
    void OpenMixers(int freq, bool defaultsOnly = false);
    void CloseMixers();
    bool CreateMixers();
    void UpdateMonitorVolumes();
    // Headphone volume and headphone mix (0..1); each updates the monitor volumes.
    void setHeadphoneVolume(float volume);
    void setHeadphoneMix(float mix);
    // The output rate of the last open.
    int outputRate() const { return m_outputRate; }
    const QVector<AudioMixer*>& outputMixers() const { return m_outputMixers; }
    const QVector<BassMicStream*>& inputStreams() const { return m_inputStreams; }
    // Plays (on) or pauses the input streams of deck deckIndex + 1.
    void enableInputForDeck(int deckIndex, bool on);
    BassRecordStream& recorder() { return m_recorder; }

    // Call it while no command is under way (see CommandProbe).
    void setCommandProbe(CommandProbe probe) { m_commandProbe = std::move(probe); }

signals:
    void send_audio_property_changed(dj::AUDIOEnum property, int channel, QVariant value);
    void send_audio_position_changed(dj::AUDIOEnum property, int channel, QVariant value);
    void send_audio_visuals_changed(dj::AUDIOEnum property, int channel, QVariant value);
    void send_error(dj::DJErrorEnum property, int channel, QVariant value);
    void show_messageBox(QMessageBox::Icon icon, QString strTitle, QString strMessage,
                         QMessageBox::StandardButtons buttons, int channel);
    void sendPerformRealInit();
    void applyAudioSettingsOverride();

public slots:
    // The command entry (engine thread; derived commands call it directly).
    void received_ui_action(dj::UIActionEnum action, int channel, dj::control_value value);

    void receivePerformRealInit();
    void applyOutputsSettings();
    void received_WMDeviceChange();
    void receive_settings_changed(dj::SettingsCategory_enum cat);
    void recieved_audio_property_changed(dj::AUDIOEnum property, int channel, QVariant value);
    void recieved_error(dj::DJErrorEnum property, int channel, QVariant value);
    void receive_messageBox_res(int res, int channel);
    void onMonitorTimer();
    void emitApplyAudioSettings();
    // The mixer settings; nothing is applied again until a fader moves.
    void receivedMixerValuesChanged(dj::cfg_mixer mixer);

    // Beat distance in seconds of the source track between the beats of two
    // decks at the given positions; the two-argument form at their positions.
    double getDistanceBetweenBeats(dj::audio::BassStream* src, dj::audio::BassStream* dst, double p1, double p2);
    double getDistanceBetweenBeats(dj::audio::BassStream* src, dj::audio::BassStream* dst);

protected:
    void run() override;

private:
    // Construction steps.
    void readStoredVolumes();
    void createDecks(const BassControlSetup::DeckFactory& factory);
    void connectSignals();
    void registerEffectsPage(const QStringList& arguments);
    void restoreEffectBanks();
    void restoreEffectOrder(BassStream* deck, int bank, bool reset);
    void replayEffectSelection();

    // Command frame.
    BassStream* resolveDeck(int channel);
    void dispatch(CommandFamily family, UIActionEnum action, int channel, BassStream* deck, control_value& value);
    void transportAction(UIActionEnum action, int channel, BassStream* deck, control_value& value);
    void loopAction(UIActionEnum action, int channel, BassStream* deck, control_value& value);
    void tempoAction(UIActionEnum action, int channel, BassStream* deck, control_value& value);
    void mixerAction(UIActionEnum action, int channel, BassStream* deck, control_value& value);
    void effectAction(UIActionEnum action, int channel, BassStream* deck, control_value& value);
    void sampleAction(UIActionEnum action, int channel, BassStream* deck, control_value& value);
    void trackAction(UIActionEnum action, int channel, BassStream* deck, control_value& value);
    void panelAction(UIActionEnum action, int channel, BassStream* deck, control_value& value);

    // Transport handlers (engine_controller_transport.cpp).
    void endAutomixForTransport();
    void playPause(BassStream* deck);
    static void setCuePreview(BassStream* deck, bool smart, bool on);
    void cuePressOnStoppedDeck(BassStream* deck, bool preview, bool smart);
    void endCuePreview(BassStream* deck, bool smart);
    void cueAction(bool stopsAtCue, BassStream* deck, const control_value& value);
    void smartCue(BassStream* deck, const control_value& value);
    void hotCue(BassStream* deck, const control_value& value);
    void seekAction(BassStream* deck, const control_value& value);
    void moveBy(BassStream* deck, const control_value& value, double offset, bool stopPastEnd);
    void scratchAction(bool touchWheel, int channel, BassStream* deck, const control_value& value);
    void toggleScratchMode(int channel);

    // Tempo, pitch, key and beat-grid handlers (engine_controller_tempo.cpp).
    void syncToBrother(BassStream* deck, const control_value& value);
    void fitPitchRange(BassStream* deck, double percent);
    void movePitch(BassStream* deck, control_value& value);
    double magnetPitch(BassStream* deck, BassStream* brother, double wanted);
    void bendPitch(int channel, BassStream* deck, const control_value& value);
    void stepPitchRange(const control_value& value);
    void editBpm(UIActionEnum action, int channel, BassStream* deck, const control_value& value);
    void reanalyseTempo(int channel, BassStream* deck, const control_value& value);
    void sendGridFromHere(BassStream* deck);

    // Track and library handlers (engine_controller_tracks.cpp).
    void reportMixInProgress(int channel);
    void loadTrack(int channel, BassStream* deck, const QString& path);
    void readMediaInfo(const QString& path);
    void databaseReport(int channel, BassStream* deck, const control_value& value);
    void prelistenFile(int channel, const QString& path);
    void cueFirstBeat(BassStream* deck, const AUDIOTrackInfo& info);
    void refreshDecksHolding(const AUDIOTrackInfo& info, bool analysed);
    static bool holdsTrack(BassStream* deck, const AUDIOTrackInfo& info);
    static bool recordDiffers(const AUDIOTrackInfo& held, const AUDIOTrackInfo& info);
    static void logLoadStep(const QString& what);

    // Monitor steps.
    void publishSongEnd(const std::array<double, kDecks>& positions);
    void publishSync(const std::array<double, kDecks>& positions);
    void publishPositions(const std::array<double, kDecks>& positions);
    void publishVisuals();
    float sampleCpuLoad();
    float batteryLevel();

    // Output steps.
    AudioMixer* openOutputMixer(const AudioElement& route, const QVector<AudioMixer*>& made, int freq);
    void connectRecorderToMaster();
    void openInputStream(const AudioElement& route, int freq);
    void applyBandFader(int band, int position, AudioProperty& fader, AUDIOEnum code);

    // Effect commands (engine_controller_effects.cpp).
    void sendEffectLimit(int channel, int bank, bool lower, int value, int slot);
    void selectEffect(int bank, BassStream* deck, control_value& value);
    void browseEffect(UIActionEnum action, int bank, BassStream* deck, const control_value& value);
    void toggleEffect(int bank, const control_value& value);
    void applyVelocity(BassStream* deck, int bank, int effect, int number, const control_value& value);
    void setEffectParam(int param, int bank, BassStream* deck, const control_value& value);
    void setEffectLimit(int param, int bank, BassStream* deck, control_value& value);
    void resetAllEffects(int channel);
    void setBankWetness(int bank, const control_value& value);
    void setWetnessLimit(int bank, int channel, control_value& value);
    void setMacroFxAmount(int bank, int channel, BassStream* deck, control_value& value);

    // Panel, view, recording and application commands
    // (engine_controller_panels.cpp; refresh_ui in engine_controller_refresh.cpp).
    void panelCommand(UIActionEnum action, int channel, const control_value& value);
    void switchMacroFxPanel(UIActionEnum action, int bank, int channel);
    QString applyPanelDeckMode(int channel, const QString& text);
    void echoToViews(UIActionEnum action, int channel, const control_value& value);
    static void setCondition(int slot, const control_value& value);
    void closeApplication();
    void refreshUi();
    void refreshMixerState();
    void refreshDeckStates();

    // Mixer commands (engine_controller_mixer.cpp).
    bool engineMixerAction(UIActionEnum action, int channel, control_value& value);
    void deckMixerAction(UIActionEnum action, BassStream* deck, control_value& value);
    void selectActiveDeck(int channel);
    void togglePfl(int channel);
    void toggleCrossfaderSide(int channel, int side);

    // Sample slot and sequencer commands (engine_controller_samples.cpp).
    void slotAction(UIActionEnum action, int channel, control_value& value);
    void playSlot(BassStream* deck, int slot, bool restart, const control_value& value);
    void sequencerAction(UIActionEnum action, int channel, control_value& value);
    void sendSampleError(int channel, bool tooLong);
    void loopToSlot(int channel, BassStream* deck, const control_value& value);
    void extractLoop(UIActionEnum action, int channel, BassStream* deck, const control_value& value);
    bool extractLoopOnBothDecks(UIActionEnum action, const control_value& value);
    void moveSequencerCursor(const control_value& value);
    void toggleBeatAtCursor(int channel, const control_value& value);
    void renameSample(const control_value& value);

    // Automix steps (engine_controller_automix.cpp) and the mix and automix
    // commands (engine_controller_automix_commands.cpp).
    bool reportAutomixStartError(int playlist, const AUDIOTrackInfo& first);
    void sendAutomixProgress();
    void automixLeadPointReached();
    void automixTrackEnded(int deckId);
    void loadNextAutomixTrack(BassStream* deck, bool retry);
    void closeDeck(BassStream* deck);
    void automixAction(UIActionEnum action, int channel, BassStream* deck, control_value& value);
    void mixTrack(int channel, BassStream* deck, const QString& path);
    void toggleAutomix(int channel);
    void continueAutomix(int channel);
    void prepareNextAutomixTrack(const control_value& value);
    void configureAutomix(const control_value& value);
    bool anyDeckPlaying() const;

    // Relays.
    void relaySampleRecordTimeout(int channel);
    void relayTrackEnd(int channel, const QVariant& value);
    void relayEncodeProgress(const QVariant& value);
    void answerRecordSaveChoice(int answer);
    static void listSampleRecording(const QString& path);
    void connectRecorderToLibrary();
    void outputDeviceReturned();
    void outputDeviceLost();

    static BassControl* _instance;

    std::array<BassStream*, kDecks> m_decks{};
    BassStream* m_defaultDeck = nullptr;
    int m_activeDeck = 0;
    BassStream* m_automixDeck = nullptr;
    std::array<int, kDecks> m_selectedSample{1, 1};
    AudioProperty m_sampleVelocityVolume{0.0, 1.0, 0.5};  // a pad's velocity as a slot volume
    AudioProperty m_sequencerVolume{0.0, 1.0, 0.5};
    int m_sequencerCursor = 0;  // the step (0..15) that toggle_crt_arranger_beat edits
    std::array<bool, kDecks> m_syncShown{};
    std::array<bool, kDecks> m_songEndShown{};
    int m_songEndAlertTime = 0;  // seconds
    int m_pitchRange = 0;

    QVector<AudioMixer*> m_outputMixers;
    QVector<BassMicStream*> m_inputStreams;
    AudioElementList m_routes;
    int m_outputRate = 0;

    AudioProperty m_crossfader{0.0, 100.0, 50.0};
    AudioProperty m_bassfader{0.0, 100.0, 50.0};
    AudioProperty m_mediumfader{0.0, 100.0, 50.0};
    AudioProperty m_highfader{0.0, 100.0, 50.0};
    AudioProperty m_headphoneVolume{0.0, 1.0, 1.0};
    AudioProperty m_headphoneMix{0.0, 1.0, 0.0};
    AudioProperty m_masterVolume{0.0, 1.0, 1.0};
    std::atomic<float> m_masterVolumeFloat{1.0f};
    AudioProperty m_recordingVolume{0.0, 1.0, 1.0};
    AudioProperty m_micVolume{0.0, 1.0, 0.5};

    BassRecordStream m_recorder;
    // The decks' sample slots reach the library through it (installed at construction).
    EngineLibraryLink m_libraryLink;
    EffectConfig* m_effectConfig = nullptr;
    QTimer* m_monitorTimer = nullptr;
    cfg_mixer m_mixerSettings;
    bool m_outputPresent = true;
    bool m_scratchMode = true;
    bool m_jogScale = true;

    int m_automixRunning = 0;
    int m_automixFading = 0;
    int m_mixNow = 0;
    QTimer* m_automixTimer = nullptr;
    int m_automixFadeTime = 4;  // seconds
    bool m_questionPending = false;
    bool m_automixContinue = false;
    std::function<qint64()> m_automixClock;
    std::function<double()> m_magnetClock;

    // Effect limits of a bank's slot: low and high, on the UI scale.
    struct EffectLimits {
        AudioProperty low{0.0, 32766.0, 0.0};
        AudioProperty high{0.0, 32766.0, 32766.0};
    };
    std::array<std::array<EffectLimits, kEffectSlots>, kEffectBanks> m_effectLimits;
    // The wetness limits start wide open, and a reset of the lower one (or of
    // the wetness) gives full wetness, held to the upper limit.
    struct WetnessLimits : EffectLimits {
        WetnessLimits() { low.default_value = 32766.0; }
    };
    std::array<WetnessLimits, kEffectBanks> m_wetnessLimits;
    std::array<AudioProperty, kEffectBanks> m_macroFxAmount{AudioProperty(0.0, 32766.0, 0.0),
                                                                      AudioProperty(0.0, 32766.0, 0.0)};
    std::array<bool, kEffectBanks> m_macroFxMode{};

    // The skin's panels as the main window registered them: the engine
    // computes the visible list from the names and never follows the pointers.
    QStringList m_visiblePanels;
    QHash<QString, QList<QWidget*>> m_panelWidgets;
    QHash<int, QList<QString>> m_panelGroups;

    // Monitor state.
    qint64 sendpos = 0;  // ticks
    int contor = 0;      // ticks since the last processor load sample
    std::vector<CpuTicks> cpuInfo;
    std::vector<CpuTicks> prevCpuInfo;
    float last_cpu_load = 0.0f;
    std::unique_ptr<CpuLoadSource> m_cpuLoad;
    QElapsedTimer m_batteryClock;  // since the last battery reading
    float m_batteryLevel = 1.0f;

    CommandProbe m_commandProbe;
    // Set by run() as its last step; the destructor reads it after wait(), so
    // everything the engine thread did is ordered before the clean-up also
    // for tools that do not see inside the thread library.
    std::atomic<bool> m_runEnded{false};
};

} // namespace dj::audio

#pragma once
// A run of the program from its main window, as a user plays it: a WAV
// dropped on deck 1, played, heard on the output, faded with the crossfader
// and the deck's volume fader, stopped and started again by a controller's
// note (when the run has a controller), then made to act by another of its
// mapping files, chosen on the settings window's mapping page, where a third
// file is imported and deleted and the file in use is edited in mapping mode
// in the main window's browser, where a new note is then mapped to deck 1's
// play button's action by a click on it; with "-debug",
// a bit crusher added to a new effect on the settings window's effects page
// and its first slider dragged, and the controller's MIDI monitor watched;
// with the party option, a party uploaded and shown again; a keyboard
// shortcut learned from deck 1's play button on the keyboard page, given F7
// and pressed; with the connect options, the SoundCloud sign-in and a
// recording shared through the upload dialog; then the
// window closed through its quit question. Each step checks what reaches the
// engine's command entry, what the window shows and what the output renders,
// logs its figures, and fails the run with its name.
//
// The run finds the widgets by their object names below a named container
// (deck 2's forms reuse deck 1's names) and acts with QTest mouse events on
// the live window. It hears the no-sound output of the master route through
// the sound layer's capture. With a manual clock on that output it grants
// the audio it needs in 100 ms steps; without one it waits in real time and
// may time the GUI thread's engine ticks.
#include "capture_meter.h"
#include "tick_times.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtGui/QImage>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QAction;
class QComboBox;
class QWidget;

namespace snd {
class ManualClock;
}

namespace dj::audio {
class BassControl;
class settings_effects;
}

namespace dj::view {
class slider_view;
}

namespace dj {
struct ConsoleAction;
struct ConsoleControl;
class MappingData;
class midi_mapping_widget;
class party_upload_widget;
class settings_keyboard_control;
class settings_mapping;
class settings_window;
}

namespace orvane::e2e {

struct RunOptions {
    QString folder;                           // where the track is written
    QString screenshot;                       // the whole window's PNG at step 9 (empty: none); one
                                              // with the crossfader at B goes beside it ("-crossfader-b"),
                                              // and the effects tab of step 8 ("-effects-tab")
                                              // and the keyboard page of step 11 ("-keyboard")
    std::shared_ptr<snd::ManualClock> clock;  // the master output's clock; null: real time
    bool measureTicks = false;                // the 10 s tick figures, idle and playing (real time only)
    std::function<void(const QString&)> log;  // each report line as it is made
    // Sends a short message from the fake controller whose mapping binds
    // note 1 (90 01) to deck 1's play; empty: no controller step (7).
    std::function<void(int status, int data1, int data2)> controllerMessage;
    // Step 11, after step 7: a second mapping file of the fake controller,
    // binding note 1 to headphone_cue on 1; chosen on the settings window's
    // "mapping" tab, whose screenshot goes beside the final one
    // ("-mapping-tab"). Empty: no mapping step.
    QString otherMapping;
    // Step 15, after step 11: a mapping file of the fake controller outside
    // the mapping folder, imported on the "mapping" tab and deleted again
    // (the tab after the import goes beside the final screenshot,
    // "-mapping-import"). Empty: no import step. Step 16 follows with
    // `otherMapping`: the file in use edited in mapping mode ("-mapping-mode"),
    // then step 17 maps a new note in mapping mode ("-mapping-learned").
    QString importedMapping;
    // Step 10, before the end: a party of three tracks uploaded to the
    // service that ORVANE_PARTY_URL names and shown again; its dialogs saved
    // beside the screenshot ("-party-upload", "-party-show").
    bool party = false;
    // Step 13, before the end: the settings window's "connect" tab with the
    // SoundCloud addresses on a loopback service. signIn: the page's button,
    // the login window's own button, the connected page with the account's
    // name, then Ok (the token goes to the secret store). stillConnected: the
    // page of a later start in the same home shows the account without a
    // new sign-in. Its pictures go beside the screenshot ("-connect").
    enum class Connect { none, signIn, stillConnected };
    Connect connect = Connect::none;
};

class WindowRun : public QObject {
public:
    explicit WindowRun(RunOptions options);
    ~WindowRun() override;

    // Steps 1 to 8 up to the accepted quit question; the event loop then
    // ends the program. False when a step failed (see failure()).
    bool play(QWidget* window);
    // After the program ended: its exit code and the settings file it wrote.
    bool checkEnd(int exitCode, const QString& settingsFile);

    const QString& failure() const { return m_failure; }
    const QStringList& report() const { return m_report; }
    const TickFigures& idleTicks() const { return m_idleTicks; }
    const TickFigures& playingTicks() const { return m_playingTicks; }

private:
    struct Command {
        int action = 0;
        int channel = 0;
        double value = 0.0;
    };

    bool windowIsUp();
    bool dropTrack();
    bool playDeck();
    bool hearTone();
    bool moveCrossfader();
    bool fadeDeckVolume();
    bool controllerPlaysDeck();
    bool grabAndQuit();

    // Step 8 (window_run_effects.cpp); only when the program has an effects
    // page ("-debug").
    bool editEffects();
    bool openEffectsTab(dj::audio::settings_effects* page);
    bool addBitCrusher(dj::audio::settings_effects* page);
    bool dragFirstSlider(dj::audio::settings_effects* page);
    bool closeSettings(dj::audio::settings_effects* page);
    QString effectsShotPath() const;
    // Step 8's delay and chorus/flanger (window_run_effects_modulation.cpp).
    bool addModulationFilters(dj::audio::settings_effects* page);
    // window_run_effects_eq.cpp: a parametric EQ with its gain raised and a
    // reverb with "Rich plate".
    bool addEqAndReverb(dj::audio::settings_effects* page);
    bool raiseEqGain(dj::audio::settings_effects* page);
    bool pickRichPlate(dj::audio::settings_effects* page);
    bool chooseInList(QComboBox* combo, int wanted);
    bool pickFilter(dj::audio::settings_effects* page, const QString& type);
    bool delayUseBpm(dj::audio::settings_effects* page);
    bool chorusFlangerPreset(dj::audio::settings_effects* page);
    // Step 8's phaser ("Use BPM" clicked, the stages still whole), resonant
    // low-pass (the sine oscillator picked), AGC and dynamics ("Limiter").
    bool addLfoAndGainFilters(dj::audio::settings_effects* page);
    bool phaserUseBpm(dj::audio::settings_effects* page);
    bool lowPassSine(dj::audio::settings_effects* page);
    bool dynamicsLimiter(dj::audio::settings_effects* page);
    bool saveEffectsTab(dj::audio::settings_effects* page, const QString& suffix);

    // Step 11 (window_run_mapping.cpp); only with a controller and
    // `otherMapping`.
    bool chooseMapping();
    bool openMappingTab(dj::settings_mapping* page);
    bool pickOtherMapping(dj::settings_mapping* page);
    bool controllerUsesMapping();
    QString mappingShotPath() const;

    // Steps 15 and 16 (window_run_mapping_mode.cpp); only with a controller
    // and `importedMapping` (15) or `otherMapping` (16).
    bool importAndDeleteMapping();
    bool showMappingRows(dj::settings_mapping* page);
    bool importMapping(dj::settings_mapping* page);
    bool deleteImportedMapping(dj::settings_mapping* page);
    bool editInMappingMode();
    dj::midi_mapping_widget* startMappingMode(dj::settings_mapping* page);
    bool showEncoderRow(dj::midi_mapping_widget* editor, const dj::MappingData& data);
    bool finishMappingMode(dj::settings_mapping* page, dj::midi_mapping_widget* editor, const QString& path);
    bool okEndsMappingMode(dj::settings_mapping* page, dj::midi_mapping_widget* editor);
    bool readMappingFile(dj::settings_mapping* page, const QString& path, QHash<QString, dj::ConsoleControl>& controls,
                         QList<dj::ConsoleAction>& actions);
    bool selectMappingRow(dj::settings_mapping* page, int row);
    // Step 17 (window_run_mapping_learn.cpp); only with a controller and
    // `otherMapping`: a new note of the controller mapped in mapping mode by
    // a click on deck 1's play button (play_pause on 1), then played.
    bool learnNoteInMappingMode();
    bool learnNewNote(dj::midi_mapping_widget* editor, const dj::MappingData& data);
    bool giveNoteDeck1PlayPause(dj::midi_mapping_widget* editor, const dj::MappingData& data);
    bool showLearnedOptions(dj::midi_mapping_widget* editor);
    bool noteWrittenOnOk(dj::settings_mapping* page, dj::midi_mapping_widget* editor, const QString& path);
    bool notePlaysDeck1();
    bool sendNewNoteUntil(const std::function<bool()>& done);
    // "<name><suffix>.png" beside the final screenshot.
    QString besideScreenshot(const QString& suffix) const;

    // Step 10 (window_run_party.cpp); only with `party`.
    bool shareParty();
    bool fillParty();
    bool openMenuOf(QAction* entry);
    bool runPartyDialog(QAction* entry, const QString& shotPath, QString* link);
    bool workPartyDialog(dj::party_upload_widget* dialog, const QString& shotPath, QString* link, QString* why);
    QString partyShotPath(const QString& what) const;

    // Step 13 (window_run_connect.cpp); only with `connect`.
    bool connectAccount();
    bool signInThroughLoginWindow(QWidget* page);
    bool pressLoginButton(QWidget* loginWindow);
    bool accountShown(QWidget* page, const QString& how);
    bool setDeck1Playing(bool playing);
    QString connectShotPath() const;

    // Step 18 (window_run_recording.cpp); only with `connect` (an account
    // is signed in by then): deck 1 recorded for a few seconds, "Save And
    // Share", the upload dialog over the window, a title, Upload and its
    // link; the dialog is saved over the window beside the screenshot while
    // it is edited ("-upload-editing") and when it is done ("-upload-finished").
    bool shareRecording();
    bool recordDeck1();
    bool saveAndShare();
    QString answerSaveQuestion();
    bool uploadRecording(const QString& encoded);
    bool saveWindowWithDialog(QWidget* dialog, const QString& path, const QString& state);
    bool receivedUpload(const QString& base, const QString& title, qint64 encodedBytes);

    // Opens the settings window through the title row's settings button
    // and picks the tab holding `page`, named `tabName`.
    bool openSettingsTab(QWidget* page, const QString& tabName);
    // Cancel on the settings window holding `page`, and its close.
    bool closeSettingsWindow(QWidget* page);
    // Step 12 (window_run_midi_monitor.cpp): the fake controller's MIDI
    // monitor from its tab's "Debug" button ("-debug" only).
    bool watchMidiMonitor();
    // The settings window that holds `page`; null when none does.
    static dj::settings_window* settingsWindowOf(QWidget* page);

    // Step 14 (window_run_keyboard.cpp): a shortcut learned from deck 1's
    // play button on the keyboard page, given F7 and pressed.
    bool learnShortcut();
    bool openKeyboardTab(dj::settings_keyboard_control* page);
    bool learnFromPlay(dj::settings_keyboard_control* page);
    bool giveKeyF7(dj::settings_keyboard_control* page);
    bool pressF7();
    QString keyboardShotPath() const;

    // The whole window as a PNG.
    bool saveWindow(const QString& path);
    QString crossfaderShotPath() const;

    bool fail(const QString& why);
    void log(const QString& line);
    void beginStep(int number, const QString& name);

    // Widgets below a named container: exactly one of each.
    QWidget* find(const char* container, const char* name);
    template <class T>
    T* find(const char* container, const char* name);

    // Audio time: real waits, or grants of the manual clock.
    void pass(int ms);
    void waitMs(int ms);
    bool waitFor(const std::function<bool()>& condition, int timeoutMs);
    // Lets `ms` of audio play, then hears the last second of it.
    Hearing listen(int ms);
    void takeCapture();
    QString describe(const Hearing& h) const;

    // The engine's command entry.
    void installProbe();
    void removeProbe();
    void inEngine(const std::function<void()>& f);
    std::vector<Command> commandsSince(std::size_t mark);
    std::size_t commandMark();
    bool reached(std::size_t mark, int action, int channel, std::vector<Command>* seen = nullptr);

    // A slider drag with the button held, one pixel at a time, until
    // `done` holds or `limit` pixels were passed.
    bool drag(dj::view::slider_view* slider, QPoint step, int limit, const std::function<bool()>& done);

    RunOptions m_options;
    QPointer<QWidget> m_window;
    dj::audio::BassControl* m_engine = nullptr;
    QString m_step;
    QString m_failure;
    QStringList m_report;

    std::mutex m_commandsMutex;
    std::vector<Command> m_commands;
    int m_deck1Side = 0;  // deck 1's crossfader side, read on the engine thread

    int m_device = -1;  // the master route's output
    int m_channels = 2;
    int m_rate = 44100;
    std::vector<float> m_heard;  // the latest seconds of capture

    int m_playReports = 0;
    TickFigures m_idleTicks;
    TickFigures m_playingTicks;
    double m_centreLevel = 0.0;
    bool m_questionSeen = false;
    int m_learnedAction = 0;
    QString m_questionText;
};

}  // namespace orvane::e2e

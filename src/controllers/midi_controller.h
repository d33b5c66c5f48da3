#pragma once
// The controller engine: the one object that owns every controller connection
// of the application. It lives in the GUI thread and its slots run there.
//
// Init() initialises the MIDI layer, starts the device monitor and opens one
// input thread and one output device for every configured console (the hub's
// `controllers`) that a MIDI device record matches. The connect pass runs
// again when the midi settings change; a changed device set (seen by the
// monitor, by a connect pass or by enum_midi_device_names()) closes every
// console without its on-exit lines, rebuilds the device records (one per
// port name, each asked for its identity) and opens the consoles again.
//
// Roads: each input thread's send_midi_action is relayed by this engine's
// signal of the same name in the input thread itself (a direct connection);
// the start-up queues that signal into the audio engine's thread, so an
// action never waits for the GUI thread. send_midi_input and
// midi_input_running reach the GUI thread queued. The audio engine's three
// state signals come in through the relay slots and go out unchanged to every
// open output device. Four seconds after Init() the engine reports once, as
// midi_status on send_midi_action, when no controller could be opened.
#include "app/vocabulary/control_value.h"
#include "app/vocabulary/vocabulary.h"
#include "audio/engine/types/audio_enum.h"
#include "controllers/hid_device_provider.h"
#include "controllers/midi_device.h"
#include "controllers/types/console_id.h"
#include "platform/hid/hid.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QRecursiveMutex>
#include <QtCore/QTimer>
#include <QtCore/QVariant>

#include <atomic>
#include <chrono>

namespace dj::midi {

class MidiInputThread;
class MidiMonitorThread;
class MidiOutputDevice;

class MidiController : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultStatusDelay{4000};

    // One console's input thread (owned) with the identity it serves.
    struct in_thread_element {
        dj::console_id id;
        MidiInputThread* thread = nullptr;
    };

    // The engine, created on first use. Any thread: one made outside the
    // application's thread is handed over to it.
    static MidiController* instance();
    // Deletes the engine when there is one (its destructor sends the on-exit
    // lines of every open console). GUI thread, at shut-down.
    static void release();

    explicit MidiController(QObject* parent = nullptr);
    // Stops the monitor, closes every console with its on-exit lines and
    // terminates the MIDI layer.
    ~MidiController() override;
    MidiController(const MidiController&) = delete;
    MidiController& operator=(const MidiController&) = delete;

    // The delay of the status report and the monitor's period; before Init().
    void setTimings(std::chrono::milliseconds statusDelay, std::chrono::milliseconds monitorPeriod);

    // The start-up, once: the MIDI layer, the monitor, the device records of
    // the ports present, a connect pass, the midi settings hook and the
    // status timer.
    void Init();

    // Brings the open consoles in line with the configured ones: closes those
    // no longer configured (without on-exit lines), rescans when the device
    // set changed (the rescan connects everything itself), then opens each
    // configured console that is not open yet through every matching record.
    void ConnectMIDIDevices();
    // Closes every console (sending the on-exit lines when asked) and
    // terminates the MIDI layer. The device records stay.
    void DisconnectMIDIDevices(bool sendExitMessages);

    // When the device set changed: closes every console without on-exit
    // lines, re-initialises the MIDI layer, rebuilds the device records, asks
    // them for their identity and connects again; true. Else false.
    bool update_port_midi_if_needed();
    // The device-set test, under the engine's mutex. Any thread.
    bool Port_midi_needs_update();

    // Rescans when the device set changed, then a copy of the records.
    QList<MidiDevice> enum_midi_device_names();

    // The console's shared HID handle (null for a console that is not HID or
    // a device that does not open), and giving it back: true when the device
    // was closed by this call. Any thread.
    hid::hid_device* getHIDHandleForDevice(dj::console_id id);
    bool closeHIDDevice(dj::console_id id);

    // What is open now (GUI thread).
    const QList<in_thread_element>& inputThreads() const { return m_inputThreads; }
    const QList<MidiOutputDevice*>& outputDevices() const { return m_outputDevices; }

    // Shared by all consoles: built before main runs, destroyed at exit.
    static HIDDeviceProvider _hidDeviceProvider;

signals:
    void send_midi_action(dj::UIActionEnum action, int channel, dj::control_value value);
    // After every monitor report, whether or not the set changed.
    void midi_device_changed();
    void send_audio_property_changed(dj::AUDIOEnum property, int channel, QVariant value);
    void send_audio_visuals_changed(dj::AUDIOEnum property, int channel, QVariant value);
    void send_audio_position_changed(dj::AUDIOEnum property, int channel, QVariant value);
    void send_midi_input(dj::console_id devId, int message, int timeStamp);

public slots:
    // Category midi runs a connect pass; others are ignored.
    void midi_settings_changed(dj::SettingsCategory_enum category);
    // The monitor's report: a rescan when needed, then midi_device_changed().
    void receiveMIDIDevChanged();
    void received_audio_property_changed(dj::AUDIOEnum property, int channel, QVariant value);
    void receive_audio_visuals_changed(dj::AUDIOEnum property, int channel, QVariant value);
    void received_audio_position_changed(dj::AUDIOEnum property, int channel, QVariant value);
    // With exactly one output device, makes it re-send all its controls; only
    // the first time in the engine's life.
    void update_all_controls();
    // Writes a wire-order message on the output device of `devId`.
    void receive_RAW_midi_message(dj::console_id devId, int message);
    // The status report: midi_status when no input thread runs; takeover on
    // for every running input thread.
    void CheckMidiStatus();

private:
    // The connect pass; `rescan`: whether a changed device set is rescanned
    // first (never in the pass that a rescan runs itself).
    void connectConsoles(bool rescan);
    void closeUnconfigured(QList<dj::console_id>& toOpen);
    void openInput(const MidiDevice& record);
    void openOutput(const MidiDevice& record);
    // Terminates and initialises the MIDI layer under the mutex, when the
    // device set changed; false when it did not.
    bool restartIfChanged();
    // Rebuilds the device records from the ports the MIDI layer lists and
    // asks them for their identity.
    void scanDevices();

    QRecursiveMutex m_mutex;  // every device-set test and layer restart
    QTimer m_statusTimer;
    bool m_timerStarted = false;
    bool m_controlsRefreshed = false;
    QList<in_thread_element> m_inputThreads;
    QList<MidiOutputDevice*> m_outputDevices;
    QList<MidiDevice> m_devices;
    MidiMonitorThread* m_monitor = nullptr;
    std::chrono::milliseconds m_monitorPeriod;

    static std::atomic<MidiController*> _instance;
};

}  // namespace dj::midi

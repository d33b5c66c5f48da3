#pragma once
// The sending side of one open controller console: opens the console's MIDI
// output (or takes its shared HID handle from the controller engine), sends
// the mapping's on-start lines, keeps the console's bindings that have output
// messages and writes their outputs (LEDs on and off, levels 0..127), sends
// the master-state messages of a master console, and at the end switches the
// LEDs off and sends the on-exit lines. Every entry point runs in the GUI
// thread.
//
// A MIDI console with the master flag writes through a sender thread (see
// midi_output_sender.h): after the on-start lines, each of its writes is
// queued in the order made here, so the 40 ms pauses after the master-state
// frames never hold the GUI thread. Other consoles write from the GUI thread.
#include "app/vocabulary/vocabulary.h"
#include "audio/engine/types/audio_enum.h"
#include "controllers/midi_endpoint.h"
#include "controllers/types/console_action.h"
#include "controllers/types/console_id.h"
#include "platform/midi/midi_types.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <memory>

namespace hid {
struct hid_device;
}

namespace dj::midi {

class MidiOutputSender;

// The largest output report written, in bytes (the largest report Linux's
// HID layer takes); a mapping's longer or negative report length is refused.
inline constexpr int largestHidReport = 16384;

// Sets one field of an output report: a one-bit field at `bitOffset` (counted
// from the start of the report, bit 0 the least significant bit of a byte)
// is set for a `value` other than 0 and cleared for 0. False, with the report
// unchanged, for a field outside the report, a negative offset, or another
// bit length ("Not implemented").
bool setHIDValue(unsigned char* report, int reportSize, int bitOffset, int bitLength, int value);

// A UI-scale position (0..32766) as a MIDI value 0..127, rounded.
int MIDIValueFromUIValue(double ui);

class MidiOutputDevice : public QObject {
    Q_OBJECT
public:
    // Opens the console's output (see the class comment); the caller keeps the
    // device only when isOpen(). `endpoint` is the sequencer address of the
    // console's output port, from which its sound card is asked for.
    MidiOutputDevice(dj::console_id id, MidiEndpoint endpoint, QStringList onStart, QStringList onExit, bool master,
                     QObject* parent = nullptr);
    // Writes what is still queued; closes a stream still open (no on-exit
    // lines) and gives a HID handle back.
    ~MidiOutputDevice() override;
    MidiOutputDevice(const MidiOutputDevice&) = delete;
    MidiOutputDevice& operator=(const MidiOutputDevice&) = delete;

    bool isOpen() const { return m_open; }
    dj::console_id getDevID() const { return m_id; }
    // The console's MIDI channel (0..15 for a usable one), -1 while unknown.
    int midiChannel() const { return m_midiChannel; }
    bool isMaster() const { return m_master; }

    // Writes `value` (0..127) to every output message of the binding's control
    // of the given type, unless it equals the binding's last output value.
    void setMidiOutWithValue(int value, dj::ConsoleAction& binding, dj::ConsoleMessageType_enum type);
    // The all-controls refresh: controller 127, value 127 on the console's
    // channel. MIDI consoles only.
    void update_all_controls();
    // Writes a wire-order short message when `id` names this console.
    void send_RAW_midi_message(dj::console_id id, int message);
    // Switches the LEDs off, sends the on-exit lines and closes the port.
    void DisconnectConsole();

    // Writes the binding's level outputs (0..127 on its interval messages) for
    // one engine property; always 0. See midi_output_state.cpp.
    int handleSlidingControlOutput(dj::AUDIOEnum property, int channel, dj::ConsoleAction& binding, QVariant value);

    bool isCheckable() const { return true; }
    void setChecked(bool on, dj::ConsoleAction& binding);

    // The bindings with output messages, and those of the level meters and the
    // platter ring (also without output messages).
    QList<dj::ConsoleAction>& bindings() { return m_bindings; }
    QList<dj::ConsoleAction>& levelBindings() { return m_levelBindings; }
    QList<dj::ConsoleAction>& jogBindings() { return m_jogBindings; }

public slots:
    void midi_settings_changed(dj::SettingsCategory_enum category);
    void received_audio_property_changed(dj::AUDIOEnum property, int channel, QVariant value);
    void midi_channel_received(int instance_id, int channel);
    void receive_audio_visuals_changed(dj::AUDIOEnum property, int chanel, QVariant value);
    void received_audio_position_changed(dj::AUDIOEnum property, int chanel, QVariant value);

private:
    void openMidi();
    void takeMidiChannel();
    int askDeviceInstance() const;
    void sendLines(const QStringList& lines);
    void rebuildReports();
    // The message channel of an output pattern: 0..15, or -1 for none.
    int channelOf(const dj::MidiMessageParser& pattern) const;
    int writeMidiOutput(const dj::OutputConsoleMessage& output, int value);
    void writeHidOutput(const dj::OutputConsoleMessage& output, int value);
    void writeShort(::midi::PmMessage message);
    void sendMaster(const QByteArray& payload, bool position);
    void sendMediaMessage(int channel, const QVariant& value);
    void sendPositionMessage(const QVariant& value);
    void closeStream();
    // The LEDs, meters and platter ring that follow the engine's state
    // (midi_output_state.cpp).
    void writeStateOutputs(dj::AUDIOEnum property, int channel, const QVariant& value);
    void writeMeters(const QVariant& value);
    void writePlatterRing(const QVariant& value);

    // The last four level samples of a deck's meter, each a quarter of the
    // level, and the next one to replace.
    struct LevelHistory {
        float quarters[4] = {};
        int next = 0;
        float smoothed = 0.0f;
    };

    bool m_open = false;
    QMutex m_lock;  // taken and released before each write
    dj::console_id m_id;
    ::midi::PortMidiStream* m_stream = nullptr;
    hid::hid_device* m_hidHandle = nullptr;
    QHash<int, QByteArray> m_reports;  // per report id; byte 0 holds the id
    QList<dj::ConsoleAction> m_bindings;
    QList<dj::ConsoleAction> m_levelBindings;
    QList<dj::ConsoleAction> m_jogBindings;
    QStringList m_onStart;
    QStringList m_onExit;
    bool m_master = false;
    int m_deviceInstance = -1;
    int m_midiChannel = -1;
    MidiEndpoint m_endpoint;
    std::unique_ptr<MidiOutputSender> m_sender;  // a master MIDI console's writes
    LevelHistory m_levelHistory[2];              // deck 1, deck 2
};

}  // namespace dj::midi

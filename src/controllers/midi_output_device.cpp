/*
 * Drives the output side of one controller: MIDI short and SysEx messages through a MIDI layer
 * stream (through a MidiOutputSender for master consoles), or HID output reports kept per report
 * id. The constructor opens the device, takes the MIDI channel from the hardware-control manager
 * or the identity reply, sends the on-start lines and then loads the bindings. Settings changes
 * rebuild the binding lists and, for HID, the report buffers. setMidiOutWithValue writes a
 * binding's outputs of one message type and remembers the last value to skip repeats.
 * DisconnectConsole turns every output off, sends the on-exit lines and closes the stream.
 */
#include "controllers/midi_output_device.h"

#include "app/base/app_settings.h"
#include "app/base/common_helpers.h"
#include "audio/engine/hwcontrol/zkv_manager.h"
#include "audio/engine/types/audio_media_info.h"
#include "audio/engine/types/audio_song_pos.h"
#include "controllers/master_console.h"
#include "controllers/master_state_messages.h"
#include "controllers/midi_controller.h"
#include "controllers/midi_output_sender.h"
#include "controllers/midi_utils.h"
#include "platform/hid/hid.h"
#include "platform/midi/midi.h"

#include <QtCore/QDebug>
#include <QtCore/QMap>

#include <algorithm>
#include <cmath>

namespace dj::midi {

namespace {

constexpr std::int32_t outputBufferSize = 100;
// Identity replies shorter than this many characters (11 bytes) get no
// on-start or on-exit lines.
constexpr qsizetype shortestLinesIdentity = 22;
// Lines shorter than this are short messages, longer ones SysEx messages.
constexpr qsizetype shortestSysexLine = 7;
// The answer of the hardware-control manager for an unknown instance.
constexpr int unknownInstance = 65535;
// The kind of the replaceable master-state payloads: the position message.
constexpr int positionPayload = 1;

// The last positions sent to a master console, shared by every device for the
// whole run (GUI thread only).
qint64 lastSentPositions[2] = {-1, -1};

// The sound card of the port at `endpoint`, -1 when it has none or is gone.
int cardOf(const MidiEndpoint& endpoint)
{
    // Looks the endpoint up in the current sequencer port list on every call, so a port that has
    // disappeared gives -1.
    for (const ::midi::SequencerPort& port : ::midi::sequencerPorts()) {
        if (port.client == endpoint.client && port.port == endpoint.port)
            return port.card;
    }
    return -1;
}

// The channel written as the identity reply's device-id byte (characters 5
// and 6 as hexadecimal digits), -1 when they do not read.
int identityChannel(const QString& sysex)
{
    if (sysex.size() < 6)
        return -1;
    // Example: characters 5 and 6 of "1F" give 1*16+15 = 31. A character that is not a hex digit
    // gives -1.
    const int high = hexDigitValue(sysex.at(4).unicode());
    const int low = hexDigitValue(sysex.at(5).unicode());
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

bool reportLengthUsable(int length) { return length >= 0 && length <= largestHidReport; }

// Data 2 of an output: the value scaled to the message's range, within 0..127.
int scaledValue(const dj::OutputConsoleMessage& output, int value)
{
    // Computed in 64 bits so that max - min cannot overflow int. A max below min gives a negative
    // range and so an inverted scale.
    const float range = float(qint64(output.max) - qint64(output.min));
    // Example: min 10, max 20 and value 64 give trunc(10 + 10*64/127) = 15, while value 127 gives
    // 20.
    const double scaled = std::trunc(double(output.min) + double(range) * double(float(value)) / 127.0);
    // Results outside 0..127, whether from wide ranges or negative values, are clamped.
    return int(std::clamp(scaled, 0.0, 127.0));
}

}  // namespace

bool setHIDValue(unsigned char* report, int reportSize, int bitOffset, int bitLength, int value)
{
    if (!report || bitOffset < 0)
        return false;
    // A field that starts past the report's end is refused.
    const int byte = bitOffset / 8;
    if (byte >= reportSize)
        return false;
    // Only single-bit fields are written. A wider field returns false and leaves the report
    // unchanged.
    if (bitLength != 1) {
        qDebug() << "setHIDValue" << "Not implemented";
        return false;
    }
    // Example: bit offset 13 lands in byte 1 with mask 0x20.
    const unsigned char bit = static_cast<unsigned char>(1u << (bitOffset & 7));
    if (value != 0)
        report[byte] |= bit;
    else
        report[byte] &= static_cast<unsigned char>(~bit);
    return true;
}

int MIDIValueFromUIValue(double ui)
{
    // Scales 0..32766 to 0..127 with rounding: 16383 gives 63.5 + 0.5 = 64.
    const float f = float(ui / 32766.0 * 127.0 + 0.5);
    // The negated test makes NaN yield 0 as well.
    if (!(f >= 0.0f))
        return 0;
    // 32766 gives 127.5, which is capped to 127.
    if (f > 127.0f)
        return 127;
    return int(f);
}

MidiOutputDevice::MidiOutputDevice(dj::console_id id, MidiEndpoint endpoint, QStringList onStart, QStringList onExit,
                                   bool master, QObject* parent)
    : QObject(parent), m_id(std::move(id)), m_onStart(std::move(onStart)), m_onExit(std::move(onExit)),
      m_master(master), m_endpoint(endpoint)
{
    // A HID console shares the engine's handle; it gets no MIDI channel and no on-start lines.
    if (m_id.hid) {
        m_hidHandle = MidiController::instance()->getHIDHandleForDevice(m_id);
        m_open = m_hidHandle != nullptr;
    } else {
        openMidi();
        takeMidiChannel();
        connect(dj::audio::ZKVManager::instance(), &dj::audio::ZKVManager::midi_channel_changed, this,
                &MidiOutputDevice::midi_channel_received);
        // On-start lines need an open stream and an identity reply of at least 22 characters.
        if (m_open && m_id.sysex.size() >= shortestLinesIdentity)
            sendLines(m_onStart);
        // Master consoles send every write through the sender, which is given the stream opened
        // above.
        if (m_open && m_master)
            m_sender = std::make_unique<MidiOutputSender>(m_stream);
    }
    // Loads the bindings now; later changes arrive through the connection below.
    midi_settings_changed(SETTINGS_midi);
    connect(&dj::global_settings, &app_settings::settings_changed, this, &MidiOutputDevice::midi_settings_changed);
}

MidiOutputDevice::~MidiOutputDevice()
{
    // The sender goes first because it holds m_stream, which closeStream closes next.
    m_sender.reset();
    closeStream();
    if (m_hidHandle)
        MidiController::instance()->closeHIDDevice(m_id);
}

void MidiOutputDevice::openMidi()
{
    const QString name = m_id.names.isEmpty() ? m_id.toString() : m_id.names.constFirst();
    const QByteArray wanted = name.toUtf8();
    const int devices = ::midi::Pm_CountDevices();
    ::midi::PmDeviceID found = ::midi::pmNoDevice;
    // Takes the first output port whose name equals the UTF-8 name byte for byte.
    for (int device = 0; device < devices && found == ::midi::pmNoDevice; ++device) {
        const ::midi::PmDeviceInfo* info = ::midi::Pm_GetDeviceInfo(device);
        if (info && info->output && wanted == info->name)
            found = device;
    }
    qDebug() << devices << "device count";
    if (found == ::midi::pmNoDevice)
        return;
    const ::midi::PmError error =
        ::midi::Pm_OpenOutput(&m_stream, found, nullptr, outputBufferSize, nullptr, nullptr, 0);
    if (error != ::midi::pmNoError) {
        m_stream = nullptr;
        qDebug() << "MIDI Output device failed to open!" << error << " " << name;
        return;
    }
    qDebug() << "MIDI Output device opend!" << name;
    m_open = true;
}

int MidiOutputDevice::askDeviceInstance() const
{
    int card = cardOf(m_endpoint);
    return dj::audio::ZKVManager::instance()->GetDeviceInstanceFromCoreMIDIId(&card);
}

void MidiOutputDevice::takeMidiChannel()
{
    const int instance = askDeviceInstance();
    // When the hardware-control manager knows no instance, the channel is read from the identity
    // reply instead, and is -1 when that does not read.
    if (instance == -1) {
        m_midiChannel = identityChannel(m_id.sysex);
        return;
    }
    m_deviceInstance = instance;
    // Otherwise the manager's output channel for that instance is used, and later changes arrive
    // through midi_channel_received.
    m_midiChannel = dj::audio::ZKVManager::instance()->GetMidiOutChannel(instance);
}

void MidiOutputDevice::sendLines(const QStringList& lines)
{
    for (const QString& line : lines) {
        // Example: a 6-character line goes out as one short message, a 7-character line as SysEx.
        if (line.size() < shortestSysexLine)
            MidiUtils::sendMIDI(m_stream, line);
        else
            MidiUtils::sendSysex(m_stream, line);
    }
}

void MidiOutputDevice::midi_settings_changed(dj::SettingsCategory_enum category)
{
    if (category != SETTINGS_midi)
        return;
    const auto actions = dj::global_settings.controller_actions.get();
    QList<ConsoleAction> bindings = actions.value(m_id);
    // A master console also drives the master console's outputs, appended after its own.
    if (m_master)
        bindings += actions.value(masterConsole());
    m_levelBindings.clear();
    m_jogBindings.clear();
    m_bindings.clear();
    for (const ConsoleAction& binding : std::as_const(bindings)) {
        // Level and jog bindings are kept in their own lists as well, so one binding can appear
        // both there and in m_bindings.
        if (binding.action == ACTION_level)
            m_levelBindings.append(binding);
        else if (binding.action == ACTION_led_jog)
            m_jogBindings.append(binding);
        // Only bindings with at least one output reach setMidiOutWithValue through
        // DisconnectConsole.
        if (!binding.control.outputs.isEmpty())
            m_bindings.append(binding);
    }
    if (m_id.hid)
        rebuildReports();
}

void MidiOutputDevice::rebuildReports()
{
    QMap<int, int> lengths;  // by report id
    for (const ConsoleAction& binding : std::as_const(m_bindings)) {
        for (const OutputConsoleMessage& output : binding.control.outputs) {
            const int id = output.hidMessage.getReportID();
            const int length = output.hidMessage.getReportLength();
            // An unusable length is skipped rather than used to size a report.
            if (!reportLengthUsable(length)) {
                qWarning() << "HID output of control" << binding.control.name << "refused: its report length"
                           << length << "lies outside 0 to" << largestHidReport;
                continue;
            }
            const auto known = lengths.constFind(id);
            if (known == lengths.constEnd()) {
                lengths.insert(id, length);
            } else if (*known != length) {
                qDebug() << "midi_settings_changed" << "WARNING HID output reports have inconsistent sizes!";
                // Outputs of one report id with different lengths share the longest, so lengths 8
                // and 16 give a 16-byte report.
                lengths[id] = std::max(*known, length);
            }
        }
    }
    m_reports.clear();
    for (auto it = lengths.constBegin(); it != lengths.constEnd(); ++it) {
        // The report has at least one byte so the id fits. Byte 0 holds the id's low 8 bits, and
        // every other byte starts at 0.
        QByteArray report(std::max(it.value(), 1), '\0');
        report[0] = char(it.key() & 0xFF);
        m_reports.insert(it.key(), report);
    }
}

void MidiOutputDevice::setMidiOutWithValue(int value, dj::ConsoleAction& binding, dj::ConsoleMessageType_enum type)
{
    // Locking and then unlocking at once waits for any current holder of m_lock before writing.
    m_lock.lock();
    m_lock.unlock();
    // A value equal to the last one written is not sent again; a last value of -1 forces a send.
    if (value == binding.last_output_value)
        return;
    const ConsoleControl control = binding.control;
    if (control.outputs.isEmpty()) {
        qDebug() << "No output message defined";
        return;
    }
    if (!binding.output_enabled)
        return;
    // Ends as the channel of the last matching MIDI output. It is -1 when none matched or its
    // channel is out of range.
    int lastChannel = -1;
    for (const OutputConsoleMessage& output : control.outputs) {
        if (output.type != type)
            continue;
        if (m_id.hid)
            writeHidOutput(output, value);
        else
            lastChannel = writeMidiOutput(output, value);
    }
    const bool writtenEveryTime = m_master && !m_id.hid && isMasterChannel(lastChannel);
    // On a master MIDI console, the last value is reset after a master-channel output, so the next
    // call writes again even with an unchanged value. The caller's binding object keeps this
    // value.
    binding.last_output_value = writtenEveryTime ? -1 : value;
}

int MidiOutputDevice::channelOf(const dj::MidiMessageParser& pattern) const
{
    const int offset = pattern.getChannelOffset();
    // Example: device channel 2 with channel offset 1 gives channel 3. Without a known device
    // channel or an offset, the pattern's fixed channel is used.
    const qint64 channel =
        m_midiChannel >= 0 && offset >= 0 ? qint64(m_midiChannel) + qint64(offset) : pattern.getFixedChannel();
    // Anything outside 0..15 gives -1, and the caller then keeps the pattern's own low nibble.
    return channel >= 0 && channel <= 15 ? int(channel) : -1;
}

int MidiOutputDevice::writeMidiOutput(const dj::OutputConsoleMessage& output, int value)
{
    std::uint32_t message = output.midiMessage.getValue();
    const int channel = channelOf(output.midiMessage);
    if (channel >= 0)
        message = (message & ~0x0Fu) | std::uint32_t(channel);
    // Data 2 sits in bits 16-23 of the packed message.
    message = (message & ~0xFF0000u) | (std::uint32_t(scaledValue(output, value)) << 16);
    writeShort(::midi::PmMessage(message));
    return channel;
}

void MidiOutputDevice::writeHidOutput(const dj::OutputConsoleMessage& output, int value)
{
    const HidMessage& field = output.hidMessage;
    if (!m_hidHandle || !reportLengthUsable(field.getReportLength()))
        return;
    // Writes into the kept report of that id, so bits set earlier by other outputs of the same
    // report are sent along.
    QByteArray& report = m_reports[field.getReportID()];
    auto* bytes = reinterpret_cast<unsigned char*>(report.data());
    setHIDValue(bytes, int(report.size()), field.getBitOffeset(), field.getBitLength(), value);
    if (hid::hid_write(m_hidHandle, bytes, std::size_t(report.size())) < 0)
        qDebug() << "setMidiOutWithValue" << "error sending HID report";
}

void MidiOutputDevice::writeShort(::midi::PmMessage message)
{
    if (m_sender)
        m_sender->writeShort(message);
    else if (m_stream)
        ::midi::Pm_WriteShort(m_stream, 0, message);
}

void MidiOutputDevice::update_all_controls()
{
    if (m_id.hid)
        return;
    MidiMessageParser refresh;
    refresh = QStringLiteral("B{channel1}7F{value}");
    // A negative offset counts as 0. With device channel -1 and offset 0 the sum is -1, so the
    // pattern's own nibble stays.
    const qint64 channel = qint64(std::max(refresh.getChannelOffset(), 0)) + qint64(m_midiChannel);
    std::uint32_t message = refresh.getValue();
    if (channel >= 0 && channel <= 15)
        message = (message & ~0x0Fu) | std::uint32_t(channel);
    // Data 2 is fixed to 0x7F.
    message = (message & ~0xFF0000u) | (0x7Fu << 16);
    writeShort(::midi::PmMessage(message));
}

void MidiOutputDevice::send_RAW_midi_message(dj::console_id id, int message)
{
    // Raw messages go only to the device whose id matches, and only while its MIDI stream is open.
    if (id == m_id && m_stream)
        writeShort(message);
}

void MidiOutputDevice::midi_channel_received(int instance_id, int channel)
{
    if (m_deviceInstance == -1) {
        const int instance = askDeviceInstance();
        // The instance is looked up on the first notice that needs it. The manager's 65535 for an
        // unknown instance is stored as -1.
        m_deviceInstance = instance == unknownInstance ? -1 : instance;
    }
    if (instance_id == m_deviceInstance)
        m_midiChannel = channel;
}

void MidiOutputDevice::DisconnectConsole()
{
    // Dropping the sender first makes the off values and exit lines go straight to the stream.
    m_sender.reset();
    for (const ConsoleAction& binding : std::as_const(m_bindings)) {
        // A copy is written, so the kept bindings keep their last values. A binding whose last
        // value was already 0 sends nothing.
        ConsoleAction copy = binding;
        setMidiOutWithValue(0, copy, CONSOLE_MESSAGE_toggle);
    }
    // HID consoles keep their handle here; the destructor closes it.
    if (m_id.hid)
        return;
    if (m_open && m_id.sysex.size() >= shortestLinesIdentity)
        sendLines(m_onExit);
    closeStream();
}

void MidiOutputDevice::closeStream()
{
    if (!m_stream)
        return;
    ::midi::Pm_Close(m_stream);
    // Cleared so that a second close, such as the destructor's after DisconnectConsole, does
    // nothing.
    m_stream = nullptr;
}

void MidiOutputDevice::setChecked(bool on, dj::ConsoleAction& binding)
{
    // On writes 127 and off writes 0, both as toggle messages.
    setMidiOutWithValue(on ? 127 : 0, binding, CONSOLE_MESSAGE_toggle);
}

void MidiOutputDevice::sendMediaMessage(int channel, const QVariant& value)
{
    if (!m_stream)
        return;
    const AudioMediaInfo info =
        value.metaType() == QMetaType::fromType<AudioMediaInfo>() ? value.value<AudioMediaInfo>() : AudioMediaInfo{};
    sendMaster(masterMediaMessage(channel, info), false);
}

void MidiOutputDevice::sendPositionMessage(const QVariant& value)
{
    if (!m_stream)
        return;
    const AudioSongPos positions =
        value.metaType() == QMetaType::fromType<AudioSongPos>() ? value.value<AudioSongPos>() : AudioSongPos{};
    // Positions are compared in whole seconds, so updates within the same second send nothing.
    const qint64 deck1 = wholeSeconds(positions.decks[0]);
    const qint64 deck2 = wholeSeconds(positions.decks[1]);
    // The last positions are shared by every device, so a pair already sent by any device is not
    // sent again by another.
    if (deck1 == lastSentPositions[0] && deck2 == lastSentPositions[1])
        return;
    lastSentPositions[0] = deck1;
    lastSentPositions[1] = deck2;
    sendMaster(masterPositionMessage(deck1, deck2), true);
}

void MidiOutputDevice::sendMaster(const QByteArray& payload, bool position)
{
    m_lock.lock();
    m_lock.unlock();
    if (m_sender) {
        std::optional<MidiOutputSender::Replaces> replaces;
        // Position payloads carry their kind, so the sender can treat them as replaceable.
        if (position)
            replaces = MidiOutputSender::Replaces{positionPayload, 0};
        m_sender->writeMaster(payload, replaces);
    } else if (m_stream) {
        // Without a sender, the payload is written as SysEx straight to the stream.
        MidiUtils::sendMasterSysex(m_stream, payload);
    }
}

}  // namespace dj::midi

#include "moc_midi_output_device.cpp"

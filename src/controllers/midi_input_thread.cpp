/*
 * Runs one controller's input loop: run() waits the start time, opens the MIDI input stream or the
 * shared HID handle, repeats readTurn() until stop() sets the flag, then closes the device. Each
 * turn re-emits repeater and hold actions and reads either a batch of MIDI events or one HID
 * report. Every message passes through each binding under m_bindingLock, because the settings slot
 * swaps m_bindings from the GUI thread. The per-turn state lives in Loop, which openDevice creates
 * and closeDevice drops, so readTurn is only valid between them. A binding may ask for a batch's
 * last MIDI event to be carried into the next read and paired with what arrives there.
 */
#include "controllers/midi_input_thread.h"

#include "app/base/app_settings.h"
#include "app/core/repeater_buttons.h"
#include "controllers/input_value_processing.h"
#include "controllers/master_console.h"
#include "controllers/midi_controller.h"
#include "platform/hid/hid.h"
#include "platform/midi/midi.h"

#include <QtCore/QByteArray>
#include <QtCore/QDebug>
#include <QtCore/QMutexLocker>

#include <algorithm>
#include <array>

namespace dj::midi {

namespace {

constexpr int eventBufferSize = 200;  // events read per turn, a carried one included
constexpr int inputBufferSize = 100;  // events the MIDI layer holds for the stream
constexpr int reportBufferSize = 2048;
constexpr int monitoredMessages = 10;  // the last messages of a batch the monitor sees
// Active sensing, clock and SysEx messages are not read.
constexpr std::int32_t inputFilter = ::midi::PM_FILT_ACTIVE | ::midi::PM_FILT_CLOCK | ::midi::PM_FILT_SYSEX;

// The console's MIDI channel: the device-id byte of its identity reply
// (characters 5 and 6 as hexadecimal digits), else 0.
int deviceChannelOf(const QString& sysex)
{
    // With fewer than six characters there is no device-id byte to read, so the channel is 0.
    if (sysex.size() < 6)
        return 0;
    bool ok = false;
    // Example: if characters 5 and 6 are "0A", the channel is 10. Both characters must also pass
    // the digit check below, so ok alone is not taken as proof.
    const int channel = sysex.mid(4, 2).toInt(&ok, 16);
    const bool digits = std::all_of(sysex.begin() + 4, sysex.begin() + 6, [](QChar c) {
        return c.isDigit() || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'));
    });
    return ok && digits ? channel : 0;
}

bool isParameterAction(UIActionEnum action)
{
    // This relies on the enum order: every action from ACTION_set_effect_param1 through
    // ACTION_set_limits_param2 counts, plus sample volume.
    return action == ACTION_sample_volume || (action >= ACTION_set_effect_param1 && action <= ACTION_set_limits_param2);
}

// The bindings the loop walks: those whose control has an input; the
// parameter actions keep their configured number in the variant (the
// controller position replaces the number).
QList<ConsoleAction> loopBindings(const QList<ConsoleAction>& configured)
{
    QList<ConsoleAction> bindings;
    bindings.reserve(configured.size());
    for (const ConsoleAction& binding : configured) {
        // Output-only controls have nothing to match on input, so they are left out of the loop.
        if (binding.control.inputs.isEmpty())
            continue;
        ConsoleAction prepared = binding;
        if (isParameterAction(prepared.action))
            prepared.value.extra = double(prepared.value.value);
        // Such a binding is still kept; the warning only reports that its values are ignored.
        if (bindingValueDividesByZero(prepared))
            qWarning() << "Controller input" << prepared.control_name()
                       << "has an empty value range or no steps per turn: its values are ignored";
        bindings.append(prepared);
    }
    return bindings;
}

// A note-off is read as a note-on with velocity 0.
::midi::PmMessage withoutNoteOff(::midi::PmMessage message)
{
    // Status 0x8n is a note-off; every other status passes unchanged.
    if ((message & 0xF0) != 0x80)
        return message;
    // Clears data 2 (velocity, bits 16-23) and sets bit 4, turning status 0x8n into 0x9n. For
    // example, 0x00403C81 becomes 0x00003C91: a note-on with the same channel and key and velocity
    // 0.
    return ::midi::PmMessage((std::uint32_t(message) & 0xFF00FFEFu) | 0x10u);
}

}  // namespace

// What the loop keeps from one turn to the next.
struct MidiInputThread::Loop {
    ::midi::PortMidiStream* stream = nullptr;
    hid::hid_device* hidHandle = nullptr;
    QByteArray report = QByteArray(reportBufferSize, '\0');
    std::array<::midi::PmEvent, eventBufferSize> events{};
    int carry = 0;  // 1: events[0] waits for the low 7 bits in the next read
    int deviceChannel = 0;
    bool master = false;
    // Holds the master console's bindings, used only when this console is a master. They are
    // loaded once at open, and midi_settings_changed never refreshes them.
    QList<ConsoleAction> masterBindings;
    RepeaterButtons repeater;
    InputHolds holds;
};

MidiInputThread::MidiInputThread(const dj::console_id& id, void* /*endpoint*/) : m_id(id)
{
    // Called directly so the bindings exist before the thread starts; later changes arrive through
    // the connection below.
    midi_settings_changed(SETTINGS_midi);
    connect(&dj::global_settings, &app_settings::settings_changed, this, &MidiInputThread::midi_settings_changed);
}

MidiInputThread::~MidiInputThread() { stop(); }

void MidiInputThread::midi_settings_changed(dj::SettingsCategory_enum category)
{
    if (category != SETTINGS_midi)
        return;
    const auto actions = dj::global_settings.controller_actions.get();
    // A console without configured actions keeps the bindings it already has.
    if (!actions.contains(m_id))
        return;
    // The list is built outside the lock and only swapped inside it. The old list is destroyed
    // after the lock is released, because the locker is declared after it.
    QList<ConsoleAction> bindings = loopBindings(actions.value(m_id));
    QMutexLocker lock(&m_bindingLock);
    m_bindings.swap(bindings);
}

void MidiInputThread::SetUseShadow(bool on)
{
    QMutexLocker lock(&m_flagLock);
    m_takeoverEnabled = on;
}

void MidiInputThread::stop()
{
    {
        // The flag is set under the pause mutex. Without that, a pause that is just testing its
        // predicate could miss the notify and sleep its full time.
        std::lock_guard lock(m_wakeMutex);
        m_stop.store(true, std::memory_order_release);
    }
    m_wake.notify_all();
    // Returns at once if the thread never started or has already finished.
    wait();
    qDebug() << "Midi Input Thread" << this << "stopped!";
}

void MidiInputThread::setTimings(std::chrono::milliseconds startWait, std::chrono::milliseconds turnPause)
{
    m_startWait = startWait;
    m_turnPause = turnPause;
}

bool MidiInputThread::pause(std::chrono::milliseconds time)
{
    std::unique_lock lock(m_wakeMutex);
    // wait_for returns the predicate's value, which is true when stop() woke it, so the result is
    // inverted. A plain timeout gives true.
    return !m_wake.wait_for(lock, time, [this] { return stopRequested(); });
}

void MidiInputThread::run()
{
    // A stop during the start wait ends the thread before any device is opened.
    if (!pause(m_startWait))
        return;
    if (!openDevice())
        return;
    while (!stopRequested()) {
        readTurn();
        // HID turns need no extra pause because the report read itself waits up to the turn pause.
        if (!m_id.hid)
            pause(m_turnPause);
    }
    closeDevice();
}

bool MidiInputThread::openDevice()
{
    m_loop = std::make_unique<Loop>();
    // On failure Loop is discarded and the stop flag is set, so stopRequested() reports the loop
    // as ended.
    if (!(m_id.hid ? openHid(*m_loop) : openMidi(*m_loop))) {
        m_loop.reset();
        m_stop.store(true, std::memory_order_release);
        return false;
    }
    // A console missing from the switch map reads as false, so it is a master only when switched
    // on.
    m_loop->master = dj::global_settings.controller_switches.get().value(m_id);
    if (m_loop->master)
        m_loop->masterBindings = loopBindings(dj::global_settings.controller_actions.get().value(masterConsole()));
    return true;
}

bool MidiInputThread::openHid(Loop& loop)
{
    loop.hidHandle = MidiController::instance()->getHIDHandleForDevice(m_id);
    if (!loop.hidHandle) {
        qDebug() << "HID Input device failed to open!";
        return false;
    }
    loop.deviceChannel = 0;
    return true;
}

bool MidiInputThread::openMidi(Loop& loop)
{
    ::midi::Pt_Start(1, nullptr, nullptr);
    // The first port name is the one the scan recorded. Without names, the id's text form is
    // matched instead.
    const QString name = m_id.names.isEmpty() ? m_id.toString() : m_id.names.constFirst();
    const int devices = ::midi::Pm_CountDevices();
    for (::midi::PmDeviceID device = 0; device < devices; ++device) {
        const ::midi::PmDeviceInfo* info = ::midi::Pm_GetDeviceInfo(device);
        if (!info || !info->input || QString::fromUtf8(info->name) != name)
            continue;
        // No time procedure: the stream keeps the time of the clock started
        // above. (One that called the MIDI layer would wait for the layer's
        // lock, which the layer holds while the stream asks for the time.)
        const ::midi::PmError opened =
            ::midi::Pm_OpenInput(&loop.stream, device, nullptr, inputBufferSize, nullptr, nullptr);
        if (opened != ::midi::pmNoError) {
            char text[256] = {};
            // Only a host error has extra text; for other errors the buffer stays empty.
            if (opened == ::midi::pmHostError)
                ::midi::Pm_GetHostErrorText(text, sizeof text);
            qDebug() << "MIDI Input device failed to open!" << opened << text;
            loop.stream = nullptr;
            return false;
        }
        qDebug() << "Midi Input opened. Reading Midi messages...";
        ::midi::Pm_SetFilter(loop.stream, inputFilter);
        emit midi_input_running();
        // MIDI consoles take their channel from the identity reply, while HID consoles use 0.
        loop.deviceChannel = deviceChannelOf(m_id.sysex);
        return true;
    }
    qDebug() << "MIDI Input device could not be found";
    return false;
}

void MidiInputThread::closeDevice()
{
    if (!m_loop)
        return;
    if (m_id.hid) {
        MidiController::instance()->closeHIDDevice(m_id);
        qDebug() << "HID"
                 << "Input device closed";
    } else {
        ::midi::Pm_Close(m_loop->stream);
        qDebug() << "MIDI"
                 << "Input device closed";
    }
    m_loop.reset();
}

void MidiInputThread::readTurn()
{
    Loop& loop = *m_loop;
    bool takeover = false;
    {
        QMutexLocker lock(&m_flagLock);
        takeover = m_takeoverEnabled;
    }
    // Held buttons are re-sent before each read, until the repeater has nothing more due this
    // turn.
    while (const ConsoleAction* held = loop.repeater.sendMessages()) {
        const ConsoleAction repeat = *held;
        emit send_midi_action(repeat.action, repeat.channel, repeat.value);
    }
    if (m_id.hid)
        readHid(loop, takeover);
    else
        readMidi(loop, takeover);
    // Hold repeats come from the holds that this turn's bindings have just updated.
    sendAll(holdRepeats(loop.holds));
}

void MidiInputThread::readMidi(Loop& loop, bool takeover)
{
    const ::midi::PmError polled = ::midi::Pm_Poll(loop.stream);
    // pmNoData is the usual empty turn. Any other result that is not data is logged and ends the
    // turn.
    if (polled == ::midi::pmNoData)
        return;
    if (polled != ::midi::pmGotData) {
        qDebug() << "Pm_Poll returned" << polled;
        return;
    }
    // New events are read behind a carried one, so the room shrinks by the carry. With carry 1, at
    // most 199 events are read.
    const int read = ::midi::Pm_Read(loop.stream, loop.events.data() + loop.carry, eventBufferSize - loop.carry);
    if (read < 0) {
        qDebug() << "Pm_Read error" << read + loop.carry;
        // After a read error, the carried event is dropped.
        loop.carry = 0;
        return;
    }
    // Nothing new (everything waiting was filtered out): a carried message
    // keeps waiting for its partner rather than being read again alone.
    if (read == 0)
        return;
    // Example: carry 1 plus 3 new events gives a batch of 4, with the carried one at events[0].
    processMidiBatch(loop, read + loop.carry, takeover);
}

void MidiInputThread::processMidiBatch(Loop& loop, int count, bool takeover)
{
    // Learn mode takes the first message read now; a message that waited for
    // its low bits belongs to what was moved before and is dropped.
    if (dj::global_settings.learn_mode.load()) {
        // events[carry] is the first newly read message.
        emit dj::global_settings.midi_control_learned(m_id, qint32(loop.events[std::size_t(loop.carry)].message));
        loop.carry = 0;
        return;
    }
    // Signals once per batch, before any bound action, that MIDI input arrived.
    emit send_midi_action(ACTION_midi_signal, 0, control_value{});
    // Reset before the loop. It is set again only if some binding asks to carry this batch's last
    // event.
    loop.carry = 0;
    const InputTurn turn{loop.deviceChannel, takeover};
    bool carry = false;
    for (int i = 0; i < count; ++i) {
        ::midi::PmEvent& event = loop.events[std::size_t(i)];
        event.message = withoutNoteOff(event.message);
        // Only the batch's last ten messages reach the monitor; with 25 events, that is indices 15
        // to 24.
        if (count <= monitoredMessages || i >= count - monitoredMessages)
            emit send_midi_input(m_id, event.message, event.timestamp);
        QList<InputAction> actions;
        {
            QMutexLocker lock(&m_bindingLock);
            // The low nibble is the message's channel. On a master console, messages on a master
            // channel go through the master console's bindings instead of this console's.
            const bool toMaster = loop.master && isMasterChannel(event.message & 0x0F);
            for (const ConsoleAction& binding : toMaster ? loop.masterBindings : m_bindings) {
                // Each binding sees the whole batch plus the index, so it can look at neighbouring
                // events.
                const BindingResult result = processBinding(binding, InputMessage::midi(loop.events.data(), count, i),
                                                            turn, loop.repeater, loop.holds);
                actions.append(result.actions);
                carry = carry || result.carry;
            }
        }
        // Actions are emitted after the lock is released, message by message, in binding order.
        sendAll(actions);
    }
    if (carry) {
        // The batch's last event moves to the front and waits for the next read.
        loop.events[0] = loop.events[std::size_t(count - 1)];
        loop.carry = 1;
    }
}

void MidiInputThread::readHid(Loop& loop, bool takeover)
{
    auto* report = reinterpret_cast<unsigned char*>(loop.report.data());
    // The turn pause doubles as the read time-out, in milliseconds.
    const auto timeout = int(m_turnPause.count());
    const int length = hid::hid_read_timeout(loop.hidHandle, report, std::size_t(loop.report.size()), timeout);
    if (length < 0) {
        qDebug() << "run";
        qDebug() << "Unable to hid_read_timeout()";
        return;
    }
    // Learn mode takes nothing from a HID console (the mapping editor learns
    // MIDI messages only), and the report is not kept.
    if (length == 0 || dj::global_settings.learn_mode.load())
        return;
    const InputTurn turn{loop.deviceChannel, takeover};
    QList<InputAction> actions;
    {
        QMutexLocker lock(&m_bindingLock);
        for (const ConsoleAction& binding : m_bindings) {
            const BindingResult result = processBinding(binding, InputMessage::hid(report, length, m_previousReports),
                                                        turn, loop.repeater, loop.holds);
            actions.append(result.actions);
        }
    }
    sendAll(actions);
    // The report is kept only after every binding has compared it with the previous report of its
    // id.
    keepPreviousReport(report, length);
}

void MidiInputThread::sendAll(const QList<InputAction>& actions)
{
    for (const InputAction& action : actions)
        emit send_midi_action(action.action, action.channel, action.value);
}

int MidiInputThread::getValueFromHIDBuffer(unsigned char* report, int length, const dj::InputConsoleMessage* input,
                                           bool fromPrevious) const
{
    // Without an input description, the answer is -1, the same as for an unchanged field.
    if (input == nullptr)
        return -1;
    return hidInputValue(m_previousReports, report, length, *input, fromPrevious);
}

void MidiInputThread::keepPreviousReport(const unsigned char* report, int length)
{
    keepHidReport(m_previousReports, report, length);
}

}  // namespace dj::midi

#include "moc_midi_input_thread.cpp"

#pragma once
// The controller input thread over the fake MIDI and HID back ends: consoles
// and their bindings in the settings hub, and a log of what the thread sends
// (actions, monitor messages, learned messages) as short lines, safe to fill
// from the thread while the test reads it.
#include "app/base/app_settings.h"
#include "controllers/midi_input_thread.h"
#include "input_binding_support.h"
#include "platform/hid/fake_backend.h"
#include "platform/hid/hid.h"
#include "platform/midi/fake_backend.h"
#include "platform/midi/midi.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include <memory>
#include <mutex>
#include <vector>

namespace orvane::test {

inline const QString padPort = QStringLiteral("Pad One");

inline dj::console_id midiConsole(const QString& name = padPort, const QString& sysex = {})
{
    dj::console_id id;
    id.names = QStringList{name};
    id.sysex = sysex;
    return id;
}

inline dj::console_id masterBindingsConsole()
{
    dj::console_id id;
    id.names = QStringList{QStringLiteral("Master")};
    return id;
}

// The lines of the log.
inline QString actionLine(dj::UIActionEnum action, int channel, const dj::control_value& value)
{
    QString line =
        QStringLiteral("action %1 on %2 kind %3 number %4").arg(action).arg(channel).arg(value.kind).arg(value.value);
    if (value.pressed)
        line += QStringLiteral(" pressed");
    if (value.takeover)
        line += QStringLiteral(" takeover");
    return line;
}
// A set value of a fader, pressed.
inline QString faderLine(dj::UIActionEnum action, int channel, double number, bool takeover = false)
{
    dj::control_value value;
    value.kind = dj::VALUE_set;
    value.value = number;
    value.pressed = true;
    value.takeover = takeover;
    return actionLine(action, channel, value);
}
inline QString signalLine() { return actionLine(dj::ACTION_midi_signal, 0, dj::control_value{}); }
// Messages in text order (status first), as six hexadecimal digits.
inline QString hexMessage(int wire)
{
    return QStringLiteral("%1").arg(dj::midi_endian_reverse(unsigned(wire)), 6, 16, QLatin1Char('0')).toUpper();
}
inline QString monitorLine(int status, int data1, int data2)
{
    return QStringLiteral("monitor ") + hexMessage(midi::Pm_Message(status, data1, data2));
}
inline QString learnedLine(int status, int data1, int data2)
{
    return QStringLiteral("learned ") + hexMessage(midi::Pm_Message(status, data1, data2));
}

class InputLog {
public:
    void follow(dj::midi::MidiInputThread& input)
    {
        const auto direct = Qt::DirectConnection;
        QObject::connect(
            &input, &dj::midi::MidiInputThread::send_midi_action, &input,
            [this](dj::UIActionEnum a, int c, const dj::control_value& v) { add(actionLine(a, c, v)); }, direct);
        QObject::connect(
            &input, &dj::midi::MidiInputThread::send_midi_input, &input,
            [this](const dj::console_id&, int message, int) { add(QStringLiteral("monitor ") + hexMessage(message)); },
            direct);
        QObject::connect(
            &input, &dj::midi::MidiInputThread::midi_input_running, &input, [this] { add(QStringLiteral("running")); },
            direct);
        QObject::connect(
            &dj::global_settings, &dj::app_settings::midi_control_learned, &input,
            [this](const dj::console_id&, qint32 message) { add(QStringLiteral("learned ") + hexMessage(message)); },
            direct);
    }
    QStringList lines() const
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    QStringList take()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_lines, {});
    }
    int count(const QString& line) const { return int(lines().count(line)); }

private:
    void add(const QString& line)
    {
        std::lock_guard lock(m_mutex);
        m_lines << line;
    }
    mutable std::mutex m_mutex;
    QStringList m_lines;
};

// A fake MIDI back end with the port "Pad One" (input and output), the MIDI
// layer initialised over it, and a clean settings hub before and after.
class InputThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dj::registerVocabularyMetaTypes();
        dj::registerControllerMetaTypes();
        midiFake->addPort(padPort.toStdString(), true, true);
        midi::setBackend(midiFake);
        hid::setBackend(hidFake);
        ASSERT_EQ(midi::Pm_Initialize(), midi::pmNoError);
        resetHub();
    }
    void TearDown() override
    {
        resetHub();
        midi::Pm_Terminate();
        midi::setBackend(nullptr);
        hid::setBackend(nullptr);
    }
    static void resetHub()
    {
        dj::global_settings.controller_actions.set({});
        dj::global_settings.controller_switches.set({});
        dj::global_settings.learn_mode = false;
    }

    static void setBindings(const dj::console_id& console, const QList<dj::ConsoleAction>& bindings)
    {
        dj::global_settings.controller_actions.update([&](auto& map) { map[console] = bindings; });
    }
    static void setMaster(const dj::console_id& console, bool master)
    {
        dj::global_settings.controller_switches.update([&](auto& map) { map[console] = master; });
    }
    // Replaces the console's bindings as the mapping page does.
    static void changeBindings(const dj::console_id& console, const QList<dj::ConsoleAction>& bindings)
    {
        setBindings(console, bindings);
        emit dj::global_settings.settings_changed(dj::SETTINGS_midi);
    }

    void send(const std::vector<midi::PmEvent>& events, const QString& port = padPort)
    {
        midiFake->send(port.toStdString(), events);
    }

    std::shared_ptr<midi::FakeBackend> midiFake = std::make_shared<midi::FakeBackend>();
    std::shared_ptr<hid::FakeBackend> hidFake = std::make_shared<hid::FakeBackend>();
};

// A binding on a MIDI pattern with channel `channel`.
inline dj::ConsoleAction midiBinding(dj::UIActionEnum action, int channel, dj::ConsoleMessageType_enum type,
                                     const QString& pattern, const QString& name = QStringLiteral("control"))
{
    dj::ConsoleAction result = binding(action, type, pattern, name);
    result.channel = channel;
    return result;
}

}  // namespace orvane::test

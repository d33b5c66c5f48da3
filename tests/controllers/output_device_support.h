#pragma once
// The controller output device over the fake MIDI and HID back ends: the port
// "Pad One" (input and output, sound card 2) and a HID device, the console's
// bindings in the settings hub, output bindings, the writes the fakes saw as
// hexadecimal text, and seams for the pauses of the master-state frames.
#include "app/base/app_settings.h"
#include "controllers/midi_controller.h"
#include "controllers/midi_output_device.h"
#include "controllers/midi_utils.h"
#include "platform/hid/fake_backend.h"
#include "platform/hid/hid.h"
#include "platform/midi/fake_backend.h"
#include "platform/midi/midi.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace orvane::test {

inline const QString outputPort = QStringLiteral("Pad One");
// An identity reply whose device-id byte is 03: MIDI channel 3.
inline const QString channel3Identity = QStringLiteral("F07E0306020000000000000000000000F7");
inline constexpr quint16 hidVendor = 0x17cc;
inline constexpr quint16 hidProduct = 0x1500;

inline dj::console_id outputConsole(const QString& sysex = {})
{
    dj::console_id id;
    id.names = QStringList{outputPort};
    id.sysex = sysex;
    return id;
}

inline dj::console_id hidOutputConsole()
{
    dj::console_id id;
    id.names = QStringList{QStringLiteral("Deck HID")};
    id.vid = hidVendor;
    id.pid = hidProduct;
    id.hid = true;
    return id;
}

// A binding of deck 1's play state with one output message.
inline dj::ConsoleAction bindingWith(const dj::OutputConsoleMessage& output, const QString& name)
{
    dj::ConsoleAction binding;
    binding.action = dj::ACTION_play;
    binding.channel = 1;
    binding.control.name = name;
    binding.control.outputs = {output};
    return binding;
}

// A binding with one output message on a MIDI pattern.
inline dj::ConsoleAction outputBinding(const QString& pattern, dj::ConsoleMessageType_enum type = dj::CONSOLE_MESSAGE_toggle,
                                       int min = 0, int max = 127, const QString& name = QStringLiteral("led"))
{
    dj::OutputConsoleMessage output;
    output.type = type;
    output.min = min;
    output.max = max;
    output.midiMessage = pattern;
    return bindingWith(output, name);
}

// A binding with one output field of a HID report.
inline dj::ConsoleAction hidBinding(int reportId, int reportLength, int bitOffset, int bitLength,
                                    const QString& name = QStringLiteral("led"))
{
    dj::OutputConsoleMessage output;
    output.hidMessage.setReportID(reportId);
    output.hidMessage.setReportLength(reportLength);
    output.hidMessage.setBitOffeset(bitOffset);
    output.hidMessage.setBitLength(bitLength);
    return bindingWith(output, name);
}

inline QString hexBytes(const std::vector<unsigned char>& bytes)
{
    QStringList parts;
    for (unsigned char byte : bytes)
        parts << QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(u' ');
}

// Holds the pauses of the master-state frames: each pause asked for is
// recorded with the number of MIDI writes made before it; while closed, a
// pause waits until the gate opens.
class PauseSeam {
public:
    explicit PauseSeam(std::shared_ptr<::midi::FakeBackend> fake, bool closed = false)
        : m_fake(std::move(fake)), m_closed(closed)
    {
        dj::midi::MidiUtils::setClock({{}, [this](int ms) { pause(ms); }});
    }
    ~PauseSeam()
    {
        open();
        dj::midi::MidiUtils::setClock({});
    }
    PauseSeam(const PauseSeam&) = delete;
    PauseSeam& operator=(const PauseSeam&) = delete;

    void close()
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    void open()
    {
        {
            std::lock_guard lock(m_mutex);
            m_closed = false;
        }
        m_changed.notify_all();
    }
    // Waits until a pause is being held.
    void waitUntilHolding()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_holding; });
    }
    bool holding() const
    {
        std::lock_guard lock(m_mutex);
        return m_holding;
    }
    // "pause 40 after 3 writes" for each pause so far.
    std::vector<std::string> pauses() const
    {
        std::lock_guard lock(m_mutex);
        return m_pauses;
    }

private:
    void pause(int ms)
    {
        const std::size_t written = m_fake->writes().size();
        std::unique_lock lock(m_mutex);
        m_pauses.push_back("pause " + std::to_string(ms) + " after " + std::to_string(written) + " writes");
        m_holding = m_closed;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return !m_closed; });
        m_holding = false;
    }

    std::shared_ptr<::midi::FakeBackend> m_fake;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_closed;
    bool m_holding = false;
    std::vector<std::string> m_pauses;
};

class OutputDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dj::registerVocabularyMetaTypes();
        dj::registerControllerMetaTypes();
        midiFake->addPort(outputPort.toStdString(), true, true, 2);
        hidDevice = hidFake->addDevice(hidVendor, hidProduct, L"");
        ::midi::setBackend(midiFake);
        hid::setBackend(hidFake);
        ASSERT_EQ(::midi::Pm_Initialize(), ::midi::pmNoError);
        resetHub();
    }
    void TearDown() override
    {
        resetHub();
        dj::midi::MidiController::release();
        ::midi::Pm_Terminate();
        ::midi::setBackend(nullptr);
        hid::setBackend(nullptr);
    }
    static void resetHub() { dj::global_settings.controller_actions.set({}); }
    static void setBindings(const dj::console_id& console, const QList<dj::ConsoleAction>& bindings)
    {
        dj::global_settings.controller_actions.update([&](auto& map) { map[console] = bindings; });
    }

    std::unique_ptr<dj::midi::MidiOutputDevice> makeDevice(const dj::console_id& id, const QStringList& onStart = {},
                                                           const QStringList& onExit = {}, bool master = false)
    {
        return std::make_unique<dj::midi::MidiOutputDevice>(id, dj::midi::MidiEndpoint{128, 0}, onStart, onExit,
                                                            master);
    }

    // The MIDI writes of the port from `from` on, as hexadecimal text.
    QStringList midiWrites(std::size_t from = 0) const
    {
        QStringList written;
        const std::vector<::midi::FakeBackend::Write> writes = midiFake->writes();
        for (std::size_t i = from; i < writes.size(); ++i)
            written << hexBytes(writes[i].bytes);
        return written;
    }
    QStringList hidWrites() const
    {
        QStringList written;
        for (const std::vector<unsigned char>& report : hidFake->writes(hidDevice))
            written << hexBytes(report);
        return written;
    }

    std::shared_ptr<::midi::FakeBackend> midiFake = std::make_shared<::midi::FakeBackend>();
    std::shared_ptr<hid::FakeBackend> hidFake = std::make_shared<hid::FakeBackend>();
    int hidDevice = -1;
};

}  // namespace orvane::test

// The controller engine over the fake back ends: which consoles it opens and
// closes, what the status report says, the on-exit lines at the end, the
// all-controls refresh, the HID-configured consoles and the relays.
#include "controller_engine_support.h"
#include "support/debug_lines.h"

#include <QtTest/QSignalSpy>

#include <optional>

namespace {

using namespace orvane::test;

// A device with both ports that answers the identity request.
void addAnsweringDevice(midi::FakeBackend& fake, IdentityResponder& responder, const std::string& name,
                        const Bytes& reply = deckReply)
{
    // Both flags true gives the port an input and an output, which the engine needs in order to
    // open it as a reading console.
    fake.addPort(name, true, true);
    // The responder replies to the identity request on this port with `reply`, and the engine
    // matches consoles by that reply.
    responder.answer(name, reply);
}

class ControllerEngine : public ControllerEngineTest {
protected:
    // The texts of the midi_status actions the engine sends.
    void recordStatus()
    {
        // Using engine() as the context object ties the connection to the engine. Only channel 0
        // midi_status actions are kept.
        QObject::connect(engine(), &dj::midi::MidiController::send_midi_action, engine(),
                         [this](dj::UIActionEnum action, int channel, const dj::control_value& value) {
                             if (action == dj::ACTION_midi_status && channel == 0)
                                 statusTexts << value.text;
                         });
    }

    // A new fake MIDI back end with nothing plugged in.
    void freshBackend()
    {
        // The old responder goes first because it was built on the old fake. The new one is then
        // built on the new fake, after setBackend has installed it.
        responder.reset();
        midiFake = std::make_shared<midi::FakeBackend>();
        midi::setBackend(midiFake);
        responder = std::make_unique<IdentityResponder>(midiFake);
    }

    // Built at construction on the base fixture's fake, so each test can add answering devices at
    // once.
    std::unique_ptr<IdentityResponder> responder = std::make_unique<IdentityResponder>(midiFake);
    QStringList statusTexts;
};

TEST_F(ControllerEngine, StatusReportSaysWhetherAControllerCouldBeOpened)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString expected;  // empty: no report
    };
    // An empty expected text means the status check must send no report at all.
    const Case cases[] = {
        {"no console configured", [] {}, QStringLiteral("MIDI input device not present")},
        {"configured console absent", [] { configure(consoleNamed(QStringLiteral("Elsewhere"))); },
         QStringLiteral("MIDI input device not present")},
        {"input held by another program",
         [this] {
             addAnsweringDevice(*midiFake, *responder, "Deck A");
             // The port exists and answers, but opening it fails with a busy error, which gives
             // the "another application" report.
             midiFake->refuseOpen("Deck A", "Device or resource busy");
             configure(consoleNamed(QStringLiteral("Deck A")));
         },
         QStringLiteral("MIDI input device is being used in another application")},
        {"console reading",
         [this] {
             addAnsweringDevice(*midiFake, *responder, "Deck A");
             configure(consoleNamed(QStringLiteral("Deck A")));
         },
         QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        // The debug lines are collected only where no other thread writes
        // any (no device is present).
        const bool absent = c.expected == QStringLiteral("MIDI input device not present");
        std::optional<DebugLines> lines;
        if (absent)
            lines.emplace();
        start();
        recordStatus();
        // Twice the status delay gives the status check time to run before the texts are compared.
        runFor(statusDelay * 2);
        const QStringList expected = c.expected.isEmpty() ? QStringList() : QStringList{c.expected};
        EXPECT_EQ(statusTexts, expected);
        const QString debugLine = QStringLiteral("MIDI status checked with no device present ##########");
        if (absent) {
            EXPECT_TRUE(DebugLines::lines().contains(debugLine));
        }
        // Each case ends by releasing the engine, resetting the hub, clearing the texts and
        // installing an empty back end, so the next case starts with nothing plugged in.
        lines.reset();
        dj::midi::MidiController::release();
        resetHub();
        statusTexts.clear();
        freshBackend();
    }
}

TEST_F(ControllerEngine, RemovingAConsoleClosesItWithoutItsExitLinesAndQuittingSendsThem)
{
    addAnsweringDevice(*midiFake, *responder, "Deck A");
    addAnsweringDevice(*midiFake, *responder, "Deck B");
    const dj::console_id deckA = consoleNamed(QStringLiteral("Deck A"));
    const dj::console_id deckB = consoleNamed(QStringLiteral("Deck B"));
    configure(deckA, {exitLine});
    configure(deckB, {exitLine});
    start();
    ASSERT_TRUE(waitUntil([this] { return runningInputs() == 2; }));
    ASSERT_EQ(engine()->outputDevices().size(), 2);

    // Writes are counted from here, so the startup traffic of both decks is left out.
    const std::size_t before = midiFake->writes().size();
    // Removing Deck A from the settings stops its thread and its output device at once, without
    // sending its on-exit lines.
    unconfigure(deckA);
    EXPECT_EQ(engine()->inputThreads().size(), 1);
    ASSERT_EQ(engine()->outputDevices().size(), 1);
    EXPECT_EQ(engine()->outputDevices().constFirst()->getDevID().names, deckB.names);
    EXPECT_TRUE(writesOn("Deck A", before).isEmpty()) << "no on-exit line for a removed console";
    // Two streams remain: Deck B's input and output.
    EXPECT_EQ(midiFake->openStreams(), 2) << "Deck A's ports are closed";

    // Releasing the engine is the quit: Deck B gets its on-exit line exactly once, and every
    // stream is closed.
    dj::midi::MidiController::release();
    EXPECT_EQ(writesOn("Deck B", before), QStringList{exitLine});
    EXPECT_EQ(midiFake->openStreams(), 0);
}

// Both devices answer with the same identity, which the configured pattern
// matches: each record gets its own thread and output, with the record's
// identity (its port name and the device's reply).
TEST_F(ControllerEngine, TwoRecordsMatchingOneIdentityAreBothOpened)
{
    addAnsweringDevice(*midiFake, *responder, "Deck A");
    addAnsweringDevice(*midiFake, *responder, "Deck B");
    QString pattern = deckReplyText;
    // Characters 4 and 5 of the reply text become '?', and the configured pattern with them still
    // matches both devices' identity. The port name matches no port, so only the identity can
    // select them.
    pattern[4] = QLatin1Char('?');
    pattern[5] = QLatin1Char('?');
    configure(consoleNamed(QStringLiteral("Not a port name"), pattern), {exitLine});
    start();
    ASSERT_TRUE(waitUntil([this] { return runningInputs() == 2; }));
    ASSERT_EQ(engine()->outputDevices().size(), 2);
    QStringList names;
    for (const auto& entry : engine()->inputThreads()) {
        names << entry.id.names;
        // Each record's identity carries the device's actual reply, not the configured pattern.
        EXPECT_EQ(entry.id.sysex, deckReplyText);
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("Deck A"), QStringLiteral("Deck B")}));
    // The on-exit lines are found through the configured identity.
    dj::midi::MidiController::release();
    EXPECT_EQ(writesOn("Deck A").count(exitLine), 1);
    EXPECT_EQ(writesOn("Deck B").count(exitLine), 1);
}

TEST_F(ControllerEngine, OutputOnlyConsoleKeepsItsDeviceAndASecondOneIsRefused)
{
    // An output-only port: no input thread is started, but an output device is kept.
    midiFake->addPort("Lights", false, true);
    configure(consoleNamed(QStringLiteral("Lights")));
    start();
    EXPECT_TRUE(engine()->inputThreads().isEmpty());
    ASSERT_EQ(engine()->outputDevices().size(), 1);
    dj::midi::MidiOutputDevice* kept = engine()->outputDevices().constFirst();
    const int opens = midiFake->opens();

    // A MIDI settings change makes the engine rebuild. The same device object is kept, and the
    // port is not opened again.
    emit dj::global_settings.settings_changed(dj::SETTINGS_midi);
    ASSERT_EQ(engine()->outputDevices().size(), 1);
    EXPECT_EQ(engine()->outputDevices().constFirst(), kept);
    EXPECT_EQ(midiFake->opens(), opens) << "the second device could not open the held port";
    EXPECT_EQ(midiFake->openStreams(), 1);
}

// The first input that starts running makes a single output device re-send
// its controls (controller 127 set to 127), once in the engine's life.
TEST_F(ControllerEngine, AllControlsRefreshOnlyWithExactlyOneDeviceAndOnlyOnce)
{
    // 0xB0 | 2 = 0xB2 is a control change on channel 2, followed by controller 7F and value 7F.
    const QString refresh = QStringLiteral("B27F7F");  // the reply's device id 02 is the channel
    for (const int consoles : {1, 2}) {
        SCOPED_TRACE(consoles);
        for (int i = 0; i < consoles; ++i) {
            const QString name = QStringLiteral("Deck %1").arg(i);
            addAnsweringDevice(*midiFake, *responder, name.toStdString());
            configure(consoleNamed(name));
        }
        start();
        ASSERT_TRUE(waitUntil([&] { return runningInputs() == consoles; }));
        runFor(std::chrono::milliseconds(50));
        // update_all_controls is called by hand after startup. With two consoles it still must not
        // refresh, and with one the total stays at one.
        engine()->update_all_controls();
        int refreshes = 0;
        for (int i = 0; i < consoles; ++i)
            refreshes += int(writesOn(QStringLiteral("Deck %1").arg(i).toStdString()).count(refresh));
        // Each pass ends by releasing the engine and fitting a fresh back end, so the two-console
        // pass starts from nothing.
        EXPECT_EQ(refreshes, consoles == 1 ? 1 : 0);
        dj::midi::MidiController::release();
        resetHub();
        freshBackend();
    }
}

TEST_F(ControllerEngine, HidConfiguredConsoleOpensOnlyThroughAMatchingMidiRecord)
{
    // A HID device with the configured vid and pid is present, yet it must never be opened.
    hidFake->addDevice(0x17cc, 0x1500, L"");
    dj::console_id hidOnly;
    hidOnly.names = QStringList{QStringLiteral("Deck HID")};
    hidOnly.vid = 0x17cc;
    hidOnly.pid = 0x1500;
    hidOnly.hid = true;
    // A copy of the HID identity with a different name and the device's reply text added, so it
    // can match only through a MIDI record's identity.
    dj::console_id byIdentity = hidOnly;
    byIdentity.names = QStringList{QStringLiteral("Some HID name")};
    byIdentity.sysex = deckReplyText;

    for (const bool matching : {false, true}) {
        SCOPED_TRACE(matching ? "identity text matches a record" : "no MIDI port");
        if (matching)
            addAnsweringDevice(*midiFake, *responder, "Deck A");
        configure(matching ? byIdentity : hidOnly);
        start();
        runFor(std::chrono::milliseconds(300));
        EXPECT_EQ(hidFake->openCalls(), 0) << "no HID device is opened";
        ASSERT_EQ(engine()->inputThreads().size(), matching ? 1 : 0);
        ASSERT_EQ(engine()->outputDevices().size(), matching ? 1 : 0);
        if (matching) {
            // The matched console is served as MIDI: neither its thread's identity nor its output
            // device's is marked HID.
            EXPECT_FALSE(engine()->inputThreads().constFirst().id.hid);
            EXPECT_EQ(runningInputs(), 1) << "served through its MIDI input";
            EXPECT_FALSE(engine()->outputDevices().constFirst()->getDevID().hid);
        }
        dj::midi::MidiController::release();
        resetHub();
        freshBackend();
    }
}

TEST_F(ControllerEngine, RelaysStateToEveryDeviceAndRawMessagesToTheNamedOne)
{
    addAnsweringDevice(*midiFake, *responder, "Deck A");
    // Deck B is given its own reply bytes, so the two decks do not share one identity.
    addAnsweringDevice(*midiFake, *responder, "Deck B", Bytes{0xF0, 0x7E, 0x05, 0x06, 0x02, 0x7D, 0x00, 0x00, 0x43,
                                                             0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0xF7});
    configure(consoleNamed(QStringLiteral("Deck A")));
    configure(consoleNamed(QStringLiteral("Deck B")));
    start();
    ASSERT_EQ(engine()->outputDevices().size(), 2);
    // Each open device takes the three state relays (disconnecting tells
    // whether the connection was there).
    using E = dj::midi::MidiController;
    using D = dj::midi::MidiOutputDevice;
    // QObject::disconnect returns true only if the connection existed. After this loop the devices
    // no longer receive these signals.
    for (D* device : engine()->outputDevices()) {
        EXPECT_TRUE(QObject::disconnect(engine(), &E::send_audio_property_changed, device,
                                        &D::received_audio_property_changed));
        EXPECT_TRUE(QObject::disconnect(engine(), &E::send_audio_visuals_changed, device,
                                        &D::receive_audio_visuals_changed));
        EXPECT_TRUE(QObject::disconnect(engine(), &E::send_audio_position_changed, device,
                                        &D::received_audio_position_changed));
    }
    QList<QVariant> seen;
    // The engine re-emits visuals with the same channel and value, as `seen` shows.
    QObject::connect(engine(), &E::send_audio_visuals_changed, engine(),
                     [&seen](dj::AUDIOEnum, int channel, const QVariant& value) { seen << channel << value; });
    engine()->receive_audio_visuals_changed(dj::AUDIOEnum(1), 2, QVariant(0.5));
    EXPECT_EQ(seen, (QList<QVariant>{2, 0.5}));

    const std::size_t before = midiFake->writes().size();
    // A raw message addressed by console identity reaches only Deck B. The fake records it as hex
    // text: note-on 0x90, note 0x3C, velocity 0x7F.
    engine()->receive_RAW_midi_message(consoleNamed(QStringLiteral("Deck B")), midi::Pm_Message(0x90, 0x3C, 0x7F));
    EXPECT_TRUE(writesOn("Deck A", before).isEmpty());
    EXPECT_EQ(writesOn("Deck B", before), QStringList{QStringLiteral("903C7F")});
}

}  // namespace

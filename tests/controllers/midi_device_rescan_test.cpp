// The device monitor and the rescan over the fake MIDI back end: a device
// plugged in while running, the device records, the talkover and identity
// requests, how long the GUI thread is held, a machine without a sequencer,
// a device-set check that never settles, and the monitor's test running
// while the GUI thread rescans.
#include "controller_engine_support.h"
#include "controllers/midi_device_scan.h"
#include "controllers/midi_monitor_thread.h"

#include <QtCore/QPointer>
#include <QtTest/QSignalSpy>

namespace {

using namespace orvane::test;
using dj::midi::MidiController;
using dj::midi::MidiDevice;

class DeviceRescan : public ControllerEngineTest {
protected:
    void addAnswering(const std::string& name, const Bytes& reply = deckReply)
    {
        midiFake->addPort(name, true, true);
        responder.answer(name, reply);
    }
    int identityRequestsOn(const std::string& port, std::size_t from = 0) const
    {
        return int(writesOn(port, from).count(hexText(identityRequest)));
    }

    IdentityResponder responder{midiFake};
};

TEST_F(DeviceRescan, PluggedInControllerIsNoticedAndEverythingReconnects)
{
    addAnswering("Deck A");
    const dj::console_id deckA = consoleNamed(QStringLiteral("Deck A"));
    configure(deckA, {exitLine});
    MidiController* engine = start(std::chrono::milliseconds(100));
    ASSERT_TRUE(waitUntil([this] { return runningInputs() == 1; }));
    // Watched by a guard, not by its address: a new thread object may be
    // given the address of the one just deleted.
    const QPointer<dj::midi::MidiInputThread> before = engine->inputThreads().constFirst().thread;
    QSignalSpy changed(engine, &MidiController::midi_device_changed);
    const std::size_t writes = midiFake->writes().size();

    QElapsedTimer sincePlug;
    sincePlug.start();
    addAnswering("Pad B");
    ASSERT_TRUE(waitUntil([&] { return identityRequestsOn("Pad B", writes) > 0; }));
    // One monitor period, with room for a loaded machine.
    EXPECT_LT(sincePlug.elapsed(), 1000);
    ASSERT_TRUE(waitUntil([&] { return changed.count() == 1; }));

    EXPECT_FALSE(writesOn("Deck A", writes).contains(exitLine)) << "closed without its on-exit lines";
    EXPECT_EQ(identityRequestsOn("Deck A", writes), 1);
    EXPECT_EQ(identityRequestsOn("Pad B", writes), 1);
    ASSERT_EQ(engine->inputThreads().size(), 1);
    EXPECT_TRUE(waitUntil([&] { return before.isNull(); })) << "reopened: the old input's thread is gone";
    EXPECT_EQ(engine->outputDevices().size(), 1);
    EXPECT_TRUE(waitUntil([this] { return runningInputs() == 1; }));
    const QList<MidiDevice> records = engine->enum_midi_device_names();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[1].id.names, QStringList{QStringLiteral("Pad B")});
    EXPECT_EQ(records[1].id.sysex, deckReplyText);
}

// Ports of one name make one record with both ports; different names make
// separate records, even on one sound card. Only records with both ports are
// asked who they are.
TEST_F(DeviceRescan, RecordsGroupPortsByName)
{
    const int deck = midiFake->addPort("Deck A", true, true, 1);
    const int padIn = midiFake->addPort("Pad In", true, false, 2);
    const int padOut = midiFake->addPort("Pad Out", false, true, 2);
    responder.answer("Deck A", deckReply);
    responder.answer("Pad In", deckReply);
    midi::Pm_Initialize();
    QList<MidiDevice> records = dj::midi::readDeviceRecords();
    dj::midi::askIdentities(records);

    struct Expected {
        QString name;
        bool input, output;
        int inputClient, outputClient;
        QString sysex;
    };
    const Expected expected[] = {
        {QStringLiteral("Deck A"), true, true, deck, deck, deckReplyText},
        {QStringLiteral("Pad In"), true, false, padIn, -1, QString()},
        {QStringLiteral("Pad Out"), false, true, -1, padOut, QString()},
    };
    ASSERT_EQ(records.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const MidiDevice& r = records[qsizetype(i)];
        const Expected& e = expected[i];
        SCOPED_TRACE(e.name.toStdString());
        EXPECT_EQ(r.id.names, QStringList{e.name});
        EXPECT_EQ(r.interfaceName, QStringLiteral("ALSA"));
        EXPECT_EQ(r.hasInput, e.input);
        EXPECT_EQ(r.hasOutput, e.output);
        EXPECT_EQ(r.inputEndpoint.client, e.inputClient);
        EXPECT_EQ(r.outputEndpoint.client, e.outputClient);
        EXPECT_EQ(r.inputId != -1, e.input);
        EXPECT_EQ(r.outputId != -1, e.output);
        EXPECT_EQ(r.id.sysex, e.sysex);
        EXPECT_EQ(r.id.vid, 0);
        EXPECT_EQ(r.id.pid, 0);
        EXPECT_FALSE(r.id.hid);
    }
    EXPECT_EQ(identityRequestsOn("Deck A"), 1);
    EXPECT_EQ(identityRequestsOn("Pad Out"), 0) << "an output-only record is not asked";
    EXPECT_EQ(midiFake->openStreams(), 0);
    midi::Pm_Terminate();
}

TEST_F(DeviceRescan, TalkoverGoesToThePortsNamingTheModelInAnyCase)
{
    const struct {
        const char* port;
        bool talkover;
    } cases[] = {{"vx42 deck", true}, {"Studio VX42", true}, {"Vx4 2", false}, {"Deck A", false}};
    for (const auto& c : cases)
        midiFake->addPort(c.port, true, true);
    midi::Pm_Initialize();
    QList<MidiDevice> records = dj::midi::readDeviceRecords();
    dj::midi::askIdentities(records);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        const QStringList written = writesOn(c.port);
        EXPECT_EQ(written.count(hexText(talkoverMessage)), c.talkover ? 1 : 0);
        if (c.talkover) {
            EXPECT_EQ(written.indexOf(hexText(talkoverMessage)), 0) << "before the identity request";
        }
    }
    midi::Pm_Terminate();
}

// Three devices that never answer are asked at the same time (all their
// ports are open together), so they hold the caller about as long as one of
// them does (five attempts of one to two seconds), not three times as long;
// the loopback client and an input-only device are not asked at all.
TEST_F(DeviceRescan, IdentityRequestsRunTogether)
{
    const struct {
        const char* name;
        std::function<void()> plug;
        int streamsAtOnce;
    } cases[] = {
        {"input-only device and loopback", [this] {
             midiFake->addPort("Pad In", true, false);
             midiFake->addLoopback();
         }, 0},
        {"three silent devices and loopback", [this] {
             for (const char* name : {"Silent 1", "Silent 2", "Silent 3"})
                 midiFake->addPort(name, true, true);
             midiFake->addLoopback();
         }, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        midiFake = std::make_shared<midi::FakeBackend>();
        midi::setBackend(midiFake);
        c.plug();
        midi::Pm_Initialize();
        QList<MidiDevice> records = dj::midi::readDeviceRecords();
        // No attempt can end before every asked device's ports are open: a
        // request that waited for the one before it would hold here a minute
        // and then find two ports open at most.
        const int expected = c.streamsAtOnce;
        const std::shared_ptr<midi::FakeBackend> fake = midiFake;
        clock.holdPausesUntil([fake, expected] { return fake->mostOpenStreams() >= expected; });
        dj::midi::askIdentities(records);
        clock.holdPausesUntil({});
        EXPECT_EQ(midiFake->mostOpenStreams(), c.streamsAtOnce) << "each asked device's two ports, all at once";
        EXPECT_EQ(midiFake->openStreams(), 0);
        for (const MidiDevice& record : records)
            EXPECT_TRUE(record.id.sysex.isEmpty());
        midi::Pm_Terminate();
    }
}

TEST_F(DeviceRescan, ReportWithoutChangeStillAnnouncesTheDeviceList)
{
    addAnswering("Deck A");
    configure(consoleNamed(QStringLiteral("Deck A")));
    MidiController* engine = start(std::chrono::hours(1));
    ASSERT_TRUE(waitUntil([this] { return runningInputs() == 1; }));
    dj::midi::MidiInputThread* thread = engine->inputThreads().constFirst().thread;
    QSignalSpy changed(engine, &MidiController::midi_device_changed);
    const std::size_t writes = midiFake->writes().size();
    engine->receiveMIDIDevChanged();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(engine->inputThreads().constFirst().thread, thread) << "nothing was closed";
    EXPECT_EQ(identityRequestsOn("Deck A", writes), 0);
}

// A connect pass that finds the device set changed rescans, and the rescan
// connects everything: the pass must not open the console once more.
TEST_F(DeviceRescan, NoConsoleIsOpenedTwiceAfterTheInnerRescan)
{
    configure(consoleNamed(QStringLiteral("Deck A")));
    MidiController* engine = start(std::chrono::hours(1));
    EXPECT_TRUE(engine->inputThreads().isEmpty());
    addAnswering("Deck A");
    emit dj::global_settings.settings_changed(dj::SETTINGS_midi);
    EXPECT_EQ(engine->inputThreads().size(), 1);
    EXPECT_EQ(engine->outputDevices().size(), 1);
    EXPECT_TRUE(waitUntil([this] { return runningInputs() == 1; }));
}

TEST_F(DeviceRescan, DeviceListRescansAfterAChange)
{
    addAnswering("Deck A");
    configure(consoleNamed(QStringLiteral("Deck A")));
    MidiController* engine = start(std::chrono::hours(1));
    EXPECT_EQ(engine->enum_midi_device_names().size(), 1);
    addAnswering("Pad B");
    const QList<MidiDevice> records = engine->enum_midi_device_names();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[1].id.sysex, deckReplyText);
    EXPECT_EQ(engine->inputThreads().size(), 1) << "reconnected";
    EXPECT_EQ(engine->enum_midi_device_names().size(), 2);
}

TEST_F(DeviceRescan, WithoutASequencerNothingIsRescanned)
{
    midiFake->addPort("Deck A", true, true);
    midiFake->setSequencerMissing(true);
    configure(consoleNamed(QStringLiteral("Deck A")));
    MidiController* engine = start();
    QSignalSpy changed(engine, &MidiController::midi_device_changed);
    runFor(monitorPeriod * 4 + std::chrono::milliseconds(20));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(engine->inputThreads().isEmpty());
    EXPECT_TRUE(engine->enum_midi_device_names().isEmpty());
}

// A back end whose device set differs at every look: the check always
// answers 1. Everything else is the fake's.
class RestlessBackend final : public midi::Backend {
public:
    explicit RestlessBackend(std::shared_ptr<midi::FakeBackend> fake) : m_fake(std::move(fake)) {}
    std::atomic<int> initialisations{0};

    midi::PmError initialize() override
    {
        ++initialisations;
        return m_fake->initialize();
    }
    midi::PmError terminate() override { return m_fake->terminate(); }
    int countDevices() override { return m_fake->countDevices(); }
    const midi::PmDeviceInfo* deviceInfo(midi::PmDeviceID id) override { return m_fake->deviceInfo(id); }
    midi::PmError openInput(midi::PortMidiStream** s, midi::PmDeviceID id, void* d, std::int32_t b,
                            midi::PmTimeProcPtr t, void* i) override
    {
        return m_fake->openInput(s, id, d, b, t, i);
    }
    midi::PmError openOutput(midi::PortMidiStream** s, midi::PmDeviceID id, void* d, std::int32_t b,
                             midi::PmTimeProcPtr t, void* i, std::int32_t l) override
    {
        return m_fake->openOutput(s, id, d, b, t, i, l);
    }
    midi::PmError setFilter(midi::PortMidiStream* s, std::int32_t f) override { return m_fake->setFilter(s, f); }
    midi::PmError poll(midi::PortMidiStream* s) override { return m_fake->poll(s); }
    int read(midi::PortMidiStream* s, midi::PmEvent* b, std::int32_t l) override { return m_fake->read(s, b, l); }
    midi::PmError writeShort(midi::PortMidiStream* s, midi::PmTimestamp w, midi::PmMessage m) override
    {
        return m_fake->writeShort(s, w, m);
    }
    midi::PmError writeSysEx(midi::PortMidiStream* s, midi::PmTimestamp w, unsigned char* m) override
    {
        return m_fake->writeSysEx(s, w, m);
    }
    midi::PmError close(midi::PortMidiStream* s) override { return m_fake->close(s); }
    void hostErrorText(char* t, unsigned int l) override { m_fake->hostErrorText(t, l); }
    midi::PtError timeStart(int r, midi::PtCallback* c, void* u) override { return m_fake->timeStart(r, c, u); }
    midi::PtTimestamp time() override { return m_fake->time(); }
    bool sequencerPorts(std::vector<midi::SequencerPort>& ports) override
    {
        const bool ok = m_fake->sequencerPorts(ports);
        midi::SequencerPort ghost;
        ghost.client = 200;
        ghost.input = true;
        ghost.portName = std::to_string(++m_looks);
        ports.push_back(ghost);
        return ok;
    }

private:
    std::shared_ptr<midi::FakeBackend> m_fake;
    int m_looks = 0;  // under the layer's lock
};

TEST_F(DeviceRescan, CheckThatNeverSettlesGivesOneRescanPerReport)
{
    auto restless = std::make_shared<RestlessBackend>(midiFake);
    midi::setBackend(restless);
    addAnswering("Deck A");
    configure(consoleNamed(QStringLiteral("Deck A")));
    MidiController* engine = start();
    QSignalSpy changed(engine, &MidiController::midi_device_changed);
    ASSERT_TRUE(waitUntil([&] { return changed.count() >= 4; }));
    // Init's own initialisation, its connect pass's rescan, then one per
    // report handled (a report may be waiting).
    EXPECT_EQ(restless->initialisations.load(), 2 + changed.count());
    EXPECT_LE(engine->inputThreads().size(), 1);
}

// The monitor tests the device set while the GUI thread rescans again and
// again; the MIDI layer's calls never overlap (run under ThreadSanitizer too).
TEST_F(DeviceRescan, MonitorTestsWhileTheGuiThreadRescans)
{
    addAnswering("Deck A");
    configure(consoleNamed(QStringLiteral("Deck A")));
    MidiController* engine = start(std::chrono::milliseconds(1));
    for (int i = 0; i < 20; ++i) {
        const int client = midiFake->addPort("Pad " + std::to_string(i), true, false);
        engine->enum_midi_device_names();
        QCoreApplication::processEvents();
        midiFake->unplug(client);
        engine->ConnectMIDIDevices();
    }
    runFor(std::chrono::milliseconds(20));
    EXPECT_EQ(midiFake->overlaps(), 0);
    EXPECT_LE(engine->inputThreads().size(), 1);
}

}  // namespace

// The controller side in the real start-up and shut-down: a fake controller
// configured before the start, its bindings read from a mapping file; its
// buttons reach the engine's command entry without passing the GUI thread;
// the status report when no controller is present; the on-exit lines at the
// shut-down; the controller detection's device listing.
#include "audio/engine/io/console_detection.h"
#include "controllers/editor/settings_mapping.h"
#include "controllers/midi_input_thread.h"
#include "engine_command_log.h"
#include "fake_controller_app_test.h"
#include "platform/midi/midi.h"

#include <atomic>

namespace {

using namespace orvane::test;
using namespace orvane::test::controller;

const QByteArray deckMappingFile = R"(<!DOCTYPE VivoZI>
<midi>
 <onexit>B07F00</onexit>
 <midi-device>
  <control name="Play"><input type="toggle" message="90 3C {value}"/></control>
  <control name="Gain"><input type="interval" message="B0 07 {value}"/></control>
 </midi-device>
 <midi-map>
  <map name="Play" action="chann=1  action=play"/>
  <map name="Gain" action="chann=1  action=gain"/>
 </midi-map>
</midi>
)";

class ControllerStartup : public FakeControllerAppTest {
protected:
    void SetUp() override
    {
        FakeControllerAppTest::SetUp();
        dj::midi::MidiController::instance()->setTimings(statusDelay, std::chrono::milliseconds(50));
        // From the step that starts the controller engine on, every command
        // of these actions is logged.
        dj::main::MainController::setStepObserver([this](const QString& step) {
            if (step == QStringLiteral("Loading MIDI controllers..."))
                log = std::make_unique<CommandLog>(
                    std::initializer_list<dj::UIActionEnum>{dj::ACTION_play, dj::ACTION_gain, dj::ACTION_midi_status});
        });
    }
    void TearDown() override
    {
        dj::main::MainController::setStepObserver({});
        log.reset();
        FakeControllerAppTest::TearDown();
    }

    // The controller "Deck A" plugged in and configured, its bindings and
    // on-exit lines read from a mapping file as the controller list page
    // does.
    void configureDeck() { FakeControllerAppTest::configureDeck(deckMappingFile, 2); }
    bool deckRunning() const
    {
        const auto& threads = dj::midi::MidiController::instance()->inputThreads();
        return threads.size() == 1 && threads.constFirst().thread->isRunning() && fake->openStreams() == 2;
    }
    static void runFor(std::chrono::milliseconds time) { waitFor([] { return false; }, time.count()); }
    void send(int status, int data1, int data2) { fake->send("Deck A", {{midi::Pm_Message(status, data1, data2), 0}}); }

    static constexpr std::chrono::milliseconds statusDelay{400};
    std::unique_ptr<CommandLog> log;  // gone with the engine
};

TEST_F(ControllerStartup, ButtonsReachTheEngineWithoutWaitingForTheGuiThread)
{
    configureDeck();
    start();
    ASSERT_TRUE(log);
    ASSERT_TRUE(waitFor([this] { return deckRunning(); }));
    send(0x90, 0x3C, 0x7F);
    ASSERT_TRUE(waitFor([&] { return log->count(dj::ACTION_play) >= 1; }));
    const std::vector<Command> play = log->commands(dj::ACTION_play);
    ASSERT_EQ(play.size(), 1u);
    EXPECT_EQ(play[0].channel, 1);
    // The status report comes and says nothing: the deck is reading.
    QElapsedTimer wait;
    wait.start();
    waitFor([&] { return wait.elapsed() > statusDelay.count() * 2; });
    EXPECT_EQ(log->count(dj::ACTION_midi_status), 0);

    // A burst of fader moves while a slot holds the GUI thread until all of
    // them have reached the engine (or 10 s have passed).
    constexpr int burst = 50;
    bool heldUntilAllArrived = false;
    later([&] {
        for (int i = 0; i < burst; ++i)
            send(0xB0, 0x07, i);
        QElapsedTimer held;
        held.start();
        while (log->count(dj::ACTION_gain) < burst && held.elapsed() < 10000)
            QThread::msleep(1);
        heldUntilAllArrived = log->count(dj::ACTION_gain) == burst;
        QCoreApplication::exit(0);
    });
    EXPECT_EQ(runEventLoop(), 0);
    EXPECT_TRUE(heldUntilAllArrived);
    const std::vector<Command> gain = log->commands(dj::ACTION_gain);
    ASSERT_EQ(gain.size(), std::size_t(burst));
    for (int i = 1; i < burst; ++i)
        EXPECT_LT(gain[std::size_t(i - 1)].value, gain[std::size_t(i)].value) << "out of order at " << i;

    const std::size_t before = fake->writes().size();
    controller.reset();
    QStringList afterShutdown;
    const auto writes = fake->writes();
    for (std::size_t i = before; i < writes.size(); ++i)
        afterShutdown << hexText(writes[i].bytes);
    EXPECT_TRUE(afterShutdown.contains(exitLine)) << afterShutdown.join(u' ').toStdString();
    EXPECT_EQ(fake->openStreams(), 0);
}

TEST_F(ControllerStartup, TheMappingFilesPageIsASettingsPage)
{
    start();
    auto* page = dynamic_cast<dj::settings_mapping*>(store()->getSettingsPannel(dj::SETTINGS_mapping));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->category(), dj::SETTINGS_mapping);
}

TEST_F(ControllerStartup, WithoutAControllerTheStatusSaysSo)
{
    start();
    ASSERT_TRUE(log);
    ASSERT_TRUE(waitFor([&] { return log->count(dj::ACTION_midi_status) >= 1; }));
    runFor(statusDelay);
    const std::vector<Command> status = log->commands(dj::ACTION_midi_status);
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(status[0].channel, 0);
    EXPECT_EQ(status[0].text, QStringLiteral("MIDI input device not present"));
}

// Whether the MIDI layer lists a device of the port `name` (it lists the
// ports of its last initialisation).
bool listed(const char* name)
{
    for (int id = 0; id < midi::Pm_CountDevices(); ++id)
        if (const midi::PmDeviceInfo* info = midi::Pm_GetDeviceInfo(id); info && std::string(info->name) == name)
            return true;
    return false;
}

// The audio page's controller detection, run by the first start-up step, has
// the controller engine list its MIDI devices again once the window is
// painted; a later detection does so at once. The device monitor stays idle
// (its first look at the ports comes with the engine's start), so only the
// detection lists a port plugged after the start. Input-only ports are not
// asked for their identity.
TEST_F(ControllerStartup, ControllerDetectionListsTheMidiDevicesAgain)
{
    dj::midi::MidiController::instance()->setTimings(statusDelay, std::chrono::hours(1));
    start();
    fake->addPort("Deck B", true, false);
    EXPECT_FALSE(listed("Deck B"));
    EXPECT_TRUE(waitFor([] { return listed("Deck B"); })) << "the start-up's detection kept no listing";

    fake->addPort("Deck C", true, false);
    EXPECT_FALSE(listed("Deck C"));
    EXPECT_FALSE(dj::audio::ConsoleDetection::isConsolePresent(dj::audio::ConsoleDetection::kControllerIds));
    EXPECT_TRUE(listed("Deck C"));
}

}  // namespace

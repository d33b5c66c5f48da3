// The MIDI input thread running in its own thread over the fake MIDI back end:
// stopping it while it waits, fails or runs, replacing its bindings during a
// burst of messages, and held buttons, pitch and browser holds repeating.
#include "input_thread_support.h"
#include "support/debug_lines.h"

#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace dj;
using namespace std::chrono_literals;
using orvane::test::DebugLines;
using orvane::test::InputLog;
using orvane::test::midiBinding;
using orvane::test::midiConsole;
using orvane::test::midiEvent;
using orvane::test::monitorLine;

using Clock = std::chrono::steady_clock;

class LiveMidiInput : public orvane::test::InputThreadTest {
protected:
    // A thread for the console with short waits, started and logged.
    std::unique_ptr<dj::midi::MidiInputThread>
    start(const console_id& console, std::chrono::milliseconds startWait = 1ms, std::chrono::milliseconds pause = 1ms)
    {
        auto input = std::make_unique<dj::midi::MidiInputThread>(console, nullptr);
        input->setTimings(startWait, pause);
        log.follow(*input);
        input->start();
        return input;
    }
    bool waitForRunning()
    {
        return QTest::qWaitFor([&] { return log.count(QStringLiteral("running")) == 1; }, 120000);
    }
    // Sends a message that no binding takes and waits until the monitor saw
    // it: every message sent before it has been through the bindings.
    bool sync(int data = 0x55)
    {
        send({midiEvent(0xB0, 0x7F, data)});
        return QTest::qWaitFor([&] { return log.count(monitorLine(0xB0, 0x7F, data)) > 0; }, 120000);
    }

    InputLog log;
};

TEST_F(LiveMidiInput, StopReturnsAtOnceWhileTheThreadWaitsOrHasFailedAndWithinATurnWhileItRuns)
{
    // Waiting to open: the start wait is cut short, nothing is opened.
    auto waiting = start(midiConsole(), 60s);
    const auto before = Clock::now();
    waiting->stop();
    EXPECT_LT(Clock::now() - before, 10s);
    EXPECT_EQ(midiFake->opens(), 0);

    // Failed to open: the thread has ended by itself.
    auto missing = start(midiConsole(QStringLiteral("Gone")));
    ASSERT_TRUE(missing->wait(10000));
    EXPECT_TRUE(missing->stopRequested());
    missing->stop();

    // Running with a long pause between turns: stop() wakes it.
    auto running = start(midiConsole(), 1ms, 60s);
    ASSERT_TRUE(waitForRunning());
    const auto stopping = Clock::now();
    DebugLines lines;
    running->stop();
    EXPECT_LT(Clock::now() - stopping, 10s);
    EXPECT_EQ(midiFake->openStreams(), 0);
    EXPECT_TRUE(lines.lines().contains(QStringLiteral("MIDI Input device closed")));
    EXPECT_EQ(lines.lines().filter(QStringLiteral("stopped!")).size(), 1);
}

TEST_F(LiveMidiInput, BindingsReplacedDuringABurstActOnWholeListsOnly)
{
    const console_id console = midiConsole();
    const auto list = [](int channel) {
        return QList<ConsoleAction>{
            midiBinding(ACTION_level, channel, CONSOLE_MESSAGE_interval, QStringLiteral("B0 10 {value}"), "a"),
            midiBinding(ACTION_level, channel, CONSOLE_MESSAGE_interval, QStringLiteral("B0 10 {value}"), "b")};
    };
    setBindings(console, list(1));
    auto input = start(console);
    std::atomic<int> mixed{0};
    std::atomic<int> lastChannel{0};
    int pending = 0;
    QObject::connect(
        input.get(), &dj::midi::MidiInputThread::send_midi_action, input.get(),
        [&](UIActionEnum action, int channel, const control_value&) {
            if (action != ACTION_level)
                return;
            // The two bindings of one message come from one list.
            if (pending != 0 && pending != channel)
                ++mixed;
            pending = pending == 0 ? channel : 0;
            lastChannel = channel;
        },
        Qt::DirectConnection);
    ASSERT_TRUE(waitForRunning());

    std::atomic<bool> sending{true};
    std::thread burst([&] {
        while (sending) {
            send({midiEvent(0xB0, 0x10, 0x20), midiEvent(0xB0, 0x10, 0x21), midiEvent(0xB0, 0x10, 0x22)});
            std::this_thread::sleep_for(200us);
        }
    });
    for (int i = 0; i < 200; ++i) {
        changeBindings(console, list(1 + i % 2));
        std::this_thread::sleep_for(100us);
    }
    sending = false;
    burst.join();
    changeBindings(console, list(7));
    ASSERT_TRUE(sync());
    send({midiEvent(0xB0, 0x10, 0x30)});
    ASSERT_TRUE(sync(0x56));
    input->stop();
    EXPECT_EQ(mixed, 0);
    EXPECT_EQ(lastChannel, 7);
}

TEST_F(LiveMidiInput, HeldButtonsRepeatAndPitchAndBrowserHoldsReachTheSignal)
{
    const console_id console = midiConsole();
    ConsoleAction repeating =
        midiBinding(ACTION_loop_double, 1, CONSOLE_MESSAGE_toggle, QStringLiteral("90 10 {value}"), "double");
    orvane::test::firstInput(repeating).repeatInterval = 15;
    const ConsoleAction pitch =
        midiBinding(ACTION_pitch, 1, CONSOLE_MESSAGE_toggle, QStringLiteral("90 11 {value}"), "pitch");
    const ConsoleAction browse =
        midiBinding(ACTION_browser_up_down, 0, CONSOLE_MESSAGE_toggle, QStringLiteral("90 12 {value}"), "browse");
    setBindings(console, {repeating, pitch, browse});
    auto input = start(console);
    ASSERT_TRUE(waitForRunning());

    const auto sent = [&](UIActionEnum action) {
        return log.lines().filter(QStringLiteral("action %1 on ").arg(action)).size();
    };
    send({midiEvent(0x90, 0x10, 0x7F), midiEvent(0x90, 0x11, 0x7F), midiEvent(0x90, 0x12, 0x7F)});
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return sent(ACTION_loop_double) >= 4 && sent(ACTION_pitch) >= 2 && sent(ACTION_browser_up_down) >= 3; },
        20000))
        << log.lines().join('\n').toStdString();

    // Released: nothing more comes.
    send({midiEvent(0x80, 0x10, 0x00), midiEvent(0x80, 0x11, 0x00), midiEvent(0x80, 0x12, 0x00)});
    ASSERT_TRUE(sync());
    const QStringList held = log.lines();
    std::this_thread::sleep_for(150ms);
    ASSERT_TRUE(sync(0x56));
    input->stop();
    QStringList after = log.lines().mid(held.size());
    EXPECT_EQ(after.filter(QStringLiteral("action ")).filter(QStringLiteral(" pressed")), QStringList{});
}

}  // namespace

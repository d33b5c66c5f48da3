// The input thread of a HID console over the fake HID back end, one turn at a
// time: the shared handle through the controller engine, changed and
// unchanged fields, the previous report (not kept in learn mode), read errors
// and the handle given back at the end.
#include "controllers/midi_controller.h"
#include "input_thread_support.h"
#include "support/debug_lines.h"

#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

using namespace dj;
using orvane::test::DebugLines;
using orvane::test::faderLine;
using orvane::test::InputLog;

constexpr quint16 deckVendor = 0x17cc;
constexpr quint16 deckProduct = 0x1500;

console_id hidConsole()
{
    console_id id;
    id.names = QStringList{QStringLiteral("Deck HID")};
    id.vid = deckVendor;
    id.pid = deckProduct;
    id.hid = true;
    return id;
}

// A fader in byte 1 of report 1.
ConsoleAction hidFader()
{
    ConsoleAction fader = orvane::test::binding(ACTION_level, CONSOLE_MESSAGE_interval, {}, QStringLiteral("fader"));
    HidMessage& field = orvane::test::firstInput(fader).hidMessage;
    field.setReportID(1);
    field.setBitOffeset(8);
    field.setBitLength(8);
    return fader;
}

class HidInput : public orvane::test::InputThreadTest {
protected:
    void SetUp() override
    {
        InputThreadTest::SetUp();
        device = hidFake->addDevice(deckVendor, deckProduct, L"");
        setBindings(hidConsole(), {hidFader()});
        input = std::make_unique<dj::midi::MidiInputThread>(hidConsole(), nullptr);
        input->setTimings(std::chrono::milliseconds(1), std::chrono::milliseconds(1));
        log.follow(*input);
    }
    void TearDown() override
    {
        input.reset();
        dj::midi::MidiController::release();
        InputThreadTest::TearDown();
    }
    QStringList turn(const std::vector<unsigned char>& report)
    {
        hidFake->sendReport(device, report);
        input->readTurn();
        return log.take();
    }

    int device = 0;
    std::unique_ptr<dj::midi::MidiInputThread> input;
    InputLog log;
};

TEST_F(HidInput, TheHandleComesFromTheControllerEngineAndGoesBackAtTheEnd)
{
    ASSERT_TRUE(input->openDevice());
    EXPECT_EQ(hidFake->openHandles(), 1);
    EXPECT_TRUE(log.lines().isEmpty());  // no "running" for HID
    // The output side of the console shares the handle.
    hid::hid_device* shared = dj::midi::MidiController::instance()->getHIDHandleForDevice(hidConsole());
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(hidFake->openCalls(), 1);

    DebugLines lines;
    input->closeDevice();
    EXPECT_EQ(hidFake->openHandles(), 1);
    EXPECT_TRUE(lines.lines().contains(QStringLiteral("HID Input device closed")));
    EXPECT_TRUE(dj::midi::MidiController::instance()->closeHIDDevice(hidConsole()));
    EXPECT_EQ(hidFake->openHandles(), 0);
}

TEST_F(HidInput, ADeviceThatDoesNotOpenStopsTheThread)
{
    hidFake->refuseOpen(device, true);
    DebugLines lines;
    EXPECT_FALSE(input->openDevice());
    EXPECT_TRUE(input->stopRequested());
    EXPECT_TRUE(lines.lines().contains(QStringLiteral("HID Input device failed to open!")));
}

TEST_F(HidInput, AChangedFieldActsAndTheReportIsKeptAfterTheWalkButNotInLearnMode)
{
    ASSERT_TRUE(input->openDevice());
    const std::vector<unsigned char> half{0x01, 0x40, 0x00};
    EXPECT_EQ(turn(half), QStringList{faderLine(ACTION_level, 1, 16383)});
    EXPECT_EQ(input->previousReports().value(1), QByteArray("\x01\x40\x00", 3));
    EXPECT_TRUE(turn(half).isEmpty());

    // Learn mode: nothing is sent, nothing learned, the report not kept.
    global_settings.learn_mode = true;
    const std::vector<unsigned char> top{0x01, 0x7F, 0x00};
    EXPECT_TRUE(turn(top).isEmpty());
    global_settings.learn_mode = false;
    EXPECT_EQ(input->previousReports().value(1), QByteArray("\x01\x40\x00", 3));
    EXPECT_EQ(turn(top), QStringList{faderLine(ACTION_level, 1, 32766)});

    // Another field of the same report changing leaves the fader silent.
    EXPECT_TRUE(turn({0x01, 0x7F, 0x33}).isEmpty());
    input->closeDevice();
}

TEST_F(HidInput, AReadErrorWritesItsLinesEveryTurnAndTheLoopGoesOn)
{
    ASSERT_TRUE(input->openDevice());
    DebugLines lines;
    hidFake->failNextRead(device);
    hidFake->failNextRead(device);
    input->readTurn();
    input->readTurn();
    const QStringList errorLines{QStringLiteral("run"), QStringLiteral("Unable to hid_read_timeout()")};
    EXPECT_EQ(lines.lines(), errorLines + errorLines);
    EXPECT_EQ(turn({0x01, 0x10}), QStringList{faderLine(ACTION_level, 1, 4128)});
    input->closeDevice();
}

TEST_F(HidInput, ARunningThreadGivesItsHandleBack)
{
    input->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return hidFake->openHandles() == 1; }, 120000));
    hidFake->sendReport(device, {0x01, 0x7F});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log.lines().isEmpty(); }, 120000));
    input->stop();
    EXPECT_EQ(log.lines(), QStringList{faderLine(ACTION_level, 1, 32766)});
    EXPECT_EQ(hidFake->openHandles(), 0);
}

}  // namespace

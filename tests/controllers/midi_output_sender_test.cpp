// The sender thread of a master console over the fake MIDI back end and the
// pause seam of the master-state frames (no test measures time): the order of
// frames, pauses and LED writes, the GUI-side calls returning while a pause
// is held, the closing that writes out the queue first, and the waiting
// position messages that newer ones replace.
#include "master_state_support.h"
#include "output_device_support.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using dj::AUDIO_media_info;
using dj::AUDIO_song_position;
using dj::AudioMediaInfo;
using dj::CONSOLE_MESSAGE_toggle;
using dj::ConsoleAction;
using orvane::test::hexBytes;
using orvane::test::isMasterFrame;
using orvane::test::masterPayloads;
using orvane::test::outputBinding;
using orvane::test::outputConsole;
using orvane::test::PauseSeam;
using orvane::test::songPositions;

using orvane::test::channel3Identity;

// A media message of three frames: its payload and checksum take 245 to 366
// bytes.
QVariant threeFrameMedia()
{
    AudioMediaInfo info;
    info.title = QString(250, u't');
    return QVariant::fromValue(info);
}

// "frame" for a master-state frame, else the bytes.
QStringList timeline(const std::vector<::midi::FakeBackend::Write>& writes)
{
    QStringList lines;
    for (const auto& write : writes)
        lines << (isMasterFrame(write) ? QStringLiteral("frame") : hexBytes(write.bytes));
    return lines;
}

class MasterSender : public orvane::test::OutputDeviceTest {
protected:
    void SetUp() override
    {
        OutputDeviceTest::SetUp();
        setBindings(outputConsole(channel3Identity), {outputBinding(QStringLiteral("9{channel1}10{value}")),
                                                      outputBinding(QStringLiteral("9{channel1}11{value}"))});
    }
    std::unique_ptr<dj::midi::MidiOutputDevice> masterDevice()
    {
        return makeDevice(outputConsole(channel3Identity), {QStringLiteral("904001")}, {QStringLiteral("804000")},
                          true);
    }
    static void lightBoth(dj::midi::MidiOutputDevice& device)
    {
        for (ConsoleAction& binding : device.bindings())
            device.setMidiOutWithValue(127, binding, CONSOLE_MESSAGE_toggle);
    }
};

TEST_F(MasterSender, WritesTheFramesWithTheirPausesBeforeTheLedWritesThatFollow)
{
    PauseSeam seam(midiFake);
    auto device = masterDevice();
    device->received_audio_property_changed(AUDIO_media_info, 1, threeFrameMedia());
    lightBoth(*device);
    device.reset();
    EXPECT_EQ(timeline(midiFake->writes()),
              (QStringList{"90 40 01", "frame", "frame", "frame", "93 10 7F", "93 11 7F"}));
    EXPECT_EQ(seam.pauses(), (std::vector<std::string>{"pause 40 after 2 writes", "pause 40 after 3 writes",
                                                       "pause 40 after 4 writes"}));
    EXPECT_EQ(masterPayloads(midiFake->writes()).size(), 1);
}

TEST_F(MasterSender, TheGuiSideCallsReturnWhileThePauseIsHeld)
{
    PauseSeam seam(midiFake, true);
    auto device = masterDevice();
    device->received_audio_property_changed(AUDIO_media_info, 1, threeFrameMedia());
    seam.waitUntilHolding();
    lightBoth(*device);
    device->update_all_controls();
    EXPECT_TRUE(seam.holding());
    EXPECT_EQ(timeline(midiFake->writes()), (QStringList{"90 40 01", "frame"}));
    seam.open();
    device.reset();
    EXPECT_EQ(timeline(midiFake->writes()),
              (QStringList{"90 40 01", "frame", "frame", "frame", "93 10 7F", "93 11 7F", "B3 7F 7F"}));
}

TEST_F(MasterSender, ClosingWritesTheQueueBeforeTheLedsGoOffAndTheOnExitLines)
{
    PauseSeam seam(midiFake, true);
    auto device = masterDevice();
    device->received_audio_property_changed(AUDIO_media_info, 2, threeFrameMedia());
    seam.waitUntilHolding();
    lightBoth(*device);
    std::thread opener([&seam] { seam.open(); });
    device->DisconnectConsole();
    opener.join();
    EXPECT_EQ(timeline(midiFake->writes()), (QStringList{"90 40 01", "frame", "frame", "frame", "93 10 7F", "93 11 7F",
                                                         "93 10 00", "93 11 00", "80 40 00"}));
    EXPECT_EQ(midiFake->openStreams(), 0);
    device.reset();
    EXPECT_EQ(midiFake->writes().size(), 9u) << "nothing more once closed";
}

TEST_F(MasterSender, AWaitingPositionMessageIsReplacedByANewerOne)
{
    PauseSeam seam(midiFake);
    // Bring the shared last positions to two empty decks.
    makeDevice(outputConsole(), {}, {}, true)->received_audio_position_changed(AUDIO_song_position, 1, songPositions(-1, -1));
    seam.close();
    auto device = masterDevice();
    device->received_audio_property_changed(AUDIO_media_info, 1, threeFrameMedia());
    seam.waitUntilHolding();
    const std::size_t held = midiFake->writes().size();
    // While the first frame's pause is held: five positions, an LED write in
    // between, and another media message.
    device->received_audio_position_changed(AUDIO_song_position, 1, songPositions(1, -1));
    device->received_audio_position_changed(AUDIO_song_position, 1, songPositions(2, -1));
    device->setMidiOutWithValue(127, device->bindings()[0], CONSOLE_MESSAGE_toggle);
    device->received_audio_position_changed(AUDIO_song_position, 1, songPositions(3, -1));
    device->received_audio_property_changed(AUDIO_media_info, 2, QVariant::fromValue(AudioMediaInfo{}));
    device->received_audio_position_changed(AUDIO_song_position, 1, songPositions(4, 7));
    seam.open();
    device.reset();
    const auto writes = midiFake->writes();
    const std::vector<::midi::FakeBackend::Write> after(writes.begin() + std::ptrdiff_t(held), writes.end());
    // The position keeps the place of the first waiting one, with the newest
    // content; everything else keeps its place.
    EXPECT_EQ(timeline(after), (QStringList{"frame", "frame", "frame", "93 10 7F", "frame"}));
    const QList<QByteArray> payloads = masterPayloads(writes);
    ASSERT_GE(payloads.size(), 3);
    EXPECT_EQ(payloads[payloads.size() - 2], QByteArray(R"({ "A" : 4, "B" : 7, "ID" : 2 })"));
    EXPECT_EQ(payloads.back(), QByteArray(R"({ "B" : 0, "D" : 2, "ID" : 1, "L" : 0, "N" : "" })"));
}

}  // namespace

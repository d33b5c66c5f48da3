// The master-state messages of a master console over the fake MIDI back end:
// the position message on whole-second changes, the media message of a deck,
// their exact JSON text, the escapes, the titles outside ASCII, the cut of a
// long title, and the consoles that get none. QJsonDocument reads every
// payload back.
#include "controllers/master_state_messages.h"
#include "master_state_support.h"
#include "output_device_support.h"

#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

namespace {

using dj::AUDIO_media_info;
using dj::AUDIO_song_position;
using dj::AUDIO_visuals;
using orvane::test::masterPayloads;
using orvane::test::mediaInfo;
using orvane::test::songPositions;
using orvane::test::outputConsole;
using orvane::test::PauseSeam;

// Fixture for a master MIDI console. Each test starts with the shared last-sent positions reset to
// two empty decks. It records how far the fake's write log and the seam's pause log had got, so a
// test compares only what it caused itself.
class MasterState : public orvane::test::OutputDeviceTest {
protected:
    void SetUp() override
    {
        OutputDeviceTest::SetUp();
        // The seam is built on the fake back end before any device exists, and TearDown drops it
        // before the base teardown, in the reverse order.
        seam.emplace(midiFake);
        // The last sent positions are shared by every device for the whole
        // run: bring them back to two empty decks.
        auto settle = makeDevice(outputConsole(), {}, {}, true);
        // Two empty decks are sent here, so the first step of the position test ({-1, -1}) matches
        // what was last sent and writes nothing.
        settle->received_audio_position_changed(AUDIO_song_position, 1, songPositions(-1, -1));
        settle.reset();
        // Both marks are taken after the settling device is destroyed, so anything it wrote or
        // paused for falls before them.
        start = midiFake->writes().size();
        pausesAtStart = seam->pauses().size();
    }
    void TearDown() override
    {
        seam.reset();
        OutputDeviceTest::TearDown();
    }
    std::vector<::midi::FakeBackend::Write> writesSinceStart() const
    {
        const auto all = midiFake->writes();
        // Copies only the writes recorded after `start`. The cast to ptrdiff_t is needed for the
        // iterator arithmetic.
        return {all.begin() + std::ptrdiff_t(start), all.end()};
    }
    // Waits until the sender has made `count` pauses since the start (each
    // position message is one frame and one pause).
    void waitForPauses(std::size_t count)
    {
        // Polls every 100 µs. After 100000 turns (about ten seconds of sleeping) the ASSERT fails
        // the test and returns from this method.
        for (int turns = 0; seam->pauses().size() < pausesAtStart + count; ++turns) {
            ASSERT_LT(turns, 100000) << "the sender did not write";
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }

    std::optional<PauseSeam> seam;
    std::size_t start = 0;
    std::size_t pausesAtStart = 0;
};

TEST_F(MasterState, SendsThePositionsWhenAWholeSecondChanges)
{
    struct Step {
        double deck1, deck2;
        const char* sent;  // null: nothing
    };
    // A message goes out only when a deck's whole second changes. 0.5 and 0.99 stay at 0, but 1.0
    // sends A = 1. At 65.95 the message is sent because B goes from -1 to 30. At 65.99 and 12.9
    // both whole seconds (65, 12) are unchanged, so nothing is sent. NaN on deck 1 is sent as -1.
    const Step steps[] = {
        {-1, -1, nullptr},  // both decks empty
        {0.0, -1, R"({ "A" : 0, "B" : -1, "ID" : 2 })"},  // a track loaded on deck 1
        {0.5, -1, nullptr},
        {0.99, -1, nullptr},
        {1.0, -1, R"({ "A" : 1, "B" : -1, "ID" : 2 })"},
        {65.9, -1, R"({ "A" : 65, "B" : -1, "ID" : 2 })"},
        {65.95, 30.5, R"({ "A" : 65, "B" : 30, "ID" : 2 })"},
        {65.97, 12.2, R"({ "A" : 65, "B" : 12, "ID" : 2 })"},  // deck 2 sought back
        {65.99, 12.9, nullptr},
        {std::nan(""), -1, R"({ "A" : -1, "B" : -1, "ID" : 2 })"},
    };
    auto device = makeDevice(outputConsole(), {}, {}, true);
    QList<QByteArray> expected;
    for (const Step& step : steps) {
        device->received_audio_position_changed(AUDIO_song_position, 1, songPositions(step.deck1, step.deck2));
        if (step.sent) {
            expected << QByteArray(step.sent);
            // Waiting for each message's pause before the next step makes every message go out
            // before the following position arrives.
            waitForPauses(std::size_t(expected.size()));
        }
    }
    // Other properties of the position signal are no positions.
    device->received_audio_position_changed(AUDIO_visuals, 1, songPositions(7, 7));
    device.reset();
    EXPECT_EQ(masterPayloads(writesSinceStart()), expected);
    // expected[2] is the A = 65 message: `{ "A" : 65, "B" : -1, "ID" : 2 }` is 32 characters,
    // which pins the exact spacing.
    EXPECT_EQ(expected[2].size(), 32);
}

TEST_F(MasterState, SendsTheMediaMessageOfADeckExactly)
{
    struct Row {
        int deck;
        QString title;
        float bpm;
        double length;
        QByteArray sent;
    };
    const QString cafe = QStringLiteral("Caf\u00e9");
    const QString headphones = QStringLiteral("Go ") + QString::fromUcs4(U"\U0001F3A7");
    // B is rounded and L is truncated: bpm 127.6 gives 128 and 120.4 gives 120, while length 215.4
    // gives 215 and 1.9 gives 1.
    const QList<Row> rows = {
        {2, QString(), 0.0f, 0.0, R"({ "B" : 0, "D" : 2, "ID" : 1, "L" : 0, "N" : "" })"},
        {1, QStringLiteral("Title"), 127.6f, 215.4, R"({ "B" : 128, "D" : 1, "ID" : 1, "L" : 215, "N" : "Title" })"},
        {1, QStringLiteral("a\"b\\c\nd"), 90.0f, 60.0, R"({ "B" : 90, "D" : 1, "ID" : 1, "L" : 60, "N" : "a\"b\\c\nd" })"},
        {2, cafe, 120.4f, 1.9, R"({ "B" : 120, "D" : 2, "ID" : 1, "L" : 1, "N" : "Caf\u00e9" })"},
        {1, headphones, 0.0f, 0.0, R"({ "B" : 0, "D" : 1, "ID" : 1, "L" : 0, "N" : "Go \ud83c\udfa7" })"},
    };
    auto device = makeDevice(outputConsole(), {}, {}, true);
    for (const Row& row : rows)
        device->received_audio_property_changed(AUDIO_media_info, row.deck, mediaInfo(row.title, row.bpm, row.length));
    device.reset();
    const QList<QByteArray> payloads = masterPayloads(writesSinceStart());
    ASSERT_EQ(payloads.size(), rows.size());
    // The empty-title row `{ "B" : 0, "D" : 2, "ID" : 1, "L" : 0, "N" : "" }` is 49 characters.
    EXPECT_EQ(payloads[0].size(), 49);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(payloads[i], rows[i].sent);
        // Parsing each payload back checks that the escapes decode to the original title and deck.
        const QJsonObject object = QJsonDocument::fromJson(payloads[i]).object();
        EXPECT_EQ(object.value(QStringLiteral("N")).toString(), rows[i].title) << i;
        EXPECT_EQ(object.value(QStringLiteral("D")).toInt(), rows[i].deck) << i;
    }
}

TEST_F(MasterState, CutsALongTitleTo256CharactersKeepingASurrogatePairWhole)
{
    const QString pair = QString::fromUcs4(U"\U0001F3A7");
    const QString longTitle = QString(10000, u'x');
    // 255 'y' put the pair in UTF-16 units 256 and 257, so a plain cut at 256 would split it. The
    // expected title keeps the whole pair (257 units) and drops "zzz".
    const QString pairAtCut = QString(255, u'y') + pair + QStringLiteral("zzz");
    auto device = makeDevice(outputConsole(), {}, {}, true);
    device->received_audio_property_changed(AUDIO_media_info, 1, mediaInfo(longTitle, 0, 0));
    device->received_audio_property_changed(AUDIO_media_info, 2, mediaInfo(pairAtCut, 0, 0));
    device.reset();
    const QList<QByteArray> payloads = masterPayloads(writesSinceStart());
    ASSERT_EQ(payloads.size(), 2);
    // A 10000-character title comes back cut to exactly 256.
    EXPECT_EQ(QJsonDocument::fromJson(payloads[0]).object().value(QStringLiteral("N")).toString(), QString(256, u'x'));
    EXPECT_EQ(QJsonDocument::fromJson(payloads[1]).object().value(QStringLiteral("N")).toString(),
              QString(255, u'y') + pair);
}

TEST_F(MasterState, OnlyAMasterMidiConsoleGetsThem)
{
    // The final argument false makes a console that is not master: neither message may reach it.
    auto plain = makeDevice(outputConsole(), {}, {}, false);
    plain->received_audio_property_changed(AUDIO_media_info, 1, mediaInfo(QStringLiteral("Title"), 120, 100));
    plain->received_audio_position_changed(AUDIO_song_position, 1, songPositions(3, 4));
    plain.reset();

    auto hidMaster = makeDevice(orvane::test::hidOutputConsole(), {}, {}, true);
    // The HID master is asserted open, so the missing writes below cannot come from a failed open.
    ASSERT_TRUE(hidMaster->isOpen());
    hidMaster->received_audio_property_changed(AUDIO_media_info, 1, mediaInfo(QStringLiteral("Title"), 120, 100));
    hidMaster->received_audio_position_changed(AUDIO_song_position, 1, songPositions(5, 6));
    hidMaster.reset();

    EXPECT_TRUE(writesSinceStart().empty());
    EXPECT_TRUE(hidWrites().isEmpty());
    // No pause either: the sender never started for these consoles.
    EXPECT_EQ(seam->pauses().size(), pausesAtStart);
}

TEST(MasterStatePayload, WritesEveryCharacterOutsideAsciiAsAnEscape)
{
    const QString text = QStringLiteral("\"\u00e9\u20ac") + QString::fromUcs4(U"\U0001F3A7");
    const QByteArray ascii = dj::midi::asciiJson(text.toUtf8());
    EXPECT_EQ(ascii, QByteArray(R"("\u00e9\u20ac\ud83c\udfa7)"));
    // -0.5 truncates toward zero. Values beyond qint64 clamp to its limits, as the next two lines
    // check.
    EXPECT_EQ(dj::midi::wholeSeconds(-0.5), 0);
    EXPECT_EQ(dj::midi::wholeSeconds(1e300), std::numeric_limits<qint64>::max());
    EXPECT_EQ(dj::midi::wholeSeconds(-1e300), std::numeric_limits<qint64>::min());
}

}  // namespace

// The identity request of a rescan against the fake MIDI back end: the reply
// arriving at once, in pieces, after stray bytes or an echo, replies that are
// not accepted, ports that are not asked, and fuzzed event streams and
// hexadecimal lines. The waits run on a test clock, so five attempts of up to
// two seconds take milliseconds.
#include "controllers/midi_utils.h"
#include "midi_utils_test_support.h"
#include "support/debug_lines.h"

#include <QtCore/QByteArray>
#include <QtCore/QRandomGenerator>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using dj::midi::MidiUtils;
using orvane::test::DebugLines;
using Bytes = std::vector<unsigned char>;

const Bytes reply = {0xF0, 0x7E, 0x00, 0x06, 0x02, 0x7D, 0x00, 0x00, 0x10,
                     0x00, 0x20, 0x00, 0x01, 0x02, 0x03, 0x04, 0xF7};
const QString replyText = QStringLiteral("F07E0006027D00001000200001020304F7");
const Bytes request = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};

std::vector<midi::PmEvent> events(const Bytes& bytes) { return midi::FakeBackend::sysexEvents(bytes, 0); }

class IdentityRequest : public orvane::test::FakeMidiPorts {
protected:
    void SetUp() override
    {
        FakeMidiPorts::SetUp();
        fake->addLoopback();
        fake->addPort("Deck Console", true, true);
        fake->addPort("Pad In", true, false);
        fake->addPort("Pad Out", false, true);
        midi::Pm_Initialize();
        clock.install();
    }

    // Asks the console and checks what every request leaves behind: the
    // request written once on its output and both ports closed again.
    QString ask()
    {
        const std::size_t writesBefore = fake->writes().size();
        const int opensBefore = fake->opens();
        start = clock.now;
        const QString answer = MidiUtils::getSysex(idOf("Deck Console", true), idOf("Deck Console", false));
        EXPECT_EQ(fake->opens() - opensBefore, 2);
        EXPECT_EQ(fake->openStreams(), 0) << "both ports are closed afterwards";
        const auto writes = fake->writes();
        EXPECT_EQ(writes.size(), writesBefore + 1);
        if (writes.size() == writesBefore + 1) {
            EXPECT_EQ(writes.back().port, "Deck Console");
            EXPECT_EQ(writes.back().bytes, request);
        }
        return answer;
    }

    // Events of the console at a time after the start of the request.
    void deliver(double after, const Bytes& bytes) { clock.deliver(clock.now + after, "Deck Console", events(bytes)); }

    orvane::test::UtilsClock clock{fake};
    double start = 0;
};

TEST_F(IdentityRequest, ReplyIsAcceptedWhetherItArrivesAtOnceOrInPieces)
{
    for (const bool pieces : {false, true}) {
        SCOPED_TRACE(pieces ? "in pieces" : "at once");
        DebugLines lines;
        if (pieces) {
            for (std::size_t i = 0; i < reply.size(); i += 4) {
                const auto from = reply.begin() + long(i);
                deliver(0.010 + 0.003 * double(i),
                        Bytes(from, from + long(std::min<std::size_t>(4, reply.size() - i))));
            }
        } else {
            deliver(0.010, reply);
        }
        EXPECT_EQ(ask(), replyText);
        EXPECT_EQ(DebugLines::lines().filter(QStringLiteral("Sending 6 byte sysex message.")).size(), 1);
        EXPECT_EQ(DebugLines::lines()
                      .filter(QStringLiteral("Controller responded with Sysex \"F07E0006027D00001000200001020304F7\""))
                      .size(),
                  1);
        EXPECT_EQ(DebugLines::lines().filter(QStringLiteral("Waiting for Sysex Response")).size(), 0);
        EXPECT_LT(clock.now - start, 0.1) << "the reading ends at the reply's F7";
    }
}

TEST_F(IdentityRequest, StrayByteIsDroppedAndCollectingStartsAtTheNextF0)
{
    DebugLines lines;
    Bytes stray = {0x3C};
    stray.insert(stray.end(), reply.begin(), reply.end());
    deliver(0.010, stray);
    EXPECT_EQ(ask(), replyText);
    EXPECT_EQ(
        DebugLines::lines().filter(QStringLiteral("a valid sysex must start with F0 but \"3c\" was received")).size(),
        1);
    EXPECT_EQ(DebugLines::lines().filter(QStringLiteral("a valid sysex must start with F0")).size(), 1);
}

TEST_F(IdentityRequest, EchoingDeviceIsReadInTheSecondAttempt)
{
    DebugLines lines;
    deliver(0.002, request);
    deliver(0.500, reply);
    EXPECT_EQ(ask(), replyText);
    EXPECT_EQ(DebugLines::lines().filter(QStringLiteral("Waiting for Sysex Response   \"F07E7F0601F7\"")).size(), 1);
    EXPECT_EQ(DebugLines::lines().filter(QStringLiteral("Controller responded with Sysex")).size(), 1);
}

TEST_F(IdentityRequest, ReplyOfALaterAttemptIsStillAccepted)
{
    DebugLines lines;
    deliver(4.5, reply);  // attempts end at the whole seconds 102 and 104
    EXPECT_EQ(ask(), replyText);
    EXPECT_EQ(DebugLines::lines().filter(QStringLiteral("Waiting for Sysex Response")).size(), 2);
}

// An attempt's deadline that passes between two events of the reply (on a
// busy machine the reading thread can stall for a second between them) must
// neither take the reply's first bytes as the whole identity nor drop the
// rest as bytes without an F0: the next attempt carries the message on.
TEST_F(IdentityRequest, ReplySplitByAnAttemptsDeadlineIsCarriedIntoTheNextAttempt)
{
    for (const long split : {4L, 8L, 16L}) {
        SCOPED_TRACE(split);
        clock.now = 100.25;
        DebugLines lines;
        clock.deliver(101.99, "Deck Console", events(Bytes(reply.begin(), reply.begin() + split)));
        clock.deliver(102.01, "Deck Console", events(Bytes(reply.begin() + split, reply.end())));
        EXPECT_EQ(ask(), replyText);
        const QString head = replyText.left(2 * split);
        EXPECT_EQ(DebugLines::lines().filter(QStringLiteral("Waiting for Sysex Response   \"%1\"").arg(head)).size(), 1);
        EXPECT_EQ(DebugLines::lines().filter(QStringLiteral("Controller responded with Sysex \"%1\"").arg(replyText)).size(),
                  1);
        EXPECT_LT(clock.now, 102.1) << "the second attempt ends at the reply's F7";
    }
}

TEST_F(IdentityRequest, RepliesThatAreNotAcceptedLeaveTheLaterAttemptsEmpty)
{
    Bytes otherSubId = reply;
    otherSubId[4] = 0x03;
    const Bytes tooShort = {0xF0, 0x7E, 0x00, 0x06, 0x02, 0xF7};
    struct Case {
        const char* name;
        std::vector<std::pair<double, Bytes>> deliveries;  // at a time of the clock
        bool staleBeforeRequest = false;
    };
    const Case cases[] = {
        {"sub-ids other than 06 02", {{100.3, otherSubId}}},
        {"shorter than sixteen digits", {{100.3, tooShort}}},
        {"waiting before the request", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clock.now = 100.25;
        DebugLines lines;
        if (c.staleBeforeRequest)
            fake->send("Deck Console", events(reply));
        for (const auto& [at, bytes] : c.deliveries)
            clock.deliver(at, "Deck Console", events(bytes));
        EXPECT_EQ(ask(), QString());
        EXPECT_EQ(DebugLines::lines().filter(QStringLiteral("Waiting for Sysex Response")).size(), 5);
        EXPECT_EQ(DebugLines::lines().filter(QStringLiteral("Controller responded")).size(), 0);
        // Five attempts, each up to the second after next (one ended early by
        // an F7 at most).
        EXPECT_GE(clock.now, 108.0);
        EXPECT_LT(clock.now, 110.01);
    }
}

TEST_F(IdentityRequest, OversizedReplyIsCutAtItsLimit)
{
    Bytes flood(reply.begin(), reply.end() - 1);
    flood.resize(5000, 0x11);
    flood.push_back(0xF7);
    deliver(0.010, flood);
    const QString answer = ask();
    EXPECT_EQ(answer.size(), 512);
    EXPECT_TRUE(answer.startsWith(replyText.left(30)));
}

TEST_F(IdentityRequest, PortsThatCannotAnswerAreNotOpenedNorWaitedFor)
{
    struct Case {
        const char* name;
        midi::PmDeviceID input, output;
    };
    const Case cases[] = {
        {"loopback client", idOf("Midi Through Port-0", true), idOf("Midi Through Port-0", false)},
        {"loopback output", idOf("Deck Console", true), idOf("Midi Through Port-0", false)},
        {"no input port", -1, idOf("Deck Console", false)},
        {"no output port", idOf("Deck Console", true), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double before = clock.now;
        EXPECT_EQ(MidiUtils::getSysex(c.input, c.output), QString());
        EXPECT_EQ(fake->opens(), 0);
        EXPECT_TRUE(fake->writes().empty());
        EXPECT_EQ(clock.now, before);
        EXPECT_TRUE(clock.sleeps.empty());
    }

    // A port that does not open: nothing can arrive, so nothing is waited for.
    fake->refuseOpen("Pad In", "Device busy");
    EXPECT_EQ(MidiUtils::getSysex(idOf("Pad In", true), idOf("Pad Out", false)), QString());
    EXPECT_TRUE(fake->writes().empty());
    EXPECT_EQ(fake->openStreams(), 0);
    EXPECT_TRUE(clock.sleeps.empty());
}

// Random event streams into the identity collection and random text into
// the two line senders: the collection gives nothing or hexadecimal text
// starting with F0, and a line is written whole or refused with -9994.
TEST_F(IdentityRequest, FuzzedEventStreamsAndLines)
{
    QRandomGenerator random(135);
    clock.secondsPerMillisecond = 0.25;  // big steps: few pauses per attempt
    const QRegularExpression collected(QStringLiteral("^F0([0-9A-F]{2})*$"));
    const unsigned char pool[] = {0xF0, 0xF7, 0x7E, 0x06, 0x02, 0x00, 0x7F, 0x80, 0xFF, 0x3C};
    for (int input = 0; input < 10000; ++input) {
        DebugLines lines;
        const int deliveries = random.bounded(7);
        for (int d = 0; d < deliveries; ++d) {
            std::vector<midi::PmEvent> stream(std::size_t(random.bounded(1, 6)));
            for (midi::PmEvent& e : stream) {
                if (random.bounded(3) == 0) {
                    e.message = midi::PmMessage(random.generate());
                    continue;
                }
                for (int b = 0; b < 4; ++b) {
                    const int byte = random.bounded(2) ? pool[random.bounded(int(sizeof pool))] : random.bounded(256);
                    e.message |= midi::PmMessage(std::uint32_t(byte) << (8 * b));
                }
            }
            clock.deliver(clock.now + random.bounded(10.0), "Deck Console", stream);
        }
        const QString answer = MidiUtils::getSysex(idOf("Deck Console", true), idOf("Deck Console", false));
        ASSERT_TRUE(answer.isEmpty() || collected.match(answer).hasMatch()) << input << ' ' << answer.toStdString();
        ASSERT_LE(answer.size(), 512);
        ASSERT_EQ(fake->openStreams(), 0);
    }

    // Lines go to a fresh fake every hundred inputs, so that its record of
    // writes stays short.
    std::shared_ptr<midi::FakeBackend> lineFake;
    midi::PortMidiStream* stream = nullptr;
    const QString digits = QStringLiteral("0123456789abcdefABCDEF");
    const QString others = QStringLiteral(" xX+-G\u00BD\uFF10");
    auto isHex = [&](const QString& text, qsizetype at, qsizetype n) {
        if (at < 0 || at + n > text.size())
            return false;
        for (qsizetype i = at; i < at + n; ++i) {
            if (!digits.contains(text[i]))
                return false;
        }
        return true;
    };
    auto byteAt = [](const QString& text, qsizetype at) { return text.mid(at, 2).toUInt(nullptr, 16); };
    for (int input = 0; input < 10000; ++input) {
        if (input % 100 == 0) {
            lineFake = std::make_shared<midi::FakeBackend>();
            lineFake->addPort("Line Port", false, true);
            midi::setBackend(lineFake);
            midi::Pm_Initialize();
            stream = openOutput("Line Port");
        }
        const bool sysex = input % 2 == 0;
        QString line;
        const int length = random.bounded(sysex ? 40 : 10);
        if (random.bounded(3) == 0) {
            line = sysex ? QStringLiteral("F0") : QStringLiteral("90");
            while (line.size() < length)
                line += random.bounded(8) == 0 ? QStringLiteral("F7")
                                               : QString::number(random.bounded(0x80) | 0x100, 16).right(2);
        }
        while (line.size() < length)
            line +=
                random.bounded(20) == 0 ? others[random.bounded(others.size())] : digits[random.bounded(digits.size())];

        const std::size_t before = lineFake->writes().size();
        const int result = sysex ? MidiUtils::sendSysex(stream, line) : MidiUtils::sendMIDI(stream, line);
        const auto writes = lineFake->writes();
        ASSERT_LE(writes.size(), before + 1);
        Bytes expected;
        if (sysex && isHex(line, 0, 30) && byteAt(line, 0) == 0xF0) {
            for (qsizetype i = 0; i < 15; ++i) {
                expected.push_back(static_cast<unsigned char>(byteAt(line, 2 * i)));
                if (expected.back() == 0xF7 || (i > 0 && expected.back() > 0x7F))
                    break;
            }
            if (expected.back() != 0xF7)
                expected.clear();
        }
        if (!sysex && line.size() >= 6 && isHex(line, 0, 4) && isHex(line, line.size() - 2, 2)) {
            expected = {static_cast<unsigned char>(byteAt(line, 0)), static_cast<unsigned char>(byteAt(line, 2)),
                        static_cast<unsigned char>(byteAt(line, line.size() - 2))};
            if (expected[0] < 0x80 || expected[0] > 0xEF || expected[1] > 0x7F || expected[2] > 0x7F)
                expected.clear();
            else if ((expected[0] & 0xF0) == 0xC0 || (expected[0] & 0xF0) == 0xD0)
                expected.pop_back();  // program change and channel pressure carry one data byte
        }
        if (expected.empty()) {
            ASSERT_EQ(result, midi::pmBadData) << line.toStdString();
            ASSERT_EQ(writes.size(), before) << line.toStdString();
        } else {
            ASSERT_EQ(result, midi::pmNoError) << line.toStdString();
            ASSERT_EQ(writes.size(), before + 1) << line.toStdString();
            ASSERT_EQ(writes.back().bytes, expected) << line.toStdString();
            ASSERT_LE(writes.back().bytes.size(), 15u);
        }
    }
}

}  // namespace

// Controller message patterns: parsing a pattern text, building one from a
// received message, matching messages on a console's channel, and the
// byte-order swap between text order and wire order.
#include "controllers/types/midi_message_parser.h"

#include <QtCore/QRandomGenerator>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <climits>

namespace {

using dj::midi_endian_reverse;
using dj::MidiMessageParser;

// Debug and warning lines written while it lives.
class PatternLines {
public:
    // Clears the shared list before taking over the message handler, so each instance sees only
    // the lines written during its own life. The previous handler is put back on destruction.
    PatternLines()
    {
        lines().clear();
        m_previous = qInstallMessageHandler(&PatternLines::record);
    }
    ~PatternLines() { qInstallMessageHandler(m_previous); }
    // Copies are deleted so that the previous handler is restored exactly once.
    PatternLines(const PatternLines&) = delete;
    PatternLines& operator=(const PatternLines&) = delete;

    // A function-local static, because a handler is a plain function pointer and record has no
    // object to write into; every instance shares this one list.
    static QStringList& lines()
    {
        static QStringList captured;
        return captured;
    }

private:
    static void record(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        // Warnings carry a "warning: " prefix; debug and other lines are stored bare.
        lines().append((type == QtWarningMsg ? QStringLiteral("warning: ") : QString()) + text);
    }
    QtMessageHandler m_previous = nullptr;
};

// Parses by assigning the text; the constructor taking a number instead builds the pattern from a
// message.
MidiMessageParser parsed(const QString& text)
{
    MidiMessageParser pattern;
    pattern = text;
    return pattern;
}

// A text-order message (0xSSDDVV) as the MIDI layer delivers it.
constexpr unsigned int wire(unsigned int textOrder) { return midi_endian_reverse(textOrder); }

// The pattern never answers with a value, on any channel, for these messages.
void expectNoMatch(const MidiMessageParser& pattern, std::initializer_list<unsigned int> textOrderMessages)
{
    // Covers channels -1 and 127 as well as the console channels 0, 1, 5 and 15.
    for (unsigned int message : textOrderMessages) {
        for (int channel : {-1, 0, 1, 5, 15, 127}) {
            EXPECT_EQ(pattern.match(wire(message), channel), -1)
                << pattern.getText().toStdString() << " message " << std::hex << message << std::dec << " channel "
                << channel;
        }
    }
}

TEST(MidiMessagePattern, ParsesPlaceholdersIntoValueAndMasks)
{
    struct Case {
        MidiMessageParser pattern;
        bool valid;
        unsigned int value, channelMask, valueMask, compareMask;
        int fixedChannel, channelOffset;
    };
    // Value and masks are in wire order, with the status in the low byte. "B{channel1}7F{value}"
    // reads as B0 7F 00 with its placeholders zeroed, so the value is 0x7FB0. The channel mask
    // 0x0F covers the status low digit, and the value mask 0xFF0000 covers data 2. The compare
    // mask is everything else, top byte included. A fixed text frees data 2 as well, so its 7F is
    // not compared.
    const Case cases[] = {
        {parsed(QStringLiteral("B{channel1}7F{value}")), true, 0x7FB0, 0x0F, 0xFF0000, 0xFF00FFF0, -1, 0},
        {parsed(QStringLiteral("90 3C 7F")), true, 0x7F3C90, 0, 0xFF0000, 0xFF00FFFF, 0, -1},
        {MidiMessageParser(0x903C7Fu), true, 0x7F3C90, 0, 0xFF0000, 0xFF00FFFF, 0, -1},
        {MidiMessageParser(), false, 0, 0, 0, 0, -1, -1},
    };
    // fixedChannel is -1 when there is a channel placeholder and the status low digit otherwise.
    // channelOffset is N - 1 for {channelN} and -1 when there is no placeholder or no pattern.
    for (const Case& c : cases) {
        const std::string name = c.pattern.getText().toStdString();
        EXPECT_EQ(c.pattern.isValid(), c.valid) << name;
        EXPECT_EQ(c.pattern.getValue(), c.value) << name;
        EXPECT_EQ(c.pattern.getChannelMask(), c.channelMask) << name;
        EXPECT_EQ(c.pattern.getValueMask(), c.valueMask) << name;
        EXPECT_EQ(c.pattern.getCompareMask(), c.compareMask) << name;
        EXPECT_EQ(c.pattern.getFixedChannel(), c.fixedChannel) << name;
        EXPECT_EQ(c.pattern.getChannelOffset(), c.channelOffset) << name;
    }
    EXPECT_EQ(parsed(QStringLiteral("B{channel1}7F{value}")).getText(), QStringLiteral("B{channel1}7F{value}"));
    EXPECT_TRUE(MidiMessageParser().getText().isEmpty());
    // A default pattern holds no message and answers -1 to anything.
    expectNoMatch(MidiMessageParser(), {0x000000, 0x903C7F});
}

TEST(MidiMessagePattern, MatchesOnTheConsolesChannel)
{
    const MidiMessageParser fromMessage(0x903C7Fu);
    struct Case {
        MidiMessageParser pattern;
        unsigned int message;  // text order
        int channel;
        int expected;
    };
    // match takes the message in wire order and gives the low seven bits of data 2, or -1. Channel
    // -1 skips the channel digit; 127 accepts any digit for a {channelN} pattern but not for a
    // bare {channel}.
    const Case cases[] = {
        {parsed(QStringLiteral("B{channel1}7F{value}")), 0xB37F40, 3, 0x40},
        {parsed(QStringLiteral("B{channel1}7F{value}")), 0xB37F40, 127, 0x40},
        {parsed(QStringLiteral("B{channel1}7F{value}")), 0xB37F40, 2, -1},
        {parsed(QStringLiteral("B{channel1}7F{value}")), 0xB37F40, -1, 0x40},
        {parsed(QStringLiteral("B{channel1}7F{value}")), 0xB37E40, 3, -1},  // other data 1
        {parsed(QStringLiteral("B{channel1}7F{value}")), 0x937F40, 3, -1},  // other status
        // Without a placeholder the status low digit is compared, whatever the channel.
        {parsed(QStringLiteral("90 3C 7F")), 0x903C01, 0, 1},
        {parsed(QStringLiteral("90 3C 7F")), 0x903C01, 9, 1},
        {parsed(QStringLiteral("90 3C 7F")), 0x903C01, -1, 1},
        {parsed(QStringLiteral("90 3C 7F")), 0x913C01, 0, -1},
        {parsed(QStringLiteral("90 3C 7F")), 0x913C01, 1, -1},
        {parsed(QStringLiteral("90 3C 7F")), 0x913C01, 127, -1},
        {parsed(QStringLiteral("90 3C 7F")), 0x913C01, -1, -1},
        // {channel2} follows the console one channel up.
        {parsed(QStringLiteral("9{channel2}3C{value}")), 0x913C64, 0, 0x64},
        {parsed(QStringLiteral("9{channel2}3C{value}")), 0x903C64, 0, -1},
        {parsed(QStringLiteral("9{channel2}3C{value}")), 0x9F3C64, 14, 0x64},
        // The sum is not wrapped at 16.
        {parsed(QStringLiteral("9{channel2}3C{value}")), 0x903C64, 15, -1},
        // A bare {channel} answers only when channels are ignored.
        {parsed(QStringLiteral("9{channel}3C{value}")), 0x953C10, -1, 0x10},
        {parsed(QStringLiteral("9{channel}3C{value}")), 0x953C10, 5, -1},
        {parsed(QStringLiteral("9{channel}3C{value}")), 0x953C10, 127, -1},
        // {value} on data 1: data 1 is free, data 2 is compared and returned.
        {parsed(QStringLiteral("B{channel1}{value}00")), 0xB12A00, 1, 0},
        {parsed(QStringLiteral("B{channel1}{value}00")), 0xB17F00, 1, 0},
        {parsed(QStringLiteral("B{channel1}{value}00")), 0xB12A01, 1, -1},
        // Built from a message: that note with any velocity on channel 0 only.
        {fromMessage, 0x903C05, 0, 5},
        {fromMessage, 0x903C7F, 0, 0x7F},
        {fromMessage, 0x913C05, 1, -1},
        {fromMessage, 0x903D05, 0, -1},
        // Only 7 bits of data 2 are returned.
        {parsed(QStringLiteral("B{channel1}7F{value}")), 0xB37FFF, 3, 0x7F},
    };
    // The table holds messages in text order; they are swapped to wire order only here.
    for (const Case& c : cases) {
        EXPECT_EQ(c.pattern.match(wire(c.message), c.channel), c.expected)
            << c.pattern.getText().toStdString() << " message " << std::hex << c.message << std::dec << " channel "
            << c.channel;
    }
}

// Text from a number is three zero-padded lowercase hex pairs with blanks, so 0x3C7F becomes "00
// 3c 7f". fixedChannel is the status low digit, so 0xBF gives 15.
TEST(MidiMessagePattern, BuildsItsTextFromAMessage)
{
    EXPECT_EQ(MidiMessageParser(0x903C7Fu).getText(), QStringLiteral("90 3c 7f"));
    EXPECT_EQ(MidiMessageParser(0x3C7Fu).getText(), QStringLiteral("00 3c 7f"));
    EXPECT_EQ(MidiMessageParser(0u).getText(), QStringLiteral("00 00 00"));
    EXPECT_EQ(MidiMessageParser(0xBF0102u).getFixedChannel(), 15);
}

// A number with bits above 24 still makes a valid pattern and logs one warning. Its text is
// unpadded hex without blanks, and it matches nothing, checked on five chosen messages and on 2000
// random 24-bit ones drawn with a fixed seed.
TEST(MidiMessagePattern, AMessageWiderThan24BitsWarnsAndMatchesNothing)
{
    PatternLines lines;
    const MidiMessageParser wide(0x1903C7Fu);
    EXPECT_EQ(PatternLines::lines(), QStringList{QStringLiteral("warning: received MIDI message biger then 24 bits")});
    EXPECT_TRUE(wide.isValid());
    EXPECT_EQ(wide.getText(), QStringLiteral("1903c7f"));
    expectNoMatch(wide, {0x903C7F, 0x7F3C90, 0x903C00, 0x000000, 0xFFFFFF});
    QRandomGenerator random(104);
    for (int i = 0; i < 2000; ++i) {
        const unsigned int message = random.generate() & 0xFFFFFFu;
        ASSERT_EQ(wide.match(message, -1), -1) << std::hex << message;
    }
}

// Each rejected text stays as given, leaves exactly one debug line and matches nothing. The line
// shows the text with blanks removed and placeholders replaced, so "B{channel1}7F{value}1" shows
// as "B07F001". Five characters, seven or none all give the same "longer then 6 chars" wording.
TEST(MidiMessagePattern, TextsThatDoNotParseAreInvalidWithOneDebugLine)
{
    struct Case {
        QString text;
        QString line;  // the exact debug line; empty: only its beginning is checked
    };
    // A valid pattern with 100000 zeros appended; its debug line is checked only by its start.
    const QString longText = QStringLiteral("B07F00") + QString(100000, u'0');
    const Case cases[] = {
        {QStringLiteral("B07F0"),
         QStringLiteral("invalid midi message \"B07F0\" converted to \"B07F0\" which is longer then 6 chars")},
        {QStringLiteral("B07F000"),
         QStringLiteral("invalid midi message \"B07F000\" converted to \"B07F000\" which is longer then 6 chars")},
        {QStringLiteral("B0 7F 0"),
         QStringLiteral("invalid midi message \"B0 7F 0\" converted to \"B07F0\" which is longer then 6 chars")},
        {QStringLiteral("B{channel1}7F{value}1"),
         QStringLiteral("invalid midi message \"B{channel1}7F{value}1\" converted to \"B07F001\" which is longer "
                        "then 6 chars")},
        {QString(), QStringLiteral("invalid midi message \"\" converted to \"\" which is longer then 6 chars")},
        {QStringLiteral("9{channelX}3C{value}"),
         QStringLiteral("invalid channel number in midi message \"9{channelX}3C{value}\"")},
        {QStringLiteral("B{channel17F00"), QStringLiteral("invalid channel number in midi message \"B{channel17F00\"")},
        {QStringLiteral("B{channel-2147483648}7F{value}"),
         QStringLiteral("invalid channel number in midi message \"B{channel-2147483648}7F{value}\"")},
        {QStringLiteral("B{channel99999999999999999999}7F{value}"),
         QStringLiteral("invalid channel number in midi message \"B{channel99999999999999999999}7F{value}\"")},
        {QStringLiteral("B{channel+}7F{value}"),
         QStringLiteral("invalid channel number in midi message \"B{channel+}7F{value}\"")},
        {QStringLiteral("GG0000"),
         QStringLiteral("invalid midi message \"GG0000\" converted to \"GG0000\" which is not a hex number")},
        {QStringLiteral("0x1234"),
         QStringLiteral("invalid midi message \"0x1234\" converted to \"0x1234\" which is not a hex number")},
        {QStringLiteral("+B07F0"),
         QStringLiteral("invalid midi message \"+B07F0\" converted to \"+B07F0\" which is not a hex number")},
        {QStringLiteral("B0\t7F00"), QStringLiteral("invalid midi message")},
        {QString::fromUtf8("\xef\xbc\xa2\xef\xbc\x90\xef\xbc\x97\xef\xbc\xa6\xef\xbc\x90\xef\xbc\x90"),
         QStringLiteral("invalid midi message")},  // full-width digits
        {QString::fromUtf8("B{channel\xd9\xa3}7F{value}"), QStringLiteral("invalid channel number in midi message")},
        {QStringLiteral("B0{value}{value}"), QStringLiteral("invalid midi message")},
        {longText, QStringLiteral("invalid midi message")},
    };
    for (const Case& c : cases) {
        // A new capture per case empties the list, so the count of one is for this text alone.
        PatternLines lines;
        const MidiMessageParser pattern = parsed(c.text);
        const std::string name = c.text.left(60).toStdString();
        EXPECT_FALSE(pattern.isValid()) << name;
        EXPECT_EQ(pattern.getText(), c.text) << name;
        ASSERT_EQ(PatternLines::lines().size(), 1) << name;
        // Expected lines that are complete, starting with the quoted form or ending in a quote,
        // are compared whole; the shorter ones, which hold no quote, are compared only as a
        // prefix.
        if (c.line.startsWith(QStringLiteral("invalid midi message \"")) || c.line.endsWith(u'"')) {
            EXPECT_EQ(PatternLines::lines().first(), c.line) << name;
        } else {
            EXPECT_TRUE(PatternLines::lines().first().startsWith(c.line)) << name;
        }
        expectNoMatch(pattern, {0xB07F00, 0xB37F40, 0x903C7F, 0x000000});
    }
}

TEST(MidiMessagePattern, ChannelNumbersAtTheEdgesOfAnIntNeverOverflow)
{
    // N - 1 fits, the sum with the console's channel would not: nothing on
    // channels 0..15 matches (computed without overflow).
    for (const QString& text :
         {QStringLiteral("B{channel2147483647}7F{value}"), QStringLiteral("B{channel2147483648}7F{value}"),
          QStringLiteral("B{channel-2147483647}7F{value}")}) {
        const MidiMessageParser pattern = parsed(text);
        ASSERT_TRUE(pattern.isValid()) << text.toStdString();
        for (int channel = 0; channel <= 15; ++channel) {
            for (unsigned int status = 0xB0; status <= 0xBF; ++status)
                EXPECT_EQ(pattern.match(wire(status << 16 | 0x7F40), channel), -1) << text.toStdString();
        }
        // Channels -1 and 127 skip the channel digit, so the same pattern still answers.
        EXPECT_EQ(pattern.match(wire(0xB57F40), -1), 0x40);
        EXPECT_EQ(pattern.match(wire(0xB57F40), 127), 0x40);
    }
    // The stored offset is N - 1, so 2147483648 gives INT_MAX and -2147483647 gives INT_MIN.
    // -2147483648 would need one below INT_MIN and is rejected in the previous test.
    EXPECT_EQ(parsed(QStringLiteral("B{channel2147483648}7F{value}")).getChannelOffset(), INT_MAX);
    EXPECT_EQ(parsed(QStringLiteral("B{channel-2147483647}7F{value}")).getChannelOffset(), INT_MIN);
    // A leading plus sign is read, so +3 gives offset 2. By the same rule {channel-1} has offset
    // -2, so console channel 5 asks for status digit 3.
    EXPECT_EQ(parsed(QStringLiteral("B{channel+3}7F{value}")).getChannelOffset(), 2);
    // A negative offset counts down from the console's channel.
    EXPECT_EQ(parsed(QStringLiteral("B{channel-1}7F{value}")).match(wire(0xB37F22), 5), 0x22);
}

// Puts {channel4} on each of the six digits and {value}, two digits wide, on each of the five
// starting places, skipping overlaps; {value} may start on an odd digit and so straddle two bytes.
// For channelDigit 1 and valueDigit 4, the text is "9{channel4}3C{value}" and the expected digits
// are "903C00". The channel mask is wire(0x0F0000) = 0x00000F, and the value mask is
// wire(0x0000FF) = 0xFF0000.
TEST(MidiMessagePattern, MasksFallOnThePlaceholdersDigitsInEitherOrder)
{
    const QString digits = QStringLiteral("9A3C5E");
    for (int channelDigit = 0; channelDigit < 6; ++channelDigit) {
        for (int valueDigit = 0; valueDigit < 5; ++valueDigit) {
            // Skipped when {channel4} would sit on either digit of {value}.
            if (channelDigit == valueDigit || channelDigit == valueDigit + 1)
                continue;
            QString text;
            QString expectedDigits;
            for (int i = 0; i < 6; ++i) {
                if (i == channelDigit)
                    text += QStringLiteral("{channel4}");
                else if (i == valueDigit)
                    text += QStringLiteral("{value}");
                else if (i != valueDigit + 1)
                    text += digits[i];
                expectedDigits += (i == channelDigit || i == valueDigit || i == valueDigit + 1) ? u'0' : digits[i];
            }
            const MidiMessageParser pattern = parsed(text);
            const std::string name = text.toStdString();
            ASSERT_TRUE(pattern.isValid()) << name;
            EXPECT_EQ(pattern.getValue(), wire(expectedDigits.toUInt(nullptr, 16))) << name;
            EXPECT_EQ(pattern.getChannelMask(), wire(0xFu << (4 * (5 - channelDigit)))) << name;
            EXPECT_EQ(pattern.getValueMask(), wire(0xFFu << (4 * (4 - valueDigit)))) << name;
            EXPECT_EQ(pattern.getCompareMask(), ~(pattern.getChannelMask() | pattern.getValueMask())) << name;
            // {channel4} gives offset 4 - 1 = 3 wherever it stands.
            EXPECT_EQ(pattern.getChannelOffset(), 3) << name;
            // Any digits in the two free places match when channels are ignored.
            const unsigned int free = pattern.getChannelMask() | pattern.getValueMask();
            // Fills the free places with 7s. Channel -1 ignores the channel digit, so match must
            // give bits 16..22 of the wire-order message, which is data 2.
            const unsigned int message = pattern.getValue() | (0x00777777u & free);
            EXPECT_EQ(pattern.match(message, -1), int((message >> 16) & 0x7F)) << name;
        }
    }
}

// midi_endian_reverse swaps the lowest and the third byte and keeps the other two, as 0xAB123456
// to 0xAB563412 shows. The loop checks this on random words, and also that swapping twice gives
// the word back.
TEST(MidiMessagePattern, PropertiesHoldForRandomValues)
{
    PatternLines lines;  // the invalid and the wide pattern write their lines
    QRandomGenerator random(1040);
    EXPECT_EQ(midi_endian_reverse(0x00903C7Fu), 0x007F3C90u);
    EXPECT_EQ(midi_endian_reverse(0xAB123456u), 0xAB563412u);
    for (int i = 0; i < 10000; ++i) {
        const unsigned int word = random.generate();
        ASSERT_EQ(midi_endian_reverse(midi_endian_reverse(word)), word) << std::hex << word;
        ASSERT_EQ(midi_endian_reverse(word) & 0xFF00FF00u, word & 0xFF00FF00u) << std::hex << word;
    }

    // "{value}{channel-5}000" puts the value first and the channel digit as the high digit of data
    // 1.
    const MidiMessageParser patterns[] = {
        parsed(QStringLiteral("B{channel1}7F{value}")),
        parsed(QStringLiteral("90 3C 7F")),
        parsed(QStringLiteral("9{channel}3C{value}")),
        parsed(QStringLiteral("{value}{channel-5}000")),
        parsed(QStringLiteral("GG0000")),
        MidiMessageParser(0x903C7Fu),
        MidiMessageParser(0xFFFFFFFFu),
    };
    // Every pattern, whether valid, invalid or wider than 24 bits, must answer within -1..127 for
    // any message and channel. Every fourth channel is a full random int; the others lie in
    // -2..129.
    for (int i = 0; i < 20000; ++i) {
        const unsigned int message = random.generate();
        const int channel = (i % 4 == 0) ? int(random.generate()) : int(random.bounded(-2, 130));
        for (const MidiMessageParser& pattern : patterns) {
            const int result = pattern.match(message, channel);
            ASSERT_TRUE(result >= -1 && result <= 127) << result;
        }
    }

    // Valid patterns written in every way a mapping file may: random digits,
    // blanks and placeholders in any letter case; the text stays as given.
    const QString hex = QStringLiteral("0123456789abcdefABCDEF");
    // Six random hex digits, the second possibly replaced by {ChannelN} with N from -20 to 19 or
    // by {CHANNEL}, and the last two possibly by {vAlUe}. A blank follows a part about one time in
    // three. Every such text must parse and keep its text.
    for (int i = 0; i < 2000; ++i) {
        QStringList parts;
        for (int d = 0; d < 6; ++d)
            parts << QString(hex[random.bounded(int(hex.size()))]);
        if (random.bounded(2)) {
            parts[1] = random.bounded(2) ? QStringLiteral("{Channel%1}").arg(random.bounded(-20, 20))
                                         : QStringLiteral("{CHANNEL}");
        }
        if (random.bounded(2)) {
            parts[4] = QStringLiteral("{vAlUe}");
            parts[5].clear();
        }
        QString text;
        for (const QString& part : parts)
            text += part + (random.bounded(3) == 0 ? QStringLiteral(" ") : QString());
        MidiMessageParser pattern;
        pattern = text;
        ASSERT_TRUE(pattern.isValid()) << text.toStdString();
        ASSERT_EQ(pattern.getText(), text);
    }
}

TEST(MidiMessagePattern, HostileTextsAndMessagesNeverMatchWrongly)
{
    PatternLines lines;  // keeps the many debug lines out of the test output
    // Every proper prefix of a pattern is incomplete.
    const QString full = QStringLiteral("B{channel12}7F{value}");
    // Lengths run from 0 up to one short of the full text, so every cut through a placeholder and
    // the empty text are included.
    for (qsizetype n = 0; n < full.size(); ++n) {
        const MidiMessageParser prefix = parsed(full.left(n));
        EXPECT_FALSE(prefix.isValid()) << full.left(n).toStdString();
    }
    EXPECT_TRUE(parsed(full).isValid());

    // Wrong status bytes, data bytes where the status belongs, and words with
    // bits above 24 never match a note pattern.
    const MidiMessageParser note = parsed(QStringLiteral("90 3C {value}"));
    ASSERT_TRUE(note.isValid());
    expectNoMatch(note, {0x803C40, 0x913C40, 0xB03C40, 0xF03C40, 0x3C4000, 0x003C40, 0x903D40});
    // Bits above 24 set on an otherwise matching message make it fail even with channels ignored,
    // while the clean message answers 0x40 on channel 0.
    for (unsigned int top : {0x01000000u, 0x80000000u, 0xFF000000u})
        EXPECT_EQ(note.match(top | wire(0x903C40), -1), -1);
    EXPECT_EQ(note.match(wire(0x903C40), 0), 0x40);

    // Random bytes as text, read as UTF-8 and as Latin-1.
    QRandomGenerator random(4104);
    for (int i = 0; i < 3000; ++i) {
        // Up to 39 random bytes, with a "{channel" or "{value}" start inserted at a random place
        // in every third input. Each text must be kept exactly as given, and any invalid one must
        // answer -1.
        QByteArray bytes(random.bounded(0, 40), Qt::Uninitialized);
        for (char& b : bytes)
            b = char(random.bounded(256));
        if (i % 3 == 0)
            bytes.insert(random.bounded(int(bytes.size()) + 1), i % 2 ? "{channel" : "{value}");
        for (const QString& text : {QString::fromUtf8(bytes), QString::fromLatin1(bytes)}) {
            const MidiMessageParser pattern = parsed(text);
            ASSERT_EQ(pattern.getText(), text);
            for (int channel : {-1, 0, 7, 15, 127}) {
                // Full 32-bit random messages, top bits included.
                const int result = pattern.match(random.generate(), channel);
                ASSERT_TRUE(pattern.isValid() ? (result >= -1 && result <= 127) : result == -1);
            }
        }
    }
}

}  // namespace

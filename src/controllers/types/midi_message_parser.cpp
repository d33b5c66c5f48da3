/*
 * Compiles a pattern text or a literal message into a wire-order value and three masks, and
 * matches incoming messages against them. Parsing removes blanks, replaces {channelN} with one 0
 * digit and {value} with 00, and requires six hexadecimal digits. It records where each
 * placeholder stood, and the masks then cover those digits. match compares every bit outside the
 * channel and value masks, then checks the channel against the fixed digit or against the console
 * channel plus the offset.
 */
#include "controllers/types/midi_message_parser.h"

#include <QtCore/QDebug>

#include <algorithm>
#include <cctype>
#include <climits>
#include <optional>

namespace dj {

namespace {

const QLatin1String kChannelTag("{channel");
const QLatin1String kValueTag("{value}");

// Only ASCII codes reach std::isxdigit.
bool isHexDigit(QChar c) { return c.unicode() < 128 && std::isxdigit(c.unicode()) != 0; }

// N - 1 for the text N of "{channelN}": N is an optional sign and ASCII
// decimal digits; a number whose N - 1 does not fit an int does not read.
std::optional<int> channelOffsetOf(QStringView number)
{
    qsizetype i = 0;
    const bool negative = number.startsWith(u'-');
    if (negative || number.startsWith(u'+'))
        i = 1;
    if (i == number.size())
        return std::nullopt;
    qint64 n = 0;
    for (; i < number.size(); ++i) {
        const char16_t u = number[i].unicode();
        if (u < u'0' || u > u'9')
            return std::nullopt;
        n = n * 10 + (u - u'0');
        if (n > qint64(INT_MAX) + 1)
            return std::nullopt;  // N - 1 is out of range on either side
    }
    // For example, "3" gives 2 and "-1" gives -2; "-2147483648" passes the loop but fails the
    // INT_MIN check below.
    const qint64 offset = (negative ? -n : n) - 1;
    if (offset < INT_MIN)
        return std::nullopt;
    return int(offset);
}

}  // namespace

// Every bit except data 2 (the top wire byte) is compared; no placeholder positions exist for a
// literal message.
MidiMessageParser::MidiMessageParser(unsigned int message)
    : value(message), valueMask(0xFF0000u), compareMask(0xFF00FFFFu), fixedChannel(int((message >> 16) & 0xFu)),
      valid(true)
{
    const QString digits = QString::number(message, 16);
    if (digits.size() > 6) {
        qWarning() << "received MIDI message biger then 24 bits";
        text = digits;
        return;
    }
    const QString padded = digits.rightJustified(6, u'0');
    // For example, 0x903C7F gives the text "90 3C 7F" and the wire value 0x7F3C90.
    text = padded.left(2) + u' ' + padded.mid(2, 2) + u' ' + padded.mid(4);
    value = midi_endian_reverse(message);
}

MidiMessageParser& MidiMessageParser::operator=(const QString& pattern)
{
    text = pattern;
    valid = false;
    // The work is done on a copy without blanks, so every position below counts in the final six
    // characters; text keeps the original.
    QString work = pattern;
    work.remove(u' ');

    qsizetype channelPosition = -1;
    const qsizetype c = work.indexOf(kChannelTag, 0, Qt::CaseInsensitive);
    if (c < 0) {
        // Without a channel tag, the second digit (the status low digit) becomes the fixed
        // channel, or -1 when it is not hexadecimal.
        if (work.size() >= 3)
            fixedChannel = isHexDigit(work[1]) ? QString(work[1]).toInt(nullptr, 16) : -1;
    } else {
        // With "{channel" removed, c points at the number's first character and close at the brace
        // that ends it.
        work.remove(c, kChannelTag.size());
        const qsizetype close = work.indexOf(u'}', c);
        std::optional<int> offset = -1;  // the form {channel}
        if (close < 0)
            offset.reset();  // no closing brace: no number that reads
        else if (close > c)
            offset = channelOffsetOf(QStringView(work).mid(c, close - c));
        if (!offset) {
            qDebug() << "invalid channel number in midi message" << text;
            return *this;
        }
        channelOffset = *offset;
        work.remove(c, close - c + 1);
        // A single 0 digit takes the tag's place, so c is the position of the channel digit in the
        // six-digit result.
        work.insert(c, u'0');
        channelPosition = c;
    }

    qsizetype valuePosition = -1;
    const qsizetype v = work.indexOf(kValueTag, 0, Qt::CaseInsensitive);
    if (v >= 0) {
        work.replace(v, kValueTag.size(), QStringLiteral("00"));
        valuePosition = v;
        // Both positions count in the final copy, whichever placeholder came first.
        if (channelPosition > v)
            channelPosition -= kValueTag.size() - 2;
    }

    // For example, "9{channel1} 3C {value}" becomes "903C00", with the channel at position 1 and
    // the value at position 4.
    if (work.size() != 6) {
        qDebug() << "invalid midi message" << text << "converted to" << work << "which is longer then 6 chars";
        return *this;
    }
    if (!std::all_of(work.cbegin(), work.cend(), isHexDigit)) {
        qDebug() << "invalid midi message" << text << "converted to" << work << "which is not a hex number";
        return *this;
    }
    valid = true;
    value = midi_endian_reverse(work.toUInt(nullptr, 16));
    // For that example, the channel mask is text 0x0F0000, which is wire 0x0F, and the value mask
    // is text 0x0000FF, which is wire 0xFF0000.
    channelMask = channelPosition < 0 ? 0u : midi_endian_reverse(0xFu << (4 * (5 - channelPosition)));
    valueMask = valuePosition < 0 ? 0xFF0000u : midi_endian_reverse(0xFFu << (4 * (4 - valuePosition)));
    // Bits 24..31 stay in the compare mask, so the message must have them clear, as the stored
    // value does.
    compareMask = ~(channelMask | valueMask);
    return *this;
}

int MidiMessageParser::match(unsigned int message, int channel) const
{
    // An invalid pattern matches nothing.
    if (!valid || ((message ^ value) & compareMask) != 0)
        return -1;
    // The result is data 2 masked to 7 bits, which gives 0..127.
    const int result = int((message >> 16) & 0x7Fu);
    if (channel < 0)
        return result;
    // For example, console channel 3 with {channel2} (offset 1) matches a status low digit of 4.
    // Without an offset, 127 gets no special case: only the pattern's own channel digit matches.
    const int messageChannel = int(message & 0xFu);
    if (channelOffset == -1)
        return messageChannel == fixedChannel ? result : -1;
    // In 64 bits: a mapping file may hold any offset that fits an int.
    if (channel == 127 || qint64(channel) + channelOffset == messageChannel)
        return result;
    return -1;
}

}  // namespace dj

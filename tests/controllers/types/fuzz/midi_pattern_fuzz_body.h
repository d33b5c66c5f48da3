#pragma once
// One fuzz input for the controller message patterns, shared by the libFuzzer
// target and the corpus replay test. The bytes are read as a pattern text
// (UTF-8, and UTF-16 when the size allows) and their first four bytes as a
// message; both kinds of pattern must keep their promises for that message,
// for the pattern's own message and on every channel a console can use.
#include "controllers/types/midi_message_parser.h"

#include <QtCore/QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace midi_pattern_fuzz {

// The channels `match` is asked with: none (-1), each console channel, any (127).
inline constexpr std::array<int, 18> kChannels{-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 127};

// The pattern text with blanks removed, the first "{channel...}" replaced by
// one digit and the first "{value}" by two; empty when "{channel" is not closed.
inline QString substituted(const QString& text)
{
    QString work = text;
    work.remove(u' ');
    const qsizetype c = work.indexOf(QLatin1String("{channel"), 0, Qt::CaseInsensitive);
    if (c >= 0) {
        const qsizetype close = work.indexOf(u'}', c + 8);
        if (close < 0)
            return {};
        work.replace(c, close - c + 1, QStringLiteral("0"));
    }
    const qsizetype v = work.indexOf(QLatin1String("{value}"), 0, Qt::CaseInsensitive);
    if (v >= 0)
        work.replace(v, 7, QStringLiteral("00"));
    return work;
}

inline bool isSixHexDigits(const QString& work, unsigned int& number)
{
    if (work.size() != 6)
        return false;
    number = 0;
    for (QChar c : work) {
        const char16_t u = c.unicode();
        unsigned int digit = 16;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else if (u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        if (digit > 15)
            return false;
        number = number * 16 + digit;
    }
    return true;
}

// Every answer is -1 or a value 0..127; an invalid pattern answers -1 only.
inline bool answersKeepPromises(const dj::MidiMessageParser& pattern, unsigned int message)
{
    for (int channel : kChannels) {
        const int result = pattern.match(message, channel);
        if (result < -1 || result > 127 || (!pattern.isValid() && result != -1))
            return false;
    }
    return true;
}

// The masks lie within the three bytes and the channel digit reads 0. (The
// masks may overlap: a channel digit in data 2 of a pattern without "{value}".)
inline bool masksKeepPromises(const dj::MidiMessageParser& pattern)
{
    const unsigned int free = pattern.getChannelMask() | pattern.getValueMask();
    return pattern.getCompareMask() == ~free && (free & 0xFF000000u) == 0 &&
           (pattern.getValue() & pattern.getChannelMask()) == 0 && pattern.getValue() <= 0xFFFFFFu;
}

inline bool checkPattern(const QString& text, unsigned int message)
{
    dj::MidiMessageParser pattern;
    pattern = text;
    if (pattern.getText() != text)
        return false;
    if (pattern.isValid()) {
        unsigned int number = 0;
        if (!isSixHexDigits(substituted(text), number) || dj::midi_endian_reverse(number) != pattern.getValue())
            return false;
        if (!masksKeepPromises(pattern))
            return false;
        // The pattern's own message, with the input's bits in its free places,
        // matches when channels are ignored.
        const unsigned int own = pattern.getValue() | (message & ~pattern.getCompareMask());
        if (pattern.match(own, -1) != int((own >> 16) & 0x7Fu))
            return false;
    }
    return answersKeepPromises(pattern, message) && answersKeepPromises(pattern, pattern.getValue()) &&
           answersKeepPromises(pattern, dj::midi_endian_reverse(message));
}

inline bool checkMessage(unsigned int message)
{
    const dj::MidiMessageParser pattern(message);
    if (!pattern.isValid() || pattern.getText().isEmpty())
        return false;
    if (message > 0xFFFFFFu) {
        // Matches nothing a controller sends.
        for (unsigned int wire : {message & 0xFFFFFFu, dj::midi_endian_reverse(message) & 0xFFFFFFu}) {
            for (int channel : kChannels) {
                if (pattern.match(wire, channel) != -1)
                    return false;
            }
        }
        return true;
    }
    const unsigned int wire = dj::midi_endian_reverse(message);
    return pattern.getText().size() == 8 && pattern.match(wire, int((message >> 16) & 0xFu)) == int(message & 0x7Fu) &&
           answersKeepPromises(pattern, wire);
}

inline bool checkInput(const std::uint8_t* data, std::size_t size)
{
    const auto* chars = reinterpret_cast<const char*>(data);
    unsigned int message = 0;
    if (size > 0)
        std::memcpy(&message, data, size < sizeof message ? size : sizeof message);
    bool ok = checkPattern(QString::fromUtf8(chars, qsizetype(size)), message) && checkMessage(message);
    if (size % 2 == 0 && size > 0) {
        QString units(qsizetype(size / 2), Qt::Uninitialized);
        std::memcpy(units.data(), data, size);
        ok = checkPattern(units, message) && ok;
    }
    return ok;
}

}  // namespace midi_pattern_fuzz

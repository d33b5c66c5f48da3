#pragma once
// The compiled form of one controller message pattern: six hexadecimal
// digits for status, data 1 and data 2 (SSDDVV), where "{channelN}" may stand
// for the status low digit (the console's MIDI channel plus N - 1) and
// "{value}" for the byte that carries the value.
//
// Two byte orders occur. Text order 0xSSDDVV is how a pattern reads as one
// number (mapping files, hexadecimal lines, learned messages). Wire order has
// the status in bits 0..7, data 1 in bits 8..15 and data 2 in bits 16..23; the
// MIDI layer reads and writes it, and the stored value and every mask use it.
#include <QtCore/QString>

namespace dj {

// Swaps bits 0..7 with bits 16..23 and keeps the rest: converts a message
// between text order and wire order, either way (its own inverse).
constexpr unsigned int midi_endian_reverse(unsigned int message)
{
    return (message & 0xFF00FF00u) | ((message & 0xFFu) << 16) | ((message >> 16) & 0xFFu);
}

class MidiMessageParser {
public:
    // An empty pattern: not valid, matches nothing.
    MidiMessageParser() = default;

    // A pattern matching exactly `message` (text order) with data 2 as the
    // value; its fixed channel is the status low digit. A message wider than
    // 24 bits gives a warning line and a pattern that matches no MIDI message.
    explicit MidiMessageParser(unsigned int message);

    // Parses a pattern text (blanks ignored). A text that does not parse
    // leaves the pattern invalid and writes one debug line. Assign to a fresh
    // pattern: fields the text does not set keep their values.
    MidiMessageParser& operator=(const QString& pattern);

    // The value (0..127, data 2 of `message`) when the wire-order message
    // matches, else -1. `channel` is the console's MIDI channel (0..15), 127
    // for any channel, or negative to ignore channels.
    int match(unsigned int message, int channel) const;

    bool isValid() const { return valid; }

    unsigned int getValue() const { return value; }  // wire order, placeholders 0
    unsigned int getValueMask() const { return valueMask; }
    unsigned int getChannelMask() const { return channelMask; }
    unsigned int getCompareMask() const { return compareMask; }
    int getFixedChannel() const { return fixedChannel; }    // -1: none
    int getChannelOffset() const { return channelOffset; }  // N - 1 of {channelN}; -1: none
    // The text parsed or built; a mapping file writes it back unchanged.
    const QString& getText() const { return text; }

    bool operator==(const MidiMessageParser&) const = default;

private:
    unsigned int value = 0;
    unsigned int valueMask = 0;
    unsigned int channelMask = 0;
    unsigned int compareMask = 0;
    int fixedChannel = -1;
    int channelOffset = -1;
    QString text;
    bool valid = false;
};

}  // namespace dj

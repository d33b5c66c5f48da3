#pragma once
// The JSON payloads of the master-state messages that a master console
// receives: the play positions of both decks and a deck's track facts. The
// text is QtJson's fixed form; every character outside ASCII is written as a
// \uXXXX escape, so that no payload byte is 80 hex or above (a MIDI parser
// would end the SysEx frame at such a byte).
#include "audio/engine/types/audio_media_info.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace dj::midi {

// The longest title sent, in UTF-16 code units (a surrogate pair at the end
// is kept whole): a longer title is cut before it is written.
inline constexpr qsizetype longestMasterTitle = 256;

// { "A" : deck 1, "B" : deck 2, "ID" : 2 }, positions in whole seconds, -1
// for an empty deck.
QByteArray masterPositionMessage(qint64 deck1Seconds, qint64 deck2Seconds);

// { "B" : bpm, "D" : deck, "ID" : 1, "L" : length, "N" : title }: the BPM
// rounded and the length truncated to whole numbers.
QByteArray masterMediaMessage(int deck, const dj::AudioMediaInfo& info);

// A play position in whole seconds, truncated towards zero; -1 for a value
// that is not a finite number, and the 64-bit limits for values beyond them.
qint64 wholeSeconds(double seconds);

// The title as it is sent: at most longestMasterTitle code units.
QString masterTitle(const QString& title);

// JSON text with every character above 7F replaced by its \uXXXX escape
// (two escapes for a character beyond U+FFFF). The text is read as UTF-8.
QByteArray asciiJson(const QByteArray& utf8);

}  // namespace dj::midi

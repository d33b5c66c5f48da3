#pragma once
// The character classes of the QR Code modes and the values they code.

namespace dj::qr {

// The digits 0 to 9.
bool IsNumeralData(unsigned char c);
// The 45 characters of the alphanumeric mode.
bool IsAlphabetData(unsigned char c);
// A Shift-JIS double-byte pair coded in kanji mode.
bool IsKanjiData(unsigned char first, unsigned char second);
// The alphanumeric value 0 to 44 of a character of the alphanumeric set.
unsigned char AlphabetToBinary(unsigned char c);
// The 13-bit kanji value of the pair first * 256 + second.
unsigned short KanjiToBinaly(unsigned short pair);

}  // namespace dj::qr

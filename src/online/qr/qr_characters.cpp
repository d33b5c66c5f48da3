/*
 * Sorts bytes into the character classes of the QR modes (digits, the 45-character alphanumeric
 * set, Shift-JIS kanji pairs) and turns characters into the values those modes code.
 */
#include "online/qr/qr_characters.h"

namespace dj::qr {

namespace {
// The alphanumeric characters after the digits and capital letters, in value order from 36.
constexpr char kAlphabetSymbols[] = " $%*+-./:";
constexpr int kFirstSymbolValue = 36;
}  // namespace

bool IsNumeralData(unsigned char c) { return c >= '0' && c <= '9'; }

bool IsAlphabetData(unsigned char c)
{
    if (IsNumeralData(c) || (c >= 'A' && c <= 'Z'))
        return true;
    // The loop also visits the array's closing '\0', which is skipped so that a zero byte never
    // matches.
    for (const char symbol : kAlphabetSymbols)
        if (symbol != '\0' && c == static_cast<unsigned char>(symbol))
            return true;
    return false;
}

bool IsKanjiData(unsigned char first, unsigned char second)
{
    // A kanji lead byte lies in 0x81–0x9F or 0xE0–0xEB. The second byte must be at least 0x40, and
    // both ranges end early at 0x9FFC and 0xEBBF.
    const bool leadByte = (first >= 0x81 && first <= 0x9F) || (first >= 0xE0 && first <= 0xEB);
    if (!leadByte || second < 0x40)
        return false;
    if (first == 0x9F && second > 0xFC)
        return false;
    if (first == 0xEB && second > 0xBF)
        return false;
    return true;
}

unsigned char AlphabetToBinary(unsigned char c)
{
    if (IsNumeralData(c))
        return static_cast<unsigned char>(c - '0');
    if (c >= 'A' && c <= 'Z')
        return static_cast<unsigned char>(c - 'A' + 10);
    // A symbol's value is 36 plus its position: ' ' is 36 and '$' is 37.
    for (int i = 0; kAlphabetSymbols[i] != '\0'; ++i)
        if (c == static_cast<unsigned char>(kAlphabetSymbols[i]))
            return static_cast<unsigned char>(kFirstSymbolValue + i);
    // A byte outside the set gives 0, the same value as '0'.
    return 0;
}

unsigned short KanjiToBinaly(unsigned short pair)
{
    // For 0x935F the difference is 0x121F, so the value is 0x12 × 0xC0 + 0x1F = 3487. For 0xE040
    // the difference is 0x1F00, which gives 5952.
    const unsigned difference = (pair >= 0x8140 && pair <= 0x9FFC) ? pair - 0x8140u : pair - 0xC140u;
    return static_cast<unsigned short>(((difference >> 8) & 0xFF) * 0xC0 + (difference & 0xFF));
}

}  // namespace dj::qr

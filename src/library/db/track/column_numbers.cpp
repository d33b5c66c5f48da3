/*
 * Reads column texts as numbers through fast paths for plain digits, and hands every text outside
 * that form to QString's own parsing, so both routes give the same value.
 */
#include "library/db/track/column_numbers.h"

#include <charconv>

namespace dj::dbase {

int textWholeNumber(const QString& text, bool* ok)
{
    // Nine digits reach at most 999999999, below the int maximum of 2147483647.
    constexpr qsizetype kPlainDigits = 9;  // no int overflow
    const qsizetype size = text.size();
    if (size == 0 || size > kPlainDigits)
        return text.toInt(ok);
    int value = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text.at(i).unicode();
        // A sign, space or any other character sends the whole text to toInt.
        if (c < u'0' || c > u'9')
            return text.toInt(ok);
        value = value * 10 + int(c - u'0');
    }
    *ok = true;
    return value;
}

float lengthFloat(const QString& text)
{
    // Twenty characters also bound the stack buffer below.
    constexpr qsizetype kPlainMax = 20;  // below 1e20: no float overflow
    const qsizetype size = text.size();
    if (size == 0 || size > kPlainMax)
        return text.toFloat();
    char ascii[kPlainMax];
    bool point = false;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text.at(i).unicode();
        // One point is allowed; a second falls into the next test and, being below '0', sends the
        // text to toFloat.
        if (c == u'.' && !point) {
            point = true;
        } else if (c < u'0' || c > u'9') {
            return text.toFloat();
        }
        ascii[i] = char(c);
    }
    // Forms such as ".5" or "5." go to toFloat.
    if (ascii[0] == '.' || ascii[size - 1] == '.')
        return text.toFloat();
    double value = 0.0;
    // "215.373" is read as a double, then rounded to float; a partial read falls back to toFloat.
    const auto [end, error] = std::from_chars(ascii, ascii + size, value);
    if (error != std::errc() || end != ascii + size)
        return text.toFloat();
    return float(value);
}

}  // namespace dj::dbase

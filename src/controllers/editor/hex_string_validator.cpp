/*
 * Checks the MIDI monitor's send line with two anchored regular expressions, inserting the blank
 * before a byte's third digit.
 */
#include "controllers/editor/hex_string_validator.h"

#include <QtCore/QRegularExpression>

namespace dj {

namespace {

constexpr qsizetype kFullLength = 8;

}  // namespace

QValidator::State HexStringValidator::validate(QString& input, int& position) const
{
    static const QRegularExpression thirdDigit(
        QRegularExpression::anchoredPattern(QStringLiteral("(?:[0-9a-fA-F]{2} )*[0-9a-fA-F]{3}")));
    static const QRegularExpression bytes(
        QRegularExpression::anchoredPattern(QStringLiteral("(?:[0-9a-fA-F]{2} )*[0-9a-fA-F]{0,2}")));
    // Dropping the blank before the length check lets "90 3C 40 " shorten to eight characters and
    // pass.
    if (input.endsWith(QLatin1Char(' ')))
        input.chop(1);
    if (input.size() > kFullLength)
        return Invalid;
    // Example: "90 3C4" matches, becomes "90 3C 4", and the cursor moves to the end, position 7.
    if (thirdDigit.match(input).hasMatch()) {
        input.insert(input.size() - 1, QLatin1Char(' '));
        position = static_cast<int>(input.size());
    }
    return bytes.match(input).hasMatch() ? Acceptable : Invalid;
}

}  // namespace dj

#include "moc_hex_string_validator.cpp"

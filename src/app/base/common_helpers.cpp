/*
 * Small shared helpers: an ancestor lookup by object name, folding a tempo by octaves towards a
 * reference, a random identifier and hex digit parsing.
 */
#include "app/base/common_helpers.h"

#include <QObject>
#include <QRandomGenerator>

#include <array>
#include <cmath>

namespace dj {

QObject* findAncestor(QObject* object, const QString& name)
{
    for (QObject* current = object; current; current = current->parent()) {
        if (current->objectName() == name)
            return current;
    }
    return nullptr;
}

namespace {

// The nearer of two values on either side of `reference`, the larger on a tie.
float nearer(float reference, float lower, float upper)
{
    // On a tie the comparison is false, so the upper value wins.
    return reference - lower < upper - reference ? lower : upper;
}

bool isPositiveFinite(float value)
{
    return std::isfinite(value) && value > 0.0f;
}

} // namespace

float getOptimumBPM(float reference, float bpm)
{
    if (!isPositiveFinite(reference) || !isPositiveFinite(bpm) || reference == bpm)
        return bpm;
    float value = bpm;
    if (reference < bpm) {
        // Halves while the next halving stays above the reference; e.g. reference 60, bpm 250
        // halves to 62.5, then 62.5 beats 31.25.
        while (value * 0.5f > reference)
            value *= 0.5f;
        return nearer(reference, value * 0.5f, value);
    }
    // Doubles while the next doubling stays below the reference; e.g. reference 140, bpm 50
    // doubles to 100, then 100 (40 away) beats 200 (60 away).
    while (value * 2.0f < reference)
        value *= 2.0f;
    return nearer(reference, value, value * 2.0f);
}

QString generateUID4String()
{
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    QString digits;
    digits.reserve(37);
    for (const quint32 word : words)
        digits += QString::number(word, 16).rightJustified(8, u'0');
    // Overwrites the digits that become indices 14 and 19 once the dashes are in.
    digits[12] = u'4';
    digits[16] = u'8';
    // Inserted from the back so the earlier positions stay valid.
    for (const int position : {24, 20, 16, 12, 8})
        digits.insert(position, u'-');
    return digits;
}

int hexDigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

bool isMac()
{
#ifdef Q_OS_MACOS
    return true;
#else
    return false;
#endif
}

bool isWinXp()
{
    return false;
}

} // namespace dj

#pragma once
// The command-line arguments the screenshot tools share: a picture side and
// an engine report written as "<property>:<channel>:<value>".
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdlib>

namespace screenshot {

inline constexpr int kLargestSide = 16384;

struct Report {
    int property;
    int channel;
    double value;
};

// True when `text` is three numbers joined by ":", the property not negative.
inline bool parseReport(const char* text, Report* report)
{
    const QStringList parts = QString::fromLocal8Bit(text).split(QLatin1Char(':'));
    if (parts.size() != 3)
        return false;
    bool propertyOk = false;
    bool channelOk = false;
    bool valueOk = false;
    report->property = parts[0].toInt(&propertyOk);
    report->channel = parts[1].toInt(&channelOk);
    report->value = parts[2].toDouble(&valueOk);
    return propertyOk && channelOk && valueOk && report->property >= 0;
}

// True when `text` is a whole number from `lowest` to kLargestSide.
inline bool parseSize(const char* text, int lowest, int* value)
{
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || parsed < lowest || parsed > kLargestSide)
        return false;
    *value = int(parsed);
    return true;
}

}  // namespace screenshot

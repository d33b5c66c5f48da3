#pragma once
// The command-line arguments the screenshot tools share: a picture side and
// an engine report written as "<property>:<channel>:<value>".
#include "app/vocabulary/ui_value_scale.h"
#include "audio/engine/types/audio_enum.h"
#include "audio/engine/types/audio_samples.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <cstdlib>

namespace screenshot {

inline constexpr int kLargestSide = 16384;

struct Report {
    int property;
    int channel;
    QVariant value;
};

// The sample slots' report naming the slots `names` (comma-separated) in
// order, each at half volume, the first selected.
inline QVariant sampleSlots(const QString& names)
{
    dj::AUDIOSamples samples;
    samples.selected = 1;
    for (const QString& name : names.split(QLatin1Char(','))) {
        dj::AUDIOSample slot;
        slot.slot = int(samples.samples.size()) + 1;
        slot.name = name;
        slot.volume = 50.0;
        slot.volumeUi = UIValueHalfScale;
        samples.samples.append(slot);
    }
    return QVariant::fromValue(samples);
}

// True when `text` is a property and a channel (whole numbers, the property
// not negative) and a value, joined by ":". A value that is a number is
// reported as one; the sample slots' report takes a list of slot names; any
// other value is reported as its text.
inline bool parseReport(const char* text, Report* report)
{
    const QString argument = QString::fromLocal8Bit(text);
    if (argument.count(QLatin1Char(':')) < 2)
        return false;
    bool propertyOk = false;
    bool channelOk = false;
    bool numberOk = false;
    report->property = argument.section(QLatin1Char(':'), 0, 0).toInt(&propertyOk);
    report->channel = argument.section(QLatin1Char(':'), 1, 1).toInt(&channelOk);
    const QString value = argument.section(QLatin1Char(':'), 2);
    const double number = value.toDouble(&numberOk);
    if (!propertyOk || !channelOk || report->property < 0)
        return false;
    if (numberOk)
        report->value = QVariant(number);
    else if (report->property == dj::AUDIO_samples)
        report->value = sampleSlots(value);
    else
        report->value = QVariant(value);
    return true;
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

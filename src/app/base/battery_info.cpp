/*
 * Finds the first system battery under the power-supply root, taking entries in name order, and
 * turns its readings into a percentage. Each reading is a small text file parsed as an integer.
 * Anything unreadable, missing or out of range ends in 100 percent, so callers never see an error.
 */
#include "app/base/battery_info.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <optional>

namespace {

std::optional<QByteArray> readText(const QDir& entry, const char* name)
{
    QFile file(entry.filePath(QString::fromLatin1(name)));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // At most 64 bytes are read; surrounding whitespace, including the trailing newline, is
    // trimmed.
    return file.read(64).trimmed();
}

std::optional<double> readNumber(const QDir& entry, const char* name)
{
    const std::optional<QByteArray> text = readText(entry, name);
    if (!text)
        return std::nullopt;
    bool ok = false;
    // Parsed as an integer, so text such as "12.5" fails and counts as missing.
    const double value = double(text->toLongLong(&ok));
    return ok ? std::optional<double>(value) : std::nullopt;
}

// A system battery: type "Battery" and a scope other than "Device" (the
// batteries of mice and other peripherals have scope "Device").
bool isSystemBattery(const QDir& entry)
{
    return readText(entry, "type") == QByteArray("Battery")
        && readText(entry, "scope") != QByteArray("Device");
}

struct Charge {
    double current = 0;
    double maximum = 0;
};

Charge readCharge(const QDir& entry)
{
    // The capacity file already holds a percentage, so it is set against a maximum of 100.
    if (const auto capacity = readNumber(entry, "capacity"))
        return {*capacity, 100.0};
    // Otherwise energy is tried before charge; both values of a pair must be present.
    const char* const pairs[][2] = {{"energy_now", "energy_full"}, {"charge_now", "charge_full"}};
    for (const auto& pair : pairs) {
        const auto current = readNumber(entry, pair[0]);
        const auto maximum = readNumber(entry, pair[1]);
        if (current && maximum)
            return {*current, *maximum};
    }
    return {};
}

double percentage(const Charge& charge)
{
    // A zero maximum, as in the default {0, 0}, gives infinity or NaN; that and any result outside
    // 0..100 fall back to 100.
    const double result = charge.current / charge.maximum * 100.0;
    if (!std::isfinite(result) || result < 0.0 || result > 100.0)
        return 100.0;
    return result;
}

} // namespace

double batteryInfo::getBatteryPercentage()
{
    return getBatteryPercentage(QStringLiteral("/sys/class/power_supply"));
}

double batteryInfo::getBatteryPercentage(const QString& powerSupplyRoot)
{
    const QDir root(powerSupplyRoot);
    const QStringList names = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        const QDir entry(root.filePath(name));
        if (isSystemBattery(entry))
            return percentage(readCharge(entry));
    }
    return 100.0;
}

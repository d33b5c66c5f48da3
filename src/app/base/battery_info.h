#pragma once
// Charge of the computer's battery, read from the kernel's power-supply class.

#include <QString>

class batteryInfo {
public:
    batteryInfo() = default;

    // Battery charge in percent, 0 to 100; 100 without a battery and in
    // every doubtful case.
    static double getBatteryPercentage();

    // The same, reading the power-supply entries under `powerSupplyRoot`
    // (normally /sys/class/power_supply).
    static double getBatteryPercentage(const QString& powerSupplyRoot);
};

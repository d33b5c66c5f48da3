/*
 * Tests batteryInfo::getBatteryPercentage against fake power-supply folders built in a temporary
 * folder. Each case writes supply folders with their text files, passes the root to the function
 * and compares the percentage it returns. The cases pin down the rules: 100 when no system battery
 * gives a usable reading, a capacity file wins over energy or charge, energy_now/energy_full is
 * tried before charge_now/charge_full, Device-scope supplies are skipped, and the first battery by
 * folder name counts. Two further tests cover a missing root and the machine's own reading, which
 * only has to lie within 0 to 100.
 */
#include "app/base/battery_info.h"

#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// One power-supply entry: its folder name and its files with their text.
struct Supply {
    // Folder name below the root, such as "BAT0"; the folder order in a case is creation order,
    // not reading order.
    std::string name;
    // File name mapped to its exact text, usually with the trailing newline that kernel attribute
    // files carry.
    std::map<std::string, std::string> files;
};

// The name becomes the test's suffix through the name generator below, so it must be a valid
// identifier.
struct BatteryCase {
    const char* name;
    std::vector<Supply> supplies;
    double expected;
};

// Lets gtest print a failing case by its name instead of dumping its bytes.
void PrintTo(const BatteryCase& c, std::ostream* os)
{
    *os << c.name;
}

class BatteryLevel : public ::testing::TestWithParam<BatteryCase> {
protected:
    // A fake power-supply class folder in the test's temporary folder.
    QString makeTree(const std::vector<Supply>& supplies)
    {
        // The root is created even for an empty case, so "no_supply" reads an existing but empty
        // folder; a missing root is covered separately.
        const QString root = m_dir.filePath(QStringLiteral("power_supply"));
        QDir().mkpath(root);
        for (const Supply& supply : supplies) {
            const QString folder = root + u'/' + QString::fromStdString(supply.name);
            QDir().mkpath(folder);
            for (const auto& [file, text] : supply.files) {
                QFile out(folder + u'/' + QString::fromStdString(file));
                EXPECT_TRUE(out.open(QIODevice::WriteOnly));
                // Written as given; "system_scope_accepted" has no trailing newline, showing that
                // a value without one is still read.
                out.write(text.c_str());
            }
        }
        return root;
    }

    // Made below the isolated root and removed with the fixture, so each case starts from an empty
    // tree.
    QTemporaryDir m_dir{orvane::test::isolatedRoot() + QStringLiteral("/battery-XXXXXX")};
};

TEST_P(BatteryLevel, ReadsTheFirstSystemBattery)
{
    const BatteryCase& c = GetParam();
    ASSERT_TRUE(m_dir.isValid());
    EXPECT_DOUBLE_EQ(batteryInfo::getBatteryPercentage(makeTree(c.supplies)), c.expected);
}

// A Mains supply is never taken as a battery: "mains_only" still gives 100.
const Supply mains{"AC", {{"type", "Mains\n"}, {"online", "1\n"}}};

// Worked numbers: energy 45 of 60 gives 45/60 = 75; with energy_now but no energy_full, charge
// 3000000 of 4000000 gives 75; capacity 10 beside energy giving 75 yields 10; 70 of 60 gives 100;
// "first_by_name" creates BAT1 first yet reads 30 from BAT0.
const BatteryCase batteryCases[] = {
    {"no_supply", {}, 100.0},
    {"mains_only", {mains}, 100.0},
    {"capacity", {mains, {"BAT0", {{"type", "Battery\n"}, {"capacity", "42\n"}}}}, 42.0},
    {"energy_45_of_60", {{"BAT0", {{"type", "Battery\n"}, {"energy_now", "45\n"}, {"energy_full", "60\n"}}}}, 75.0},
    {"charge_70_of_60", {{"BAT0", {{"type", "Battery\n"}, {"charge_now", "70\n"}, {"charge_full", "60\n"}}}}, 100.0},
    {"charge_when_no_energy",
     {{"BAT0", {{"type", "Battery\n"}, {"energy_now", "1\n"}, {"charge_now", "3000000\n"}, {"charge_full", "4000000\n"}}}},
     75.0},
    {"capacity_before_energy",
     {{"BAT0", {{"type", "Battery\n"}, {"capacity", "10\n"}, {"energy_now", "45\n"}, {"energy_full", "60\n"}}}},
     10.0},
    {"maximum_zero", {{"BAT0", {{"type", "Battery\n"}, {"energy_now", "45\n"}, {"energy_full", "0\n"}}}}, 100.0},
    {"no_readings", {{"BAT0", {{"type", "Battery\n"}}}}, 100.0},
    {"unreadable_capacity", {{"BAT0", {{"type", "Battery\n"}, {"capacity", "full\n"}}}}, 100.0},
    {"negative_capacity", {{"BAT0", {{"type", "Battery\n"}, {"capacity", "-5\n"}}}}, 100.0},
    {"device_scope_skipped",
     {{"BAT1", {{"type", "Battery\n"}, {"capacity", "55\n"}}},
      {"hidpp_battery_0", {{"type", "Battery\n"}, {"scope", "Device\n"}, {"capacity", "5\n"}}}},
     55.0},
    {"device_scope_only",
     {{"hid_mouse", {{"type", "Battery\n"}, {"scope", "Device\n"}, {"capacity", "5\n"}}}},
     100.0},
    {"first_by_name",
     {{"BAT1", {{"type", "Battery\n"}, {"capacity", "80\n"}}}, {"BAT0", {{"type", "Battery\n"}, {"capacity", "30\n"}}}},
     30.0},
    {"system_scope_accepted", {{"BAT0", {{"type", "Battery\n"}, {"scope", "System\n"}, {"capacity", "64"}}}}, 64.0},
};

// Names each instance after its case, e.g. Cases/BatteryLevel.ReadsTheFirstSystemBattery/capacity.
INSTANTIATE_TEST_SUITE_P(Cases, BatteryLevel, ::testing::ValuesIn(batteryCases),
                         [](const ::testing::TestParamInfo<BatteryCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(BatteryLevelRoot, MissingFolderGivesFull)
{
    // A root that does not exist is treated like no battery at all.
    EXPECT_DOUBLE_EQ(batteryInfo::getBatteryPercentage(orvane::test::isolatedRoot() + QStringLiteral("/absent")),
                     100.0);
}

TEST(BatteryLevelRoot, MachineReadingIsAPercentage)
{
    // The default root reads the real machine, so only the range can be checked.
    const double level = batteryInfo::getBatteryPercentage();
    EXPECT_GE(level, 0.0);
    EXPECT_LE(level, 100.0);
}

} // namespace

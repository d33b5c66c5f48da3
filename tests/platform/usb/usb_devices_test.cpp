// USB device matching: the udev enumerator against what sysfs lists, and an
// installed enumerator taking its place.
#include "platform/usb/fake_enumerator.h"
#include "platform/usb/udev_enumerator.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Parses a sysfs id file as hexadecimal text; an unreadable file gives 0.
std::uint16_t readHex(const std::filesystem::path& file)
{
    std::ifstream in(file);
    unsigned value = 0;
    in >> std::hex >> value;
    return std::uint16_t(value);
}

TEST(UsbDevices, UdevFindsWhatSysfsListsAndNothingForUnknownIds)
{
    usb::UdevEnumerator udev;
    // 0x0000/0x0001 is taken as an id pair no product has.
    EXPECT_TRUE(udev.matching(0x0000, 0x0001).empty()) << "the placeholder ids match no product";
    const std::filesystem::path bus("/sys/bus/usb/devices");
    std::error_code error;
    // A directory that cannot be listed leaves the loop empty, which ends in the skip below.
    for (const auto& entry : std::filesystem::directory_iterator(bus, error)) {
        // Only entries with an idVendor file are devices; the rest, such as interfaces, are passed
        // over.
        if (!std::filesystem::exists(entry.path() / "idVendor"))
            continue;
        const auto found = udev.matching(readHex(entry.path() / "idVendor"), readHex(entry.path() / "idProduct"));
        EXPECT_FALSE(found.empty()) << entry.path();
        // The first device found is enough for the check.
        return;
    }
    GTEST_SKIP() << "this machine lists no USB device";
}

TEST(UsbDevices, AnInstalledEnumeratorAnswers)
{
    auto fake = std::make_shared<usb::FakeEnumerator>();
    fake->attach(0x0d8c, 0x0014);
    // The same ids attached twice count as two devices, not one.
    fake->attach(0x0d8c, 0x0014);
    usb::setEnumerator(fake);
    // Once installed, the fake answers matchingDevices in place of the system's enumerator.
    EXPECT_EQ(usb::matchingDevices(0x0d8c, 0x0014).size(), 2u);
    EXPECT_TRUE(usb::matchingDevices(0x0d8c, 0x0015).empty());
    // Removing the installed enumerator leaves matching to the default, under which the
    // placeholder ids again find nothing.
    usb::setEnumerator(nullptr);
    EXPECT_TRUE(usb::matchingDevices(0x0000, 0x0001).empty());
}

} // namespace

namespace {

// A sound card's location: the bus in the top byte, one nibble per hub port.
TEST(UsbDevices, SoundCardLocationPacksBusAndPorts)
{
    // Bus 3, ports 1, 4, 2 give 0x03 followed by the nibbles 1, 4, 2 and zeros: 0x03142000; bus 1,
    // port 2 gives 0x01200000.
    auto fake = std::make_shared<usb::FakeEnumerator>();
    fake->attachSoundCard(1, usb::Position{3, "1.4.2"});
    // A card with no USB position answers -1, as does an unknown card number.
    fake->attachSoundCard(2, std::nullopt);
    fake->attachSoundCard(3, usb::Position{1, "2"});
    usb::setEnumerator(fake);
    EXPECT_EQ(usb::soundCardLocation(1), 0x03142000);
    EXPECT_EQ(usb::soundCardLocation(2), -1) << "a card without a USB parent";
    EXPECT_EQ(usb::soundCardLocation(3), 0x01200000);
    EXPECT_EQ(usb::soundCardLocation(9), -1) << "an unknown card";
    usb::setEnumerator(nullptr);
}

// A location holds the bus in 8 bits and up to six port nibbles, so anything beyond that is -1.
TEST(UsbDevices, LocationsThatDoNotFitAreRefused)
{
    struct Case {
        int bus;
        const char* ports;
        std::int32_t location;
    };
    // Bus 255 with port 15 fills the top 12 bits and is negative as an int32; ports must lie in 1
    // to 15, there may be at most six, and empty parts, signs, non-digits and numbers too large to
    // parse are all refused.
    const Case cases[] = {
        {255, "15", std::int32_t(0xFFF00000)},
        {2, "1.2.3.4.5.6", 0x02123456},
        {256, "1", -1},
        {-1, "1", -1},
        {3, "", -1},
        {3, "16", -1},
        {3, "0", -1},
        {3, "1.2.3.4.5.6.7", -1},
        {3, "1..2", -1},
        {3, "1.", -1},
        {3, ".1", -1},
        {3, "1.-2", -1},
        {3, "1.x", -1},
        {3, "99999999999999999999", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(usb::locationId({c.bus, c.ports}), c.location) << c.bus << " " << c.ports;
}

TEST(UsbDevices, UdevAnswersForTheCardsOfThisMachine)
{
    usb::UdevEnumerator udev;
    // A negative card number and a card number that does not exist have no position.
    EXPECT_FALSE(udev.soundCardPosition(-1));
    EXPECT_FALSE(udev.soundCardPosition(4096)) << "no such card";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/sound", error)) {
        const std::string name = entry.path().filename().string();
        // Only entries named card followed by a number are cards; other entries in the class
        // directory are skipped.
        if (name.rfind("card", 0) != 0)
            continue;
        const int card = std::stoi(name.substr(4));
        // A card counts as USB when a busnum file sits one or two levels above its device link,
        // the levels at which a USB device directory can lie.
        const bool usbCard = std::filesystem::exists(entry.path() / "device" / "../busnum") ||
                             std::filesystem::exists(entry.path() / "device" / "../../busnum");
        EXPECT_EQ(udev.soundCardPosition(card).has_value(), usbCard) << name;
    }
}

} // namespace

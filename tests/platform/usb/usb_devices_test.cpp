// USB device matching: the udev enumerator against what sysfs lists, and an
// installed enumerator taking its place.
#include "platform/usb/fake_enumerator.h"
#include "platform/usb/udev_enumerator.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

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
    EXPECT_TRUE(udev.matching(0x0000, 0x0001).empty()) << "the placeholder ids match no product";
    const std::filesystem::path bus("/sys/bus/usb/devices");
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(bus, error)) {
        if (!std::filesystem::exists(entry.path() / "idVendor"))
            continue;
        const auto found = udev.matching(readHex(entry.path() / "idVendor"), readHex(entry.path() / "idProduct"));
        EXPECT_FALSE(found.empty()) << entry.path();
        return;
    }
    GTEST_SKIP() << "this machine lists no USB device";
}

TEST(UsbDevices, AnInstalledEnumeratorAnswers)
{
    auto fake = std::make_shared<usb::FakeEnumerator>();
    fake->attach(0x0d8c, 0x0014);
    fake->attach(0x0d8c, 0x0014);
    usb::setEnumerator(fake);
    EXPECT_EQ(usb::matchingDevices(0x0d8c, 0x0014).size(), 2u);
    EXPECT_TRUE(usb::matchingDevices(0x0d8c, 0x0015).empty());
    usb::setEnumerator(nullptr);
    EXPECT_TRUE(usb::matchingDevices(0x0000, 0x0001).empty());
}

} // namespace

/*
 * Asks udev through a fresh context on each call. matching scans the usb subsystem filtered on the
 * vendor and product attributes and answers each device's syspath; soundCardPosition goes from a
 * sound card to its USB device parent and reads its bus number and port chain. Each udev object
 * created here is unreferenced before returning, on the failure paths too.
 */
#include "platform/usb/udev_enumerator.h"

#include <libudev.h>

#include <cstdio>
#include <cstdlib>

namespace usb {

namespace {

std::string hex4(std::uint16_t value)
{
    char text[8];
    // Lower-case and zero-padded to four digits, to compare equal with the text of the sysfs
    // attribute.
    std::snprintf(text, sizeof text, "%04x", unsigned(value));
    return text;
}

}  // namespace

std::vector<std::string> UdevEnumerator::matching(std::uint16_t vendor, std::uint16_t product)
{
    std::vector<std::string> found;
    udev* context = udev_new();
    if (!context)
        return found;
    udev_enumerate* e = udev_enumerate_new(context);
    // Every step must succeed before the scan runs; any failure leaves the list empty, and the
    // enumeration is still released below.
    if (e && udev_enumerate_add_match_subsystem(e, "usb") >= 0 &&
        udev_enumerate_add_match_sysattr(e, "idVendor", hex4(vendor).c_str()) >= 0 &&
        udev_enumerate_add_match_sysattr(e, "idProduct", hex4(product).c_str()) >= 0 &&
        udev_enumerate_scan_devices(e) >= 0) {
        udev_list_entry* entry = nullptr;
        udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(e))
        {
            if (const char* path = udev_list_entry_get_name(entry))
                found.emplace_back(path);
        }
    }
    if (e)
        udev_enumerate_unref(e);
    udev_unref(context);
    return found;
}

std::optional<Position> UdevEnumerator::soundCardPosition(int card)
{
    if (card < 0)
        return std::nullopt;
    udev* context = udev_new();
    if (!context)
        return std::nullopt;
    std::optional<Position> position;
    const std::string name = "card" + std::to_string(card);
    // Sound cards are looked up in the sound subsystem by the name cardN, with N the card number.
    if (udev_device* sound = udev_device_new_from_subsystem_sysname(context, "sound", name.c_str())) {
        // The parent belongs to the card's device and is not unreferenced apart.
        udev_device* parent = udev_device_get_parent_with_subsystem_devtype(sound, "usb", "usb_device");
        const char* bus = parent ? udev_device_get_sysattr_value(parent, "busnum") : nullptr;
        const char* ports = parent ? udev_device_get_sysattr_value(parent, "devpath") : nullptr;
        if (bus && ports) {
            char* end = nullptr;
            const long number = std::strtol(bus, &end, 10);
            // The bus number must parse and fit in 16 bits; text after the digits is accepted.
            if (end != bus && number >= 0 && number <= 0xFFFF) {
                std::string chain(ports);
                // Trailing newlines and spaces are trimmed, since locationId rejects anything in
                // the chain but numbers and dots.
                while (!chain.empty() && (chain.back() == '\n' || chain.back() == ' '))
                    chain.pop_back();
                position = Position{int(number), chain};
            }
        }
        udev_device_unref(sound);
    }
    udev_unref(context);
    return position;
}

}  // namespace usb

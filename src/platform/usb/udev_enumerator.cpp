#include "platform/usb/udev_enumerator.h"

#include <libudev.h>

#include <cstdio>

namespace usb {

namespace {

std::string hex4(std::uint16_t value)
{
    char text[8];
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

}  // namespace usb

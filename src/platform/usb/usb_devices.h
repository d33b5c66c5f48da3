#pragma once
// USB device matching: the attached USB devices (subsystem "usb") whose
// vendor and product ids are given. The enumerator behind it reads udev
// unless a test installs its own (usb::FakeEnumerator).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace usb {

class Enumerator {
public:
    virtual ~Enumerator() = default;
    // One entry (the device's system path) per attached USB device whose
    // idVendor and idProduct are these; empty when none or on failure.
    virtual std::vector<std::string> matching(std::uint16_t vendor, std::uint16_t product) = 0;
};

// The enumerator used from now on; null restores the udev one.
void setEnumerator(std::shared_ptr<Enumerator> enumerator);

// The attached devices with these ids, through the current enumerator.
std::vector<std::string> matchingDevices(std::uint16_t vendor, std::uint16_t product);

}  // namespace usb

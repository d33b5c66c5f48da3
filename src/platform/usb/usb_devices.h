#pragma once
// USB device matching: the attached USB devices (subsystem "usb") whose
// vendor and product ids are given, and the USB location of a sound card.
// The enumerator behind it reads udev unless a test installs its own
// (usb::FakeEnumerator).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace usb {

// Where a device sits on the USB tree: its bus number and the chain of hub
// ports from the root hub, as sysfs writes it ("1.4.2").
struct Position {
    int bus = 0;
    std::string ports;
};

class Enumerator {
public:
    virtual ~Enumerator() = default;
    // One entry (the device's system path) per attached USB device whose
    // idVendor and idProduct are these; empty when none or on failure.
    virtual std::vector<std::string> matching(std::uint16_t vendor, std::uint16_t product) = 0;
    // The position of the USB device that the sound card with this number
    // (the ALSA card index) belongs to; none when the card is unknown or not
    // a USB device.
    virtual std::optional<Position> soundCardPosition(int card);
};

// The enumerator used from now on; null restores the udev one.
void setEnumerator(std::shared_ptr<Enumerator> enumerator);

// The attached devices with these ids, through the current enumerator.
std::vector<std::string> matchingDevices(std::uint16_t vendor, std::uint16_t product);

// A position as one 32-bit location: the bus number in the top byte, then one
// nibble per hub port from the root down ("1.4.2" on bus 3: 0x03142000);
// -1 when it does not fit (a bus above 255, a port of 0 or above 15, more
// than six ports, or a port chain that is not plain numbers).
std::int32_t locationId(const Position& position);

// The location of the sound card's USB device through the current
// enumerator; -1 when the card is not a USB device.
std::int32_t soundCardLocation(int card);

}  // namespace usb

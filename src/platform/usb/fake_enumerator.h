#pragma once
// A scripted USB enumerator for tests: the devices and sound cards the test
// attaches.

#include "platform/usb/usb_devices.h"

#include <mutex>
#include <utility>

namespace usb {

class FakeEnumerator final : public Enumerator {
public:
    void attach(std::uint16_t vendor, std::uint16_t product);
    std::vector<std::string> matching(std::uint16_t vendor, std::uint16_t product) override;
    // A sound card with this number; none as position: not a USB device.
    void attachSoundCard(int card, std::optional<Position> position);
    std::optional<Position> soundCardPosition(int card) override;

private:
    struct Ids {
        std::uint16_t vendor;
        std::uint16_t product;
    };
    std::mutex mutex_;
    std::vector<Ids> attached_;
    std::vector<std::pair<int, std::optional<Position>>> cards_;
};

}  // namespace usb

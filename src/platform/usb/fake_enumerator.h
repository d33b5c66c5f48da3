#pragma once
// A scripted USB enumerator for tests: the devices the test attaches.

#include "platform/usb/usb_devices.h"

#include <mutex>

namespace usb {

class FakeEnumerator final : public Enumerator {
public:
    void attach(std::uint16_t vendor, std::uint16_t product);
    std::vector<std::string> matching(std::uint16_t vendor, std::uint16_t product) override;

private:
    struct Ids {
        std::uint16_t vendor;
        std::uint16_t product;
    };
    std::mutex mutex_;
    std::vector<Ids> attached_;
};

}  // namespace usb

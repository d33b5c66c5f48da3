#pragma once
// The attached USB devices as udev lists them: subsystem "usb", matched on the
// sysfs attributes idVendor and idProduct (four lower-case hex digits).

#include "platform/usb/usb_devices.h"

namespace usb {

class UdevEnumerator final : public Enumerator {
public:
    std::vector<std::string> matching(std::uint16_t vendor, std::uint16_t product) override;
};

}  // namespace usb

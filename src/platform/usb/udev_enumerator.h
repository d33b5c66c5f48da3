#pragma once
// The attached USB devices as udev lists them: subsystem "usb", matched on the
// sysfs attributes idVendor and idProduct (four lower-case hex digits). A
// sound card's position comes from its USB parent device (attributes busnum
// and devpath).

#include "platform/usb/usb_devices.h"

namespace usb {

class UdevEnumerator final : public Enumerator {
public:
    std::vector<std::string> matching(std::uint16_t vendor, std::uint16_t product) override;
    std::optional<Position> soundCardPosition(int card) override;
};

}  // namespace usb

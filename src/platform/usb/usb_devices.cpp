#include "platform/usb/usb_devices.h"

#include "platform/usb/udev_enumerator.h"

#include <mutex>

namespace usb {

namespace {

std::mutex& enumeratorMutex()
{
    static std::mutex m;
    return m;
}

std::shared_ptr<Enumerator>& installed()
{
    static std::shared_ptr<Enumerator> e;
    return e;
}

}  // namespace

void setEnumerator(std::shared_ptr<Enumerator> enumerator)
{
    std::lock_guard lock(enumeratorMutex());
    installed() = std::move(enumerator);
}

std::vector<std::string> matchingDevices(std::uint16_t vendor, std::uint16_t product)
{
    std::shared_ptr<Enumerator> e;
    {
        std::lock_guard lock(enumeratorMutex());
        if (!installed())
            installed() = std::make_shared<UdevEnumerator>();
        e = installed();
    }
    return e->matching(vendor, product);
}

}  // namespace usb

#include "platform/usb/fake_enumerator.h"

namespace usb {

void FakeEnumerator::attach(std::uint16_t vendor, std::uint16_t product)
{
    std::lock_guard lock(mutex_);
    attached_.push_back({vendor, product});
}

std::vector<std::string> FakeEnumerator::matching(std::uint16_t vendor, std::uint16_t product)
{
    std::lock_guard lock(mutex_);
    std::vector<std::string> found;
    for (std::size_t i = 0; i < attached_.size(); ++i) {
        if (attached_[i].vendor == vendor && attached_[i].product == product)
            found.push_back("/fake/usb/" + std::to_string(i));
    }
    return found;
}

}  // namespace usb

/*
 * Keeps the devices and sound cards a test attaches in two lists behind one mutex, so a test
 * thread can attach while the code under test queries.
 */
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

void FakeEnumerator::attachSoundCard(int card, std::optional<Position> position)
{
    std::lock_guard lock(mutex_);
    cards_.emplace_back(card, std::move(position));
}

std::optional<Position> FakeEnumerator::soundCardPosition(int card)
{
    std::lock_guard lock(mutex_);
    // The first entry with this number wins; a card attached with no position still answers none.
    for (const auto& [number, position] : cards_) {
        if (number == card)
            return position;
    }
    return std::nullopt;
}

}  // namespace usb

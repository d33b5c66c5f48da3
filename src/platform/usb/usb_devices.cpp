/*
 * Holds the process-wide enumerator behind a mutex, creating the udev one on first use when none
 * is installed, and packs a device position into one 32-bit location.
 */
#include "platform/usb/usb_devices.h"

#include "platform/usb/udev_enumerator.h"

#include <charconv>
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

// Answers a shared copy, so a call in progress keeps its enumerator alive even when setEnumerator
// replaces it meanwhile.
std::shared_ptr<Enumerator> current()
{
    std::lock_guard lock(enumeratorMutex());
    if (!installed())
        installed() = std::make_shared<UdevEnumerator>();
    return installed();
}

}  // namespace

std::optional<Position> Enumerator::soundCardPosition(int)
{
    return std::nullopt;
}

void setEnumerator(std::shared_ptr<Enumerator> enumerator)
{
    std::lock_guard lock(enumeratorMutex());
    installed() = std::move(enumerator);
}

std::vector<std::string> matchingDevices(std::uint16_t vendor, std::uint16_t product)
{
    return current()->matching(vendor, product);
}

std::int32_t locationId(const Position& position)
{
    constexpr int kMaxPorts = 6;
    if (position.bus < 0 || position.bus > 255 || position.ports.empty())
        return -1;
    // The bus in bits 24 to 31, the first port in bits 20 to 23, each deeper port four bits lower;
    // a sixth port fills bits 0 to 3.
    std::uint32_t location = std::uint32_t(position.bus) << 24;
    const char* at = position.ports.data();
    const char* const end = at + position.ports.size();
    // Each pass reads one number and then needs a dot followed by more text, or the end of the
    // string: "1..2", "1." and "1a" all give -1, while "1.4" on bus 1 gives 0x01140000.
    for (int depth = 0; at < end; ++depth) {
        int port = 0;
        const auto [next, error] = std::from_chars(at, end, port);
        if (error != std::errc() || depth >= kMaxPorts || port < 1 || port > 15)
            return -1;
        location |= std::uint32_t(port) << (20 - 4 * depth);
        at = next;
        if (at < end && (*at != '.' || ++at == end))
            return -1;
    }
    return std::int32_t(location);
}

std::int32_t soundCardLocation(int card)
{
    const std::optional<Position> position = current()->soundCardPosition(card);
    return position ? locationId(*position) : -1;
}

}  // namespace usb

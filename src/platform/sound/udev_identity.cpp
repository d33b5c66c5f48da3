/*
 * Derives a card's settings key and model id from its udev properties. It falls back to the ALSA
 * card id when udev gives too little, and replaces separator and control characters in both.
 */
#include "platform/sound/udev_identity.h"

#include <cctype>

namespace snd::detail {

namespace {

std::string value(const UdevProperties& p, const char* key)
{
    const auto it = p.find(key);
    return it == p.end() ? std::string() : it->second;
}

// "0x8086" or "8086" -> "8086"; empty when not hexadecimal.
std::string hex4(std::string v)
{
    if (v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X'))
        v.erase(0, 2);
    if (v.empty() || v.size() > 4)
        return {};
    for (char& c : v) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return {};
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    // Pads to four digits: "0X1aB" becomes "1ab" and then "01ab".
    return std::string(4 - v.size(), '0') + v;
}

}  // namespace

std::string cleanId(std::string id)
{
    for (char& c : id)
        if (c == ';' || c == '\\' || c == '&' || static_cast<unsigned char>(c) < 0x20)
            c = '_';
    return id;
}

CardIdentity cardIdentity(const UdevProperties& p, const std::string& alsaCardId)
{
    CardIdentity id;
    const std::string serial = value(p, "ID_SERIAL");
    const std::string path = value(p, "ID_PATH");
    // The serial goes first only when ID_SERIAL_SHORT is also set; otherwise ID_PATH comes before
    // a serial that stands alone.
    if (!serial.empty() && !value(p, "ID_SERIAL_SHORT").empty())
        id.key = serial;  // the device carries its own serial number
    else if (!path.empty())
        id.key = path;    // the port it is plugged into
    else if (!serial.empty())
        id.key = serial;
    else
        id.key = alsaCardId;
    id.key = cleanId(id.key);

    std::string bus = value(p, "ID_BUS");
    std::string vendor = hex4(value(p, "ID_VENDOR_ID"));
    std::string product = hex4(value(p, "ID_MODEL_ID"));
    // Without both USB ids, the "vendor" and "device" properties are used, and an ID_PATH
    // beginning "pci-" names the bus.
    if (vendor.empty() || product.empty()) {
        vendor = hex4(value(p, "vendor"));
        product = hex4(value(p, "device"));
        if (bus.empty() && path.rfind("pci-", 0) == 0)
            bus = "pci";
    }
    if (bus.empty() && path.rfind("pci-", 0) == 0)
        bus = "pci";
    // Example: bus "usb", vendor "0x046D" and product "0a44" give "usb:046d:0a44"; any empty part
    // gives "alsa:" plus the card id.
    if (!bus.empty() && !vendor.empty() && !product.empty())
        id.model = cleanId(bus + ":" + vendor + ":" + product);
    else
        id.model = cleanId("alsa:" + alsaCardId);
    return id;
}

}  // namespace snd::detail

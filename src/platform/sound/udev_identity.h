#pragma once
// The identity of a sound card from its udev properties: a stable key for
// the device ids (never the card number) and the model id.

#include <map>
#include <string>

namespace snd::detail {

using UdevProperties = std::map<std::string, std::string>;

struct CardIdentity {
    std::string key;    // ID_SERIAL with a real serial, else ID_PATH, else ID_SERIAL, else the ALSA card id
    std::string model;  // "<bus>:<vendor>:<product>" (4 lower-case hex digits each), or "alsa:<card id>"
};

// `properties` are the card's udev properties; "vendor" and "device" may
// carry the PCI parent's attributes ("0x8086").
CardIdentity cardIdentity(const UdevProperties& properties, const std::string& alsaCardId);

// Replaces the characters that settings texts split on (';', '\', '&') and
// control characters.
std::string cleanId(std::string id);

}  // namespace snd::detail

// Device identity from udev properties.
#include "platform/sound/udev_identity.h"

#include <gtest/gtest.h>

namespace {

using snd::detail::cardIdentity;
using snd::detail::UdevProperties;

TEST(HwIdentityTest, KeysAreStableAndModelsHaveABusPart)
{
    const struct {
        UdevProperties props;
        const char* key;
        const char* model;
    } cases[] = {
        // A USB card with its own serial number: the serial follows it to any port.
        {{{"ID_SERIAL", "Vendor_Mixer_12345"}, {"ID_SERIAL_SHORT", "12345"}, {"ID_PATH", "pci-0000:00:14.0-usb-0:2:1.0"},
          {"ID_BUS", "usb"}, {"ID_VENDOR_ID", "0D8C"}, {"ID_MODEL_ID", "14"}},
         "Vendor_Mixer_12345", "usb:0d8c:0014"},
        // Without a serial: the port, so identical cards stay apart.
        {{{"ID_SERIAL", "C-Media_USB_Audio"}, {"ID_PATH", "pci-0000:00:14.0-usb-0:3:1.0"}, {"ID_BUS", "usb"},
          {"ID_VENDOR_ID", "0d8c"}, {"ID_MODEL_ID", "0014"}},
         "pci-0000:00:14.0-usb-0:3:1.0", "usb:0d8c:0014"},
        // An onboard card: the PCI path, the model from the PCI parent.
        {{{"ID_PATH", "pci-0000:00:1f.3"}, {"vendor", "0x8086"}, {"device", "0xa170"}},
         "pci-0000:00:1f.3", "pci:8086:a170"},
        // Nothing from udev: the ALSA card id.
        {{}, "PCH", "alsa:PCH"},
        // Separators that settings texts split on are replaced.
        {{{"ID_PATH", "platform-snd;a\\b&c"}}, "platform-snd_a_b_c", "alsa:PCH"},
    };
    for (const auto& c : cases) {
        const auto id = cardIdentity(c.props, "PCH");
        EXPECT_EQ(id.key, c.key);
        EXPECT_EQ(id.model, c.model);
    }
}

}  // namespace

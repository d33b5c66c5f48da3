#pragma once
// Opens each HID controller once and shares its handle among the users of
// that console (its input thread and its output device), counting them; the
// device is closed when the last one gives the handle back. Reads and writes
// on a shared handle are safe through the HID layer's lock per handle; the
// provider's mutex guards its two maps.

#include "controllers/types/console_id.h"
#include "controllers/types/slow_map.h"
#include "platform/hid/hid.h"

#include <QtCore/QMutex>

namespace dj::midi {

class HIDDeviceProvider {
public:
    HIDDeviceProvider() = default;
    HIDDeviceProvider(const HIDDeviceProvider&) = delete;
    HIDDeviceProvider& operator=(const HIDDeviceProvider&) = delete;

    // The console's shared handle, adding a user; null for an identity that
    // is not a HID identity or a device that does not open. An identity equal
    // to an open one (the identity match) shares its handle. An empty serial
    // number opens the first device with the vendor and product id.
    hid::hid_device* getHIDHandleForDevice(dj::console_id id);

    // Gives a handle back: true when this was its last user and the device was
    // closed.
    bool closeHIDDevice(dj::console_id id);

private:
    // The stored identity that the given one matches first, or null.
    const dj::console_id* openIdentity(const dj::console_id& id) const;

    QMutex m_mutex;
    dj::SlowMap<dj::console_id, hid::hid_device*> m_handles;
    dj::SlowMap<dj::console_id, int> m_users;
};

}  // namespace dj::midi

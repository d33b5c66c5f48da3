#include "controllers/hid_device_provider.h"

#include <QtCore/QDebug>

#include <string>

namespace dj::midi {

// The stored identities are pairwise unequal (one is added only when none
// matches it), so looking up or removing by a stored identity touches that
// entry alone, although the identity match is not transitive.
const dj::console_id* HIDDeviceProvider::openIdentity(const dj::console_id& id) const
{
    for (const auto& element : m_handles.elements()) {
        if (element.key == id)
            return &element.key;
    }
    return nullptr;
}

hid::hid_device* HIDDeviceProvider::getHIDHandleForDevice(dj::console_id id)
{
    QMutexLocker lock(&m_mutex);
    if (const dj::console_id* open = openIdentity(id)) {
        const dj::console_id key = *open;
        ++m_users[key];
        return m_handles.value(key);
    }
    if (!id.hid)
        return nullptr;
    const std::wstring serial = id.spareText1.toStdWString();
    hid::hid_device* handle = hid::hid_open(id.vid, id.pid, serial.empty() ? nullptr : serial.c_str());
    if (!handle) {
        qDebug() << "getHIDHandleForDevice"
                 << "HID device" << id.names << "failed to open!";
        return nullptr;
    }
    hid::hid_set_nonblocking(handle, 1);
    m_handles[id] = handle;
    m_users[id] = 1;
    return handle;
}

bool HIDDeviceProvider::closeHIDDevice(dj::console_id id)
{
    QMutexLocker lock(&m_mutex);
    const dj::console_id* open = openIdentity(id);
    if (!open) {
        qDebug() << "closeHIDDevice"
                 << "HID device" << id.names << "not yet opened!";
        return false;
    }
    const dj::console_id key = *open;
    if (--m_users[key] > 0)
        return false;
    m_users.remove(key);
    hid::hid_device* handle = m_handles.value(key);
    m_handles.remove(key);
    hid::hid_close(handle);
    qDebug() << "closeHIDDevice"
             << "HID device" << id.names << "closed!";
    return true;
}

}  // namespace dj::midi

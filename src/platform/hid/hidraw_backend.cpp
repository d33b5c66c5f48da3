/*
 * Forwards each Backend call to the hidapi function of the same name and passes its result through
 * unchanged. The opaque handle is the ::hid_device pointer that hidapi's open returned.
 */
#include "platform/hid/hidraw_backend.h"

#include <hidapi/hidapi.h>

namespace hid {

namespace {

::hid_device* native(void* device) { return static_cast<::hid_device*>(device); }

}  // namespace

int HidrawBackend::init() { return ::hid_init(); }

int HidrawBackend::exit() { return ::hid_exit(); }

void* HidrawBackend::open(unsigned short vendor, unsigned short product, const wchar_t* serial)
{
    return ::hid_open(vendor, product, serial);
}

int HidrawBackend::setNonblocking(void* device, int nonblock)
{
    return ::hid_set_nonblocking(native(device), nonblock);
}

int HidrawBackend::readTimeout(void* device, unsigned char* data, std::size_t length, int milliseconds)
{
    return ::hid_read_timeout(native(device), data, length, milliseconds);
}

int HidrawBackend::write(void* device, const unsigned char* data, std::size_t length)
{
    return ::hid_write(native(device), data, length);
}

void HidrawBackend::close(void* device) { ::hid_close(native(device)); }

}  // namespace hid

#pragma once
// What stands behind the HID layer: hidapi's hidraw back end, or a test's
// fake (hid::FakeBackend). Native handles are the back end's own pointers.

#include <cstddef>

namespace hid {

class Backend {
public:
    virtual ~Backend() = default;
    virtual int init() = 0;
    virtual int exit() = 0;
    // Null when no such device can be opened.
    virtual void* open(unsigned short vendor, unsigned short product, const wchar_t* serial) = 0;
    virtual int setNonblocking(void* device, int nonblock) = 0;
    // The layer reads without waiting (milliseconds 0) and waits itself.
    virtual int readTimeout(void* device, unsigned char* data, std::size_t length, int milliseconds) = 0;
    virtual int write(void* device, const unsigned char* data, std::size_t length) = 0;
    virtual void close(void* device) = 0;
};

}  // namespace hid

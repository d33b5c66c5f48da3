/*
 * Declares the back end that the HID layer creates when no test back end is set. Each override
 * maps to exactly one hidapi call.
 */
#pragma once
// hidapi over hidraw.

#include "platform/hid/hid_backend.h"

namespace hid {

class HidrawBackend final : public Backend {
public:
    int init() override;
    int exit() override;
    void* open(unsigned short vendor, unsigned short product, const wchar_t* serial) override;
    int setNonblocking(void* device, int nonblock) override;
    int readTimeout(void* device, unsigned char* data, std::size_t length, int milliseconds) override;
    int write(void* device, const unsigned char* data, std::size_t length) override;
    void close(void* device) override;
};

}  // namespace hid

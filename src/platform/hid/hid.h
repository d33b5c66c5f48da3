#pragma once
// The HID layer: the hidapi calls of the program, with hidapi's shapes and
// results. Each handle has its own lock around every call (an input thread
// reads a handle while the GUI thread writes to it, and hidapi keeps its error
// text per handle). A read's time-out is waited outside that lock, in steps of
// at most a millisecond, so a write never waits for it. Behind it is hidapi
// unless a test installs its own back end.

#include "platform/hid/hid_backend.h"

#include <memory>

namespace hid {

struct hid_device;

// The back end for handles opened from now on; null restores hidapi.
void setBackend(std::shared_ptr<Backend> backend);

int hid_init();
int hid_exit();
hid_device* hid_open(unsigned short vendor, unsigned short product, const wchar_t* serial);
int hid_set_nonblocking(hid_device* device, int nonblock);
// Waits up to milliseconds for a report (-1: without limit, 0: not at all);
// the report's length, 0 at the time-out, -1 on error.
int hid_read_timeout(hid_device* device, unsigned char* data, std::size_t length, int milliseconds);
int hid_write(hid_device* device, const unsigned char* data, std::size_t length);
void hid_close(hid_device* device);

}  // namespace hid

#pragma once
// A scripted HID back end for tests: devices by vendor, product and serial,
// input reports and read errors queued per device, recorded writes, refused
// opens. Counts calls on one device that overlap (the layer's per-handle lock
// should prevent them).

#include "platform/hid/hid_backend.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace hid {

class FakeBackend final : public Backend {
public:
    // Returns the device's number for the calls below.
    int addDevice(unsigned short vendor, unsigned short product, const std::wstring& serial);
    void sendReport(int device, const std::vector<unsigned char>& report);
    void failNextRead(int device);  // the read gives -1
    void refuseOpen(int device, bool refuse);
    std::vector<std::vector<unsigned char>> writes(int device) const;
    int openHandles() const;
    int openCalls() const;  // opens asked for, failed ones included
    int overlaps() const { return overlaps_.load(); }
    bool initialised() const;
    // The longest wait a read asked of the back end (the layer waits itself).
    int longestReadWait() const;

    int init() override;
    int exit() override;
    void* open(unsigned short vendor, unsigned short product, const wchar_t* serial) override;
    int setNonblocking(void* device, int nonblock) override;
    int readTimeout(void* device, unsigned char* data, std::size_t length, int milliseconds) override;
    int write(void* device, const unsigned char* data, std::size_t length) override;
    void close(void* device) override;

private:
    struct Device {
        unsigned short vendor = 0;
        unsigned short product = 0;
        std::wstring serial;
        bool refused = false;
        std::deque<std::vector<unsigned char>> reports;  // an empty one is a read error
        std::vector<std::vector<unsigned char>> writes;
        std::atomic<int> active{0};
    };
    struct Handle {
        int device = 0;
        int nonblock = 0;
    };
    class Entry;
    Handle* handleOf(void* device);

    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<Device>> devices_;
    std::vector<std::unique_ptr<Handle>> handles_;
    bool initialised_ = false;
    int openCalls_ = 0;
    int longestReadWait_ = 0;
    std::atomic<int> overlaps_{0};
};

}  // namespace hid

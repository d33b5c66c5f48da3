/*
 * Simulates HID devices in memory behind hidapi-shaped calls: tests add devices, queue input
 * reports and read back what was written. One mutex guards every list and counter. readTimeout and
 * write release it between looking up the handle and entering the device, so an Entry can count
 * two calls that meet on one device. Devices are never removed, so a Device pointer stays valid
 * even after its handle is closed.
 */
#include "platform/hid/fake_backend.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace hid {

// Marks a call on one device and counts another running on it meanwhile.
class FakeBackend::Entry {
public:
    Entry(FakeBackend& fake, Device& device) : fake_(fake), device_(device)
    {
        // fetch_add returns the count before this call, so any value above zero means another call
        // is already inside this device.
        if (device_.active.fetch_add(1) > 0)
            ++fake_.overlaps_;
        // Yielding widens the window in which a second thread can enter and be counted.
        std::this_thread::yield();
    }
    ~Entry() { device_.active.fetch_sub(1); }
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

private:
    FakeBackend& fake_;
    Device& device_;
};

int FakeBackend::addDevice(unsigned short vendor, unsigned short product, const std::wstring& serial)
{
    std::lock_guard lock(mutex_);
    devices_.push_back(std::make_unique<Device>());
    devices_.back()->vendor = vendor;
    devices_.back()->product = product;
    devices_.back()->serial = serial;
    // Devices are numbered in the order they are added: the first is 0, the second 1. Methods that
    // take this number use at(), which throws std::out_of_range for a wrong one.
    return int(devices_.size()) - 1;
}

void FakeBackend::sendReport(int device, const std::vector<unsigned char>& report)
{
    std::lock_guard lock(mutex_);
    // An empty report is dropped because an empty entry in the queue means a failed read.
    if (!report.empty())
        devices_.at(std::size_t(device))->reports.push_back(report);
}

void FakeBackend::failNextRead(int device)
{
    std::lock_guard lock(mutex_);
    // The read that reaches this empty entry returns -1; reports queued before it are still
    // delivered first.
    devices_.at(std::size_t(device))->reports.emplace_back();
}

void FakeBackend::refuseOpen(int device, bool refuse)
{
    std::lock_guard lock(mutex_);
    devices_.at(std::size_t(device))->refused = refuse;
}

std::vector<std::vector<unsigned char>> FakeBackend::writes(int device) const
{
    std::lock_guard lock(mutex_);
    return devices_.at(std::size_t(device))->writes;
}

int FakeBackend::openHandles() const
{
    std::lock_guard lock(mutex_);
    return int(handles_.size());
}

int FakeBackend::openCalls() const
{
    std::lock_guard lock(mutex_);
    return openCalls_;
}

bool FakeBackend::initialised() const
{
    std::lock_guard lock(mutex_);
    return initialised_;
}

int FakeBackend::longestReadWait() const
{
    std::lock_guard lock(mutex_);
    return longestReadWait_;
}

int FakeBackend::init()
{
    std::lock_guard lock(mutex_);
    initialised_ = true;
    return 0;
}

int FakeBackend::exit()
{
    std::lock_guard lock(mutex_);
    initialised_ = false;
    return 0;
}

void* FakeBackend::open(unsigned short vendor, unsigned short product, const wchar_t* serial)
{
    std::lock_guard lock(mutex_);
    initialised_ = true;  // hidapi initialises itself on the first open
    ++openCalls_;
    // The first matching device in the order added wins, and a null serial matches any serial. A
    // refused match returns null without trying later devices, and every success creates a new
    // handle, even for a device that is already open.
    for (std::size_t i = 0; i < devices_.size(); ++i) {
        const Device& d = *devices_[i];
        if (d.vendor != vendor || d.product != product || (serial && d.serial != serial))
            continue;
        if (d.refused)
            return nullptr;
        handles_.push_back(std::make_unique<Handle>());
        handles_.back()->device = int(i);
        return handles_.back().get();
    }
    return nullptr;
}

FakeBackend::Handle* FakeBackend::handleOf(void* device)
{
    // A linear search by address; callers hold mutex_.
    const auto at = std::find_if(handles_.begin(), handles_.end(), [&](const auto& h) { return h.get() == device; });
    return at == handles_.end() ? nullptr : at->get();
}

int FakeBackend::setNonblocking(void* device, int nonblock)
{
    std::lock_guard lock(mutex_);
    Handle* h = handleOf(device);
    if (!h)
        return -1;
    h->nonblock = nonblock;
    return 0;
}

int FakeBackend::readTimeout(void* device, unsigned char* data, std::size_t length, int milliseconds)
{
    Device* d = nullptr;
    {
        std::lock_guard lock(mutex_);
        // A negative wait blocks without limit in hidapi, so it is recorded as 1 << 30 to outrank
        // any finite wait. No wait actually happens here.
        longestReadWait_ = std::max(longestReadWait_, milliseconds < 0 ? 1 << 30 : milliseconds);
        if (Handle* h = handleOf(device))
            d = devices_[std::size_t(h->device)].get();
    }
    if (!d)
        return -1;
    Entry entry(*this, *d);
    std::lock_guard lock(mutex_);
    // With no queued report the call returns 0, as a timed-out read does.
    if (d->reports.empty())
        return 0;
    const std::vector<unsigned char> report = std::move(d->reports.front());
    d->reports.pop_front();
    if (report.empty())
        return -1;
    // A longer report is cut to fit the buffer: an 8-byte report read with length 4 copies 4 bytes
    // and returns 4.
    const std::size_t n = std::min(length, report.size());
    std::memcpy(data, report.data(), n);
    return int(n);
}

int FakeBackend::write(void* device, const unsigned char* data, std::size_t length)
{
    Device* d = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (Handle* h = handleOf(device))
            d = devices_[std::size_t(h->device)].get();
    }
    // An unknown handle or an empty write fails with -1 and records nothing.
    if (!d || length == 0)
        return -1;
    Entry entry(*this, *d);
    std::lock_guard lock(mutex_);
    d->writes.emplace_back(data, data + length);
    return int(length);
}

void FakeBackend::close(void* device)
{
    std::lock_guard lock(mutex_);
    // An unknown pointer removes nothing. A known Handle is freed, so its pointer must not be used
    // again.
    std::erase_if(handles_, [&](const auto& h) { return h.get() == device; });
}

}  // namespace hid

/*
 * Routes the program's hidapi-style calls to a replaceable Backend. The back end lives in a
 * process-wide Layer behind one mutex and is made as a HidrawBackend on first use. Each hid_device
 * keeps a shared pointer to the back end it was opened on, so setBackend affects only later opens.
 * init, exit and open run under the layer's mutex; every other call runs under the handle's own
 * mutex.
 */
#include "platform/hid/hid.h"

#include "platform/hid/hidraw_backend.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

namespace hid {

struct hid_device {
    std::mutex mutex;
    std::shared_ptr<Backend> backend;
    void* native = nullptr;
};

namespace {

struct Layer {
    std::mutex mutex;
    std::shared_ptr<Backend> backend;
};

Layer& layer()
{
    static Layer l;
    return l;
}

std::shared_ptr<Backend> current()
{
    std::lock_guard lock(layer().mutex);
    if (!layer().backend)
        layer().backend = std::make_shared<HidrawBackend>();
    return layer().backend;
}

}  // namespace

void setBackend(std::shared_ptr<Backend> backend)
{
    std::lock_guard lock(layer().mutex);
    layer().backend = std::move(backend);
}

int hid_init()
{
    // current() takes the layer's mutex itself, and std::mutex is not recursive, so the lock is
    // taken only after current() returns.
    std::shared_ptr<Backend> backend = current();
    std::lock_guard lock(layer().mutex);
    return backend->init();
}

int hid_exit()
{
    std::shared_ptr<Backend> backend = current();
    std::lock_guard lock(layer().mutex);
    return backend->exit();
}

hid_device* hid_open(unsigned short vendor, unsigned short product, const wchar_t* serial)
{
    std::shared_ptr<Backend> backend = current();
    void* native = nullptr;
    {
        std::lock_guard lock(layer().mutex);
        native = backend->open(vendor, product, serial);
    }
    // A failed open allocates nothing; otherwise the caller owns the returned handle until
    // hid_close.
    if (!native)
        return nullptr;
    auto* device = new hid_device;
    device->backend = std::move(backend);
    device->native = native;
    return device;
}

int hid_set_nonblocking(hid_device* device, int nonblock)
{
    if (!device)
        return -1;
    std::lock_guard lock(device->mutex);
    return device->backend->setNonblocking(device->native, nonblock);
}

int hid_read_timeout(hid_device* device, unsigned char* data, std::size_t length, int milliseconds)
{
    if (!device || !data)
        return -1;
    using Clock = std::chrono::steady_clock;
    // A negative time-out is clamped here only to build a deadline; the unlimited case never
    // compares against it.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(milliseconds, 0));
    for (;;) {
        int result = 0;
        {
            std::lock_guard lock(device->mutex);
            result = device->backend->readTimeout(device->native, data, length, 0);
        }
        // Example: with milliseconds 5 and no report, each try returns 0, the loop sleeps
        // min(left, 1 ms), and it returns 0 once about 5 ms have passed. A -1 from the back end
        // ends the wait at once.
        if (result != 0 || milliseconds == 0)
            return result;
        const Clock::duration left = deadline - Clock::now();
        if (milliseconds > 0 && left <= Clock::duration::zero())
            return 0;
        const Clock::duration step = std::chrono::milliseconds(1);
        std::this_thread::sleep_for(milliseconds > 0 ? std::min(left, step) : step);
    }
}

int hid_write(hid_device* device, const unsigned char* data, std::size_t length)
{
    if (!device || !data)
        return -1;
    std::lock_guard lock(device->mutex);
    return device->backend->write(device->native, data, length);
}

void hid_close(hid_device* device)
{
    if (!device)
        return;
    {
        // Taking the handle's lock makes close wait for a read try or write already running on
        // this handle.
        std::lock_guard lock(device->mutex);
        device->backend->close(device->native);
    }
    delete device;
}

}  // namespace hid

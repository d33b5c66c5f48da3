#pragma once
// The layer's device list: index 0 the no-sound device, then the outputs.
// Without hardware at start index 1 is the no-sound output device; with
// hardware the system default comes first, then one entry per hardware
// device, then the no-sound output. Devices that appear later are appended;
// indices are never reused in a run. Init and free are serialised.

#include "platform/sound/sound.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace snd::hw {
class Backend;
}

namespace snd::detail {

class Device;
class HardwareDevices;

class DeviceList {
public:
    static constexpr int kMaxDevices = 128;

    static DeviceList& instance();
    Device* at(int index) const;  // null past the list
    int count() const { return count_.load(std::memory_order_acquire); }
    std::mutex& initMutex() { return initMutex_; }

    // Appends the device made for the next index; -1 when the list is full.
    int add(const std::function<std::unique_ptr<Device>(int)>& make);
    HardwareDevices& hardware() { return *hardware_.load(std::memory_order_acquire); }
    int nullOutputIndex() const { return nullOutput_.load(std::memory_order_acquire); }
    // The enabled and default flags of a listed device.
    void describe(int index, DeviceInfo& info) const;

    // Lists the devices again from another backend (tests). Busy while a
    // device other than 0 is initialised or a recording runs.
    bool restart(std::shared_ptr<hw::Backend> backend);

private:
    DeviceList();
    ~DeviceList();
    void build(std::shared_ptr<hw::Backend> backend);

    std::mutex initMutex_;
    std::mutex addMutex_;
    std::vector<std::unique_ptr<HardwareDevices>> hardwareLists_;  // every list of the run
    std::vector<std::unique_ptr<Device>> owned_;  // every device of the run (destroyed first)
    std::array<std::atomic<Device*>, kMaxDevices> slots_{};
    std::atomic<int> count_{0};
    std::atomic<HardwareDevices*> hardware_{nullptr};
    std::atomic<int> nullOutput_{kNullOutputDevice};
};

}  // namespace snd::detail

#pragma once
// The layer's device list: index 0 the no-sound device, then the outputs
// (index 1 the no-sound output device; hardware devices follow it).
// Indices are never reused in a run. Init and free are serialised.

#include <memory>
#include <mutex>
#include <vector>

namespace snd::detail {

class Device;

class DeviceList {
public:
    static DeviceList& instance();
    Device* at(int index) const;  // null past the list
    std::mutex& initMutex() { return initMutex_; }

private:
    DeviceList();
    std::vector<std::unique_ptr<Device>> devices_;
    std::mutex initMutex_;
};

}  // namespace snd::detail

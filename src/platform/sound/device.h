#pragma once
// A device of the layer's list. Index 0 hosts decoding streams only.

#include "platform/sound/sound.h"

#include <atomic>
#include <string>

namespace snd::detail {

class OutputDevice;

class Device {
public:
    Device(int index, std::string name, std::string driver);
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;
    virtual ~Device() = default;

    int index() const { return index_; }
    DeviceInfo info() const;
    bool initialised() const { return initialised_.load(std::memory_order_acquire); }

    virtual bool init(int rate);  // AlreadyInitialised when it is
    virtual bool free();
    virtual OutputInfo outputInfo() const;
    virtual OutputDevice* asOutput() { return nullptr; }

protected:
    std::atomic<bool> initialised_{false};

private:
    const int index_;
    const std::string name_;
    const std::string driver_;
};

// Device 0: always usable for decoding streams; init and free only keep a flag.
class NoSoundDevice final : public Device {
public:
    NoSoundDevice();
    bool free() override;
};

}  // namespace snd::detail

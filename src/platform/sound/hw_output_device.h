#pragma once
// A hardware output device: a backend stream of the device's channels at its
// nominal rate, whose callback renders the channels played on it.

#include "platform/sound/hw_backend.h"
#include "platform/sound/output_device.h"

#include <memory>

namespace snd::detail {

class HardwareDevices;
struct HwEntry;

class HwOutputDevice final : public OutputDevice, private hw::StreamClient {
public:
    HwOutputDevice(int index, std::shared_ptr<HwEntry> entry, HardwareDevices& hardware);
    ~HwOutputDevice() override;

    bool init(int rate) override;  // BadDevice when the device is gone or cannot be opened
    OutputInfo outputInfo() const override;

    const HwEntry& entry() const { return *entry_; }

private:
    void stopRendering() override;
    void fill(float* out, std::uint32_t frames) override;
    void take(const float*, std::uint32_t) override {}

    std::shared_ptr<HwEntry> entry_;
    HardwareDevices& hardware_;
    std::unique_ptr<hw::Stream> stream_;
};

}  // namespace snd::detail

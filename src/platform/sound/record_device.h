#pragma once
// A recording device: its inputs with their software volumes, the selected
// input, and the recordings started on it.

#include "platform/sound/hw_backend.h"
#include "platform/sound/sound_record.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace snd::detail {

class HardwareDevices;
class Recording;
struct HwEntry;

class RecordDevice {
public:
    static constexpr int kMaxInputs = 16;

    RecordDevice(int index, std::shared_ptr<HwEntry> entry, HardwareDevices& hardware);
    ~RecordDevice();

    int index() const { return index_; }
    DeviceInfo info() const;
    RecordInfo recordInfo() const;
    bool initialised() const { return initialised_.load(std::memory_order_acquire); }
    bool init();
    bool free();  // ends every recording on it

    bool getInput(int input, RecordInput& out) const;
    bool setInput(int input, std::uint32_t flags, float volume);
    float gain() const;  // master volume times the selected input's

    Handle start(int rate, int channels, std::uint32_t flags, RecordProc proc, void* user);
    const HwEntry& entry() const { return *entry_; }
    HardwareDevices& hardware() { return hardware_; }

private:
    const int index_;
    std::shared_ptr<HwEntry> entry_;
    HardwareDevices& hardware_;
    std::string driver_;  // the entry's id, fixed for the run
    std::vector<hw::InputDesc> inputs_;
    std::atomic<bool> initialised_{false};
    std::atomic<float> master_{1.0f};
    std::atomic<float> volumes_[kMaxInputs];
    std::atomic<int> selected_{0};
};

}  // namespace snd::detail

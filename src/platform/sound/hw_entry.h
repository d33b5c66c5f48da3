#pragma once
// One device known to the layer's hardware list during a run: a hardware
// device, the system default, or the no-sound output. It keeps its name, its
// indices and its host id for the whole run, also while it is gone.

#include "platform/sound/hw_backend.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace snd::detail {

class NullOutputDevice;

struct HwEntry {
    hw::DeviceDesc desc;           // latest description (guarded by the hardware list's mutex)
    std::string name;              // unique in the run, fixed when first seen
    std::uint32_t hostId = 0;      // object id of the host device services
    int outputIndex = -1;          // in the layer's device list
    int recordIndex = -1;          // in the recording device list
    bool systemDefault = false;    // the "System default" entry
    NullOutputDevice* nullOutput = nullptr;  // the no-sound output device
    std::atomic<bool> present{true};
    std::atomic<int> nominalRate{44100};
    std::atomic<int> outputChannels{0};  // as reported (virtual devices: their sink's count)
    std::atomic<int> inputChannels{0};
};

}  // namespace snd::detail

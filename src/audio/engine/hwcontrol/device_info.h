#pragma once
// One entry of the hardware-control client's instance list.

#include "audio/engine/hwcontrol/hardware_records.h"

#include <cstdint>

namespace dj::audio {

struct Device_info {
    _BASIC_HARDWARE_INSTANCE_PROPS properties;
    std::uint32_t instanceHandle = 0;
};

}  // namespace dj::audio

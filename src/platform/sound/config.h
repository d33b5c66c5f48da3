#pragma once
// The layer's global settings (configSet / configGet).

#include "platform/sound/sound.h"

namespace snd::detail {

int updatePeriodMs();
float globalStreamGain();  // GlobalStreamVolume / 10000
int nullOutputChannels();
int splitBufferMs();

}  // namespace snd::detail

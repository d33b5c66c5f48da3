#pragma once
// The real hardware: ALSA and udev list the devices, PortAudio plays and
// records, a udev monitor reports changes. Every PortAudio call is made
// under the backend's mutex (PortAudio is not thread-safe) and never from an
// audio callback. PortAudio enumerates only when it initialises and closes
// every stream when it re-initialises, so streams are opened by ALSA device
// name, and PortAudio is re-initialised after a device-list change only
// while none of its streams is open.

#include "platform/sound/hw_backend.h"

#include <memory>

namespace snd::detail {

std::shared_ptr<hw::Backend> makePortAudioBackend();

// For tests: initialises PortAudio once (quietly); true when it succeeded.
bool portAudioStarts();

}  // namespace snd::detail

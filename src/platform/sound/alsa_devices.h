#pragma once
// Lists the sound cards' PCM devices through ALSA, identified through udev:
// one entry per hardware device (no plug-in aliases), and the system default
// when a card or a sound server exists.

#include "platform/sound/hw_backend.h"

#include <string>

namespace snd::detail {

hw::Snapshot listAlsaDevices();

// Whether ALSA opens the device now (PortAudio prints when an open fails).
bool alsaOpens(const std::string& name, bool input);

// Keeps ALSA's and JACK's libraries from printing to the standard error.
void silenceSoundLibraries();

}  // namespace snd::detail

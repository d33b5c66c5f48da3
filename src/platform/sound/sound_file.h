#pragma once
// File streams of the sound layer: local audio files decoded with FFmpeg.
// docs/sound-layer.md (section "file streams") describes the model.

#include "platform/sound/sound.h"

#include <cstdint>
#include <string>

namespace snd {

// Opens a local file (UTF-8 path) as a decoding stream on the calling
// thread's current device. Flags: kDecode (required: files are only read by
// their consumer), kFloat (32-bit float, else 16-bit), kPrescan (exact length
// at open), kSoftware (no effect). The stream's rate and channel count are
// those of the file's audio at open; later changes inside the file are
// converted to them. Returns 0 on failure: BadArgument (the file cannot be
// opened), BadFormat (no supported audio in it, or unknown flags),
// NotAvailable (kDecode missing), BadDevice.
Handle streamCreateFile(const std::string& utf8Path, std::uint32_t flags);

// Size of a file stream's file in bytes; -1 (BadHandle, or NotAvailable for
// other channels) on failure.
std::int64_t streamGetFileSize(Handle stream);

}  // namespace snd

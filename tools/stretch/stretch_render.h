#pragma once
// Renders an audio file stretched and pitch-shifted by the stretch engine
// into a WAV file: the file is decoded through the sound layer, fed to the
// engine in 128-frame blocks exactly as a deck feeds it, and the blocks are
// written through the sound layer's WAV writer.
#include <cstdint>
#include <string>

namespace stretchtool {

struct RenderRequest {
    std::string inputPath;
    std::string outputPath;
    float stretch = 1.0f;  // duration factor (a deck's tempo factor is its inverse)
    float pitch = 1.0f;    // frequency factor
    bool pcm16 = false;    // 16-bit PCM instead of 32-bit float samples
};

struct RenderResult {
    bool ok = false;
    std::string error;         // what went wrong, for the user
    float stretchUsed = 1.0f;  // the factors the engine works with
    float pitchUsed = 1.0f;
    int rate = 0;
    int channels = 0;
    int64_t inputFrames = 0;
    int64_t outputFrames = 0;
};

// The factor rule of the engine: both finite and positive, the pitch within
// 0.25 .. 4 and the product within 0.1 .. 10. Empty when allowed, else why not.
std::string checkFactors(float stretch, float pitch);

// The input must exist and the output must not be the input itself (the same
// file by device and inode: the same name, a symlink or a hard link) nor a
// folder. Empty when usable, else why not.
std::string checkPaths(const std::string& inputPath, const std::string& outputPath);

// The output is written to a temporary file beside it and renamed over it at
// the end: after a failure an existing output file is unchanged and no
// partial file is left.
RenderResult render(const RenderRequest& request);

} // namespace stretchtool

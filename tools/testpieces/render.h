#pragma once
// Renders a MIDI file to a stereo WAV file with the FluidSynth program,
// started directly from an argument list (no shell).
#include <string>

namespace testpieces {

inline constexpr const char* kDefaultSoundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

// Empty on success, else what went wrong.
std::string renderWav(const std::string& midiPath, const std::string& wavPath, const std::string& soundFont,
                      int sampleRate);

} // namespace testpieces

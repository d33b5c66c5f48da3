#pragma once
// The program's own drum sounds, synthesised from code: a kick (a sine swept
// down in pitch, with a click), a snare (two tones with band-passed noise), a
// clap (three short noise bursts and a tail), a closed and an open hi-hat and
// a ride (high band-passed noise over square-wave partials at inharmonic
// ratios). Every sound is 44.1 kHz stereo float, both channels equal, and
// the same on every run (the noise has a fixed seed).
#include <string>
#include <vector>

namespace orvane::samplekit {

constexpr int kRate = 44100;
constexpr int kChannels = 2;

enum class Drum { Kick, Snare, Clap, ClosedHat, OpenHat, Ride };

struct DrumSound {
    Drum drum;
    const char* file;  // the generator's output name, e.g. "kick.wav"
    double seconds;    // length of the sound
};

// Every sound of the kit, in kit order.
const std::vector<DrumSound>& drumKit();

// `frames` interleaved stereo samples of `drum`, peak at most 0.9.
std::vector<float> synthesise(Drum drum, int frames);
// The sound's length in frames.
int framesOf(const DrumSound& sound);

// Writes interleaved stereo float samples as a 44.1 kHz float WAV file.
bool writeFloatWav(const std::string& path, const std::vector<float>& samples);

}  // namespace orvane::samplekit

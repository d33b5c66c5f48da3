#pragma once
// The arithmetic of the level meters and the platter ring. A meter LED lights
// while its deck's smoothed output level lies in the binding's range (above
// the minimum, up to the maximum); a platter ring LED lights while the
// rotation of its deck's virtual record (one turn per 60/33 s of track time)
// lies in the binding's range, a range whose maximum lies above 1 wrapping
// past the top of the turn.
#include "audio/engine/types/audio_song_pos.h"
#include "audio/engine/types/visuals_source.h"

#include <optional>

namespace dj::midi {

// A meter keeps the last four samples, each weighted by a quarter.
inline constexpr float meterSampleWeight = 0.25f;
// One turn of a record at 33 revolutions per minute, in seconds.
inline constexpr double platterTurnSeconds = 60.0 / 33.0;

// The level a meter of `channel` samples: deck 1's left output, deck 2's
// right output; nothing for other channels.
std::optional<float> meterSample(const dj::VisualsSource& levels, int channel);
// The sum of the four weighted samples, at most 1.
float smoothedMeterLevel(const float (&quarters)[4]);
bool meterLit(float smoothed, float rangeMin, float rangeMax);

// The play position of `channel`'s deck (-1 while it holds no track); nothing
// for channels other than the decks, whose ring LEDs stay off.
std::optional<double> platterPosition(const dj::AudioSongPos& positions, int channel);
// The fraction of the current turn at `position`: 0 to below 1 going forward,
// negative for a negative position.
double platterTurnFraction(double position);
bool platterRingLit(double fraction, float rangeMin, float rangeMax);

}  // namespace dj::midi

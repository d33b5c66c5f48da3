#pragma once
// The colours of a deck's live-input waveform: the deck's own colour list
// (the peak scanner's two default colours, a separate table that nothing
// changes) and the interpolation of a brightness on such a list.
#include "dsp/analysis/waveform_color.h"

namespace dj::audio {

inline constexpr int ncolors = 2;
inline constexpr unsigned int colors[kMaxWaveformColors] = {0xFFD00000u, 0xFFDCFF00u};

// x (clamped to 0..1) on the first `ncolors` entries of `table`, mixed byte
// by byte between the two entries around it; x = 1 gives the last entry.
unsigned int InterpolateColor(float x, unsigned int const* table);

// The deck's list as a table, copied.
WaveformColorTable liveWaveformColors();

}  // namespace dj::audio

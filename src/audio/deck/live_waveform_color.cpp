/*
 * Builds waveform colour tables from the deck's two-entry list, or from the first ncolors entries
 * of a caller's table, then interpolates a brightness with colorAt.
 */
#include "audio/deck/live_waveform_color.h"

#include <algorithm>

namespace dj::audio {

WaveformColorTable liveWaveformColors()
{
    WaveformColorTable table;
    table.ncolors = ncolors;
    std::copy(colors, colors + kMaxWaveformColors, table.colors);
    return table;
}

unsigned int InterpolateColor(float x, unsigned int const* table)
{
    WaveformColorTable on;
    on.ncolors = ncolors;
    std::copy(table, table + ncolors, on.colors);
    return on.colorAt(x);
}

}  // namespace dj::audio

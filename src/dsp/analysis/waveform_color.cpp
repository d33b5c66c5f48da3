/*
 * Maps a waveform point's energy to a colour: waveformColorValue turns the energy, the mean of the
 * two peaks and the block's frame count into a 0..1 value, and colorAt blends two neighbouring
 * table entries at that value.
 */
#include "dsp/analysis/waveform_color.h"

#include <algorithm>
#include <cmath>

namespace dj::audio {

namespace {

unsigned int byteOf(unsigned int color, int shift) { return (color >> shift) & 0xFFu; }

} // namespace

unsigned int WaveformColorTable::colorAt(float v) const
{
    v = v > 0.0f ? std::min(v, 1.0f) : 0.0f;  // NaN counts as 0
    const int last = std::clamp(ncolors, 1, kMaxWaveformColors) - 1;
    const float x = v * float(last);
    // At v = 1, x equals last, so k = last and f = 0, and the early return never reads entry k +
    // 1. Example with 2 colours and v = 0.5: x = 0.5, k = 0, f = 0.5, so each byte is the even mix
    // of entries 0 and 1.
    const int k = std::min(int(std::floor(x)), last);
    const float f = x - float(k);
    if (f <= 0.0f)
        return colors[k];
    unsigned int result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float mixed = float(byteOf(colors[k], shift)) * (1.0f - f) + float(byteOf(colors[k + 1], shift)) * f;
        result |= std::min(unsigned(int(mixed)), 255u) << shift;
    }
    return result;
}

float waveformColorValue(float energy, float mean, int frames)
{
    // The 0.01 floor keeps a silent block from dividing by zero. Example: energy / (mean * frames)
    // = 1 gives (1 - 0.3) * 1.7 = 1.19, which is clamped to 1.
    const float v = (std::sqrt(std::sqrt(energy / (std::max(mean, 0.01f) * float(frames)))) - 0.3f) * 1.7f;
    if (!std::isfinite(v))
        return 0.0f;
    return std::clamp(v, 0.0f, 1.0f);
}

unsigned int waveformPointColor(const WaveformColorTable& table, float energy, float mean, int frames)
{
    return table.colorAt(waveformColorValue(energy, mean, frames));
}

} // namespace dj::audio

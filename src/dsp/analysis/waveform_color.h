#pragma once
// The colour of a waveform point: how much high-frequency content a 10 ms
// block holds (the sum of the absolute differences of its mono signal),
// placed on a colour table of up to 16 entries (0xAARRGGBB).

namespace dj::audio {

inline constexpr int kMaxWaveformColors = 16;

struct WaveformColorTable {
    int ncolors = 2;
    unsigned int colors[kMaxWaveformColors] = {0xFFD00000u, 0xFFDCFF00u};

    // v (clamped to 0..1) on the table: x = v * (ncolors - 1), entries floor(x)
    // and floor(x) + 1 mixed byte by byte with the weights 1 - f and f
    // (f = x - floor(x)); at f = 0 only the first entry is read. A count
    // below 1 reads entry 0.
    unsigned int colorAt(float v) const;
};

// The colour value of a point: (sqrt(sqrt(e / (max(m, 0.01) * n))) - 0.3) * 1.7
// clamped to 0..1, with e the energy, m the mean of the two peaks and n the
// frames of the block. A value that is not finite (NaN or infinite samples)
// counts as 0.
float waveformColorValue(float energy, float mean, int frames);

// The colour of a point on the table.
unsigned int waveformPointColor(const WaveformColorTable& table, float energy, float mean, int frames);

} // namespace dj::audio

#pragma once
// Chord progressions of harmonic tones in a known key, made in the tests:
// each chord is a bass note and a three-note voicing, every tone a
// fundamental with three overtones (amplitudes 1, 1/2, 1/3, 1/4) and a short
// attack and release. Notes are MIDI numbers; A4 (69) sounds at the given
// concert pitch. The voicing stays within A2 (45) .. G#6 (92).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace key_test {

struct Chord {
    std::vector<int> notes;
};

// I-IV-V-I in the major key whose tonic is the MIDI note `tonic` (57..68, so that the voicing stays within A2 .. G#6).
inline std::vector<Chord> majorCadence(int tonic)
{
    return {{{tonic - 12, tonic, tonic + 4, tonic + 7}},
            {{tonic - 7, tonic + 5, tonic + 9, tonic + 12}},
            {{tonic - 5, tonic + 7, tonic + 11, tonic + 14}},
            {{tonic - 12, tonic, tonic + 4, tonic + 7}}};
}

// i-iv-V-i in the minor key whose tonic is the MIDI note `tonic` (57..68, so that the voicing stays within A2 .. G#6).
inline std::vector<Chord> minorCadence(int tonic)
{
    return {{{tonic - 12, tonic, tonic + 3, tonic + 7}},
            {{tonic - 7, tonic + 5, tonic + 8, tonic + 12}},
            {{tonic - 5, tonic + 7, tonic + 11, tonic + 14}},
            {{tonic - 12, tonic, tonic + 3, tonic + 7}}};
}

// The progression repeated for `seconds`, each chord `chordSeconds` long,
// interleaved with the same sound on every channel.
inline std::vector<float> render(const std::vector<Chord>& chords, double seconds, int rate, int channels,
                                 double concertPitch = 440.0, double chordSeconds = 1.5)
{
    const auto frames = static_cast<size_t>(seconds * rate);
    const auto chordFrames = static_cast<size_t>(chordSeconds * rate);
    const double ramp = 0.02 * rate;
    std::vector<float> out(frames * static_cast<size_t>(channels), 0.f);
    std::vector<double> chordSound(chordFrames);
    for (size_t start = 0, c = 0; start < frames; start += chordFrames, ++c) {
        const Chord& chord = chords[c % chords.size()];
        const size_t length = std::min(frames - start, chordFrames);
        std::fill(chordSound.begin(), chordSound.end(), 0.0);
        for (int note : chord.notes) {
            const double f = concertPitch * std::exp2((note - 69) / 12.0);
            for (int h = 1; h <= 4; ++h) {
                // The partial by a rotating phasor (cheaper than sin per sample).
                const double w = 2.0 * M_PI * f * h / rate;
                const double cw = std::cos(w);
                const double sw = std::sin(w);
                const double a = 0.08 / h;
                double re = 1.0;
                double im = 0.0;
                double* x = chordSound.data();
                for (size_t i = 0; i < length; ++i) {
                    x[i] += a * im;
                    const double next = re * cw - im * sw;
                    im = re * sw + im * cw;
                    re = next;
                }
            }
        }
        // A short attack and release.
        for (size_t i = 0; i < length; ++i) {
            const double edge = static_cast<double>(i < length - 1 - i ? i : length - 1 - i);
            const auto v = static_cast<float>(chordSound[i] * (edge < ramp ? edge / ramp : 1.0));
            float* frame = out.data() + (start + i) * static_cast<size_t>(channels);
            for (int ch = 0; ch < channels; ++ch) {
                frame[ch] = v;
            }
        }
    }
    return out;
}

} // namespace key_test

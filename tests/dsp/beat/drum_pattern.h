/*
 * Builds a mono test signal of drums and chords at a given tempo, and returns it together with the
 * exact beat times and bar starts it was built from. Each beat adds one kick or snare hit and two
 * hi-hat ticks, and each fourth beat also starts a bar with a new chord. Every sound is added into
 * the shared sample buffer through one helper, so overlapping sounds sum. Noise comes from a
 * generator with a fixed seed, so equal arguments give equal samples.
 */
#pragma once
// A synthetic drum pattern for the beat tracker tests: kick on beats 1 and 3
// (louder on the bar start), snare on 2 and 4, hi-hat on every eighth, and a
// sustained chord that changes with every bar. The true beat and bar-start
// times come with the signal.
#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace beattest {

// beats and barStarts hold the times the sounds were placed at, which serve as the expected
// answers.
struct DrumPattern {
    int rate = 44100;
    std::vector<float> samples;      // mono
    std::vector<double> beats;       // seconds
    std::vector<double> barStarts;   // seconds
};

inline DrumPattern drumPattern(int rate, double bpm, double seconds, double firstBeat = 0.2)
{
    constexpr double pi = 3.14159265358979323846;
    DrumPattern p;
    p.rate = rate;
    const int frames = static_cast<int>(seconds * rate);
    p.samples.assign(static_cast<size_t>(frames), 0.0f);
    std::mt19937 gen(5);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    const double beat = 60.0 / bpm;
    // hit starts at the rounded frame of `at`, passes seconds since that start to `value`, and
    // stops at the buffer end.
    auto hit = [&](double at, double length, auto&& value) {
        const int start = static_cast<int>(std::lround(at * rate));
        const int n = static_cast<int>(length * rate);
        for (int i = 0; i < n && start + i < frames; ++i) {
            p.samples[static_cast<size_t>(start + i)] += value(static_cast<double>(i) / rate);
        }
    };
    const std::array<std::array<double, 3>, 4> chords = {
        {{130.81, 164.81, 196.0}, {174.61, 220.0, 261.63}, {196.0, 246.94, 293.66}, {220.0, 261.63, 329.63}}};
    // At 120 BPM with firstBeat 0.2, beats fall at 0.2, 0.7, 1.2 s and so on, until one would
    // reach `seconds`.
    for (int k = 0;; ++k) {
        const double t = firstBeat + k * beat;
        if (t >= seconds) {
            break;
        }
        p.beats.push_back(t);
        const int inBar = k % 4;
        if (inBar == 0) {
            p.barStarts.push_back(t);
            const auto& chord = chords[static_cast<size_t>((k / 4) % 4)];
            hit(t, 4.0 * beat, [&](double s) {
                double v = 0.0;
                for (double f : chord) {
                    v += std::sin(2.0 * pi * f * s);
                }
                // A 10 ms linear fade at both ends keeps the chord from adding clicks at bar
                // starts.
                const double fade = std::min(1.0, std::min(s, 4.0 * beat - s) / 0.01);
                return static_cast<float>(0.06 * fade * v);
            });
        }
        if (inBar == 0 || inBar == 2) {
            const double amp = inBar == 0 ? 0.9 : 0.45;
            hit(t, 0.25, [&](double s) {
                // The frequency is the phase's rate of change, 50 + 60·exp(−s/0.03) Hz: it falls
                // from 110 Hz toward 50 Hz.
                const double phase = 2.0 * pi * (50.0 * s + 60.0 * 0.03 * (1.0 - std::exp(-s / 0.03)));
                return static_cast<float>(amp * std::exp(-s / 0.08) * std::sin(phase));
            });
        } else {
            hit(t, 0.2, [&](double s) { return static_cast<float>(0.35 * std::exp(-s / 0.04)) * noise(gen); });
        }
        // The ticks land on the beat and half a beat later. Each sample is the difference of two
        // successive noise values, which tilts the noise toward high frequencies.
        for (int e = 0; e < 2; ++e) {
            float previous = 0.0f;
            hit(t + e * beat / 2.0, 0.05, [&](double s) {
                const float n = noise(gen);
                const float v = n - previous;
                previous = n;
                return static_cast<float>(0.08 * std::exp(-s / 0.01)) * v;
            });
        }
    }
    return p;
}

} // namespace beattest

#pragma once
// Test material for the loudness meters: non-interleaved multichannel
// buffers of stepped sines (the EBU Tech 3341 and 3342 cases), noise and a
// deterministic music-like mix, and feeding them to a meter in blocks.
#include "dsp/metering/loudness_if.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace orvane::test::metering {

// One buffer per channel.
struct Planar {
    int rate = 0;
    std::vector<std::vector<float>> channels;

    int numChannels() const { return static_cast<int>(channels.size()); }
    size_t frames() const { return channels.empty() ? 0 : channels[0].size(); }
    std::vector<const float*> pointers(size_t offset = 0) const
    {
        std::vector<const float*> p;
        for (const auto& c : channels) {
            p.push_back(c.data() + offset);
        }
        return p;
    }
    // Appends another buffer of the same layout.
    void append(const Planar& other)
    {
        for (size_t c = 0; c < channels.size(); ++c) {
            channels[c].insert(channels[c].end(), other.channels[c].begin(), other.channels[c].end());
        }
    }
    std::vector<float> interleaved() const
    {
        const size_t n = frames();
        const size_t k = channels.size();
        std::vector<float> out(n * k);
        for (size_t f = 0; f < n; ++f) {
            for (size_t c = 0; c < k; ++c) {
                out[f * k + c] = channels[c][f];
            }
        }
        return out;
    }
};

inline double dbToAmplitude(double db)
{
    return std::pow(10.0, db / 20.0);
}

// A segment of a stepped sine: its length and the peak level of every
// channel in dBFS (a level of -inf, or below -300, is silence).
struct Segment {
    double seconds;
    std::vector<double> levelsDb;
};

// A phase-continuous sine of `hz` through the segments (one level per channel).
inline Planar steppedSine(int rate, double hz, const std::vector<Segment>& segments)
{
    Planar p;
    p.rate = rate;
    const size_t channels = segments.front().levelsDb.size();
    p.channels.resize(channels);
    size_t n = 0;
    for (const Segment& s : segments) {
        const auto frames = static_cast<size_t>(std::llround(s.seconds * rate));
        for (size_t c = 0; c < channels; ++c) {
            const double a = s.levelsDb[c] < -300.0 ? 0.0 : dbToAmplitude(s.levelsDb[c]);
            auto& out = p.channels[c];
            for (size_t i = 0; i < frames; ++i) {
                const double phase = 2.0 * std::numbers::pi * hz * static_cast<double>(n + i) / rate;
                out.push_back(static_cast<float>(a * std::sin(phase)));
            }
        }
        n += frames;
    }
    return p;
}

// The same sine level in every one of `channels` channels.
inline Planar sine(int rate, int channels, double hz, double levelDb, double seconds)
{
    return steppedSine(rate, hz, {{seconds, std::vector<double>(static_cast<size_t>(channels), levelDb)}});
}

// Stereo 1 kHz sine stepping through (seconds, dBFS) pairs in both channels.
inline Planar stereoSteps(int rate, const std::vector<std::pair<double, double>>& steps)
{
    std::vector<Segment> segments;
    for (const auto& [seconds, db] : steps) {
        segments.push_back({seconds, {db, db}});
    }
    return steppedSine(rate, 1000.0, segments);
}

// Independent white noise per channel with the given RMS level in dBFS.
inline Planar whiteNoise(int rate, int channels, double rmsDb, double seconds, unsigned seed = 7)
{
    Planar p;
    p.rate = rate;
    std::mt19937 gen(seed);
    std::normal_distribution<double> normal(0.0, dbToAmplitude(rmsDb));
    const auto frames = static_cast<size_t>(std::llround(seconds * rate));
    p.channels.assign(static_cast<size_t>(channels), std::vector<float>(frames));
    for (auto& c : p.channels) {
        for (float& v : c) {
            v = static_cast<float>(std::clamp(normal(gen), -1.0, 1.0));
        }
    }
    return p;
}

// A deterministic stereo mix of kick drum, hi-hat, bass line and a pad with
// a quieter intro and a louder end section; peaks stay below full scale.
inline Planar musicLike(int rate, double seconds, double gainDb = 0.0, unsigned seed = 11)
{
    Planar p;
    p.rate = rate;
    const auto frames = static_cast<size_t>(std::llround(seconds * rate));
    p.channels.assign(2, std::vector<float>(frames));
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    const double bassNotes[] = {55.0, 73.42, 82.41, 61.74};
    const double padNotes[] = {220.0, 277.18, 329.63};
    const double gain = dbToAmplitude(gainDb);
    const double twoPi = 2.0 * std::numbers::pi;
    double bassPhase = 0.0;
    for (size_t n = 0; n < frames; ++n) {
        const double t = static_cast<double>(n) / rate;
        const double beat = std::fmod(t, 0.5);
        const double kick = std::sin(twoPi * (50.0 * beat + 100.0 * (1.0 - std::exp(-beat * 30.0)) / 30.0))
            * std::exp(-beat * 12.0);
        const double half = std::fmod(t, 0.25);
        const double hat = uniform(gen) * std::exp(-half * 60.0) * 0.3;
        const double bassHz = bassNotes[static_cast<size_t>(t / 2.0) % 4];
        bassPhase += twoPi * bassHz / rate;
        const double bass = 0.35 * (std::sin(bassPhase) + 0.5 * std::sin(2.0 * bassPhase) + 0.25 * std::sin(3.0 * bassPhase));
        double pad = 0.0;
        for (double hz : padNotes) {
            pad += 0.08 * std::sin(twoPi * hz * t);
        }
        pad *= 0.75 + 0.25 * std::sin(twoPi * 0.5 * t);
        const double section = t < seconds / 4.0 ? 0.35 : (t > seconds * 0.75 ? 1.0 : 0.7);
        const double left = section * (0.45 * kick + hat + bass + 1.2 * pad);
        const double right = section * (0.45 * kick + 0.6 * hat + bass + 0.8 * pad);
        p.channels[0][n] = static_cast<float>(gain * 0.8 * left);
        p.channels[1][n] = static_cast<float>(gain * 0.8 * right);
    }
    return p;
}

// Passes the buffer to the meter in blocks of `block` frames, as the
// analysis does.
inline void feed(CLoudnessIf& meter, const Planar& p, size_t block = 4096, size_t from = 0, size_t to = SIZE_MAX)
{
    to = std::min(to, p.frames());
    for (size_t pos = from; pos < to; pos += block) {
        const size_t n = std::min(block, to - pos);
        const auto ptrs = p.pointers(pos);
        meter.Process(ptrs.data(), static_cast<int>(n));
    }
}

} // namespace orvane::test::metering

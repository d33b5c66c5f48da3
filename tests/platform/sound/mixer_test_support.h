#pragma once
// Sources and measurements shared by the mixer, split and filter tests.

#include "platform/sound/sound.h"
#include "platform/sound/sound_mixer.h"
#include "sound_test_support.h"

#include <fftw3.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace orvane::test::sound {

// A sine per channel (channel c at `frequency` * (c + 1)), endless.
struct Sine {
    double frequency = 1000.0;
    int rate = 44100;
    int channels = 2;
    float amplitude = 0.5f;
    std::uint64_t next = 0;

    static snd::ProcResult proc(snd::Handle, void* buffer, std::uint32_t bytes, void* user)
    {
        auto* s = static_cast<Sine*>(user);
        const std::uint32_t frames = bytes / (4u * std::uint32_t(s->channels));
        auto* out = static_cast<float*>(buffer);
        for (std::uint32_t f = 0; f < frames; ++f, ++s->next)
            for (int c = 0; c < s->channels; ++c)
                out[std::size_t(f) * std::size_t(s->channels) + std::size_t(c)] =
                    s->amplitude * float(std::sin(2.0 * std::numbers::pi * s->frequency * (c + 1) *
                                                  double(s->next) / s->rate));
        return {frames * 4u * std::uint32_t(s->channels), false};
    }
};

// Deterministic white noise in [-0.5, 0.5).
inline std::vector<float> whiteNoise(std::size_t samples, std::uint32_t seed = 12345)
{
    std::vector<float> v(samples);
    for (auto& x : v) {
        seed = seed * 1664525u + 1013904223u;
        x = float(seed >> 8) / float(1u << 24) - 0.5f;
    }
    return v;
}

// Every `stride`-th sample from `offset`: one channel of interleaved data.
inline std::vector<float> channelOf(const std::vector<float>& interleaved, int stride, int offset)
{
    std::vector<float> v;
    for (std::size_t i = std::size_t(offset); i < interleaved.size(); i += std::size_t(stride))
        v.push_back(interleaved[i]);
    return v;
}

// Power spectrum of `x` (Hann window), averaged over segments of `n` samples.
inline std::vector<double> powerSpectrum(const std::vector<float>& x, int n)
{
    std::vector<double> power(std::size_t(n / 2 + 1), 0.0);
    std::vector<float> in(static_cast<std::size_t>(n));
    std::vector<fftwf_complex> out(std::size_t(n / 2 + 1));
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, in.data(), out.data(), FFTW_ESTIMATE);
    for (std::size_t start = 0; start + std::size_t(n) <= x.size(); start += std::size_t(n / 2)) {
        for (int i = 0; i < n; ++i)
            in[std::size_t(i)] = x[start + std::size_t(i)] *
                                 float(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / (n - 1)));
        fftwf_execute(plan);
        for (std::size_t k = 0; k < power.size(); ++k)
            power[k] += double(out[k][0]) * out[k][0] + double(out[k][1]) * out[k][1];
    }
    fftwf_destroy_plan(plan);
    return power;
}

// The frequency of the strongest bin of `x` between lo and hi Hz, refined
// by a parabola through the bins around it.
inline double peakFrequency(const std::vector<float>& x, int rate, double lo, double hi, int n = 16384)
{
    const std::vector<double> p = powerSpectrum(x, n);
    const double binHz = double(rate) / n;
    std::size_t best = std::size_t(lo / binHz) + 1;
    for (std::size_t k = best; k < std::size_t(hi / binHz) && k + 1 < p.size(); ++k)
        if (p[k] > p[best])
            best = k;
    const double a = std::log(p[best - 1]), b = std::log(p[best]), c = std::log(p[best + 1]);
    return (double(best) + 0.5 * (a - c) / (a - 2.0 * b + c)) * binHz;
}

// The gain in dB from `in` to `out` around `frequency`: power summed over
// the bins within 1 % of it.
inline double gainAt(const std::vector<double>& inPower, const std::vector<double>& outPower, int rate, int n,
                     double frequency)
{
    const double binHz = double(rate) / n;
    const auto centre = std::size_t(std::lround(frequency / binHz));
    const std::size_t half = std::max<std::size_t>(1, std::size_t(frequency * 0.01 / binHz));
    double pin = 0.0, pout = 0.0;
    for (std::size_t k = centre - std::min(centre - 1, half); k <= centre + half; ++k) {
        pin += inPower[k];
        pout += outPower[k];
    }
    return 10.0 * std::log10(pout / pin);
}

// Reads `frames` float frames of a decoding channel with `channels` channels
// in reads of at most `chunk` frames; stops early at "nothing now" or the end.
inline std::vector<float> readFrames(snd::Handle h, int channels, std::size_t frames, std::size_t chunk = 1000)
{
    std::vector<float> all;
    std::vector<float> buf(chunk * std::size_t(channels));
    while (all.size() < frames * std::size_t(channels)) {
        const std::size_t want = std::min(chunk, frames - all.size() / std::size_t(channels));
        const std::int64_t n = snd::channelGetData(h, buf.data(), std::uint32_t(want * std::size_t(channels) * 4),
                                                   snd::kDataFloat);
        if (n <= 0)
            break;
        all.insert(all.end(), buf.begin(), buf.begin() + n / 4);
    }
    return all;
}

}  // namespace orvane::test::sound

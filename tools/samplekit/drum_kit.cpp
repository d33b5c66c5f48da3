/*
 * Synthesises the kit's drum sounds sample by sample and writes them as float WAV files.
 * synthesise computes each mono sample from its time t. Its Noise and BandPass objects carry state
 * from one sample to the next, so samples must be made in order. It then fades the tail, scales
 * the peak and copies each sample to every channel. drumKit gives each sound's file name and
 * length, and framesOf turns that length into frames.
 */
#include "drum_kit.h"

#include "platform/sound/wav_header.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>

namespace orvane::samplekit {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr float kPeak = 0.9f;

// Deterministic white noise in -1..1.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(seed) {}
    // An xorshift step on 32 bits. Dividing by 2^31 and subtracting 1 maps the state to the range
    // from -1 up to just under 1. A state of 0 would stay 0 forever, and none of the seeds used
    // here is 0.
    double next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return double(state_) / 2147483648.0 - 1.0;
    }

private:
    std::uint32_t state_;
};

// A two-pole resonant band-pass (state-variable form).
class BandPass {
public:
    // f_ is 2·sin(π·centre/kRate), which is about 0.59 for 4200 Hz. process updates low_ from the
    // previous band_ before computing high and then band_.
    BandPass(double centre, double q) : f_(2.0 * std::sin(std::numbers::pi * centre / kRate)), damping_(1.0 / q) {}
    double process(double x)
    {
        low_ += f_ * band_;
        const double high = x - low_ - damping_ * band_;
        band_ += f_ * high;
        return band_;
    }

private:
    double f_;
    double damping_;
    double low_ = 0.0;
    double band_ = 0.0;
};

// seconds is the time constant: at t = seconds the level is 1/e, about 0.37.
double decay(double t, double seconds) { return std::exp(-t / seconds); }

// Square waves at inharmonic ratios: the metallic body of cymbals.
double metallic(double t, double base)
{
    static constexpr double kRatios[] = {1.0, 1.4471, 1.6170, 1.9265, 2.5028, 2.6637};
    double sum = 0.0;
    for (const double r : kRatios)
        sum += std::sin(kTwoPi * base * r * t) >= 0.0 ? 1.0 : -1.0;
    return sum / 6.0;
}

double kick(double t, Noise& noise)
{
    // The pitch falls from 150 Hz to 48 Hz; the phase is the integral of the frequency.
    constexpr double kHigh = 150.0, kLow = 48.0, kSweep = 0.04;
    // This is the integral from 0 of f(t) = kLow + (kHigh-kLow)·e^(-t/kSweep). At t = 0.04 s the
    // frequency is about 48+102·0.37 ≈ 86 Hz.
    const double phase = kTwoPi * (kLow * t + (kHigh - kLow) * kSweep * (1.0 - std::exp(-t / kSweep)));
    const double body = std::sin(phase) * decay(t, 0.18);
    // Noise for the first 4 ms, with its amplitude falling linearly from 0.5 to 0.
    const double click = t < 0.004 ? noise.next() * (1.0 - t / 0.004) * 0.5 : 0.0;
    return body + click;
}

double snare(double t, Noise& noise, BandPass& band)
{
    const double tone = (std::sin(kTwoPi * 185.0 * t) + 0.5 * std::sin(kTwoPi * 330.0 * t)) * decay(t, 0.05);
    const double rattle = band.process(noise.next()) * decay(t, 0.09);
    return 0.6 * tone + 1.4 * rattle;
}

double clap(double t, Noise& noise, BandPass& band)
{
    // Bursts at 0, 10 and 20 ms, each dying in a few ms; then the room tail.
    double envelope = 0.0;
    // Bursts count only while t < 30 ms, and taking the maximum lets the newest burst dominate. At
    // t = 12 ms, the first burst is e^-4 ≈ 0.02 and the second is e^-0.67 ≈ 0.51.
    for (const double start : {0.0, 0.010, 0.020})
        if (t >= start)
            envelope = std::max(envelope, decay(t - start, 0.003) * (t < 0.030 ? 1.0 : 0.0));
    if (t >= 0.020)
        envelope = std::max(envelope, 0.7 * decay(t - 0.020, 0.08));
    return band.process(noise.next()) * envelope * 2.0;
}

double cymbal(double t, Noise& noise, BandPass& band, double length, double base, double noiseShare)
{
    const double shimmer = band.process(noise.next() * noiseShare + metallic(t, base) * (1.0 - noiseShare));
    return shimmer * decay(t, length);
}

}  // namespace

const std::vector<DrumSound>& drumKit()
{
    static const std::vector<DrumSound> kit{
        {Drum::Kick, "kick.wav", 0.6},          {Drum::Snare, "snare.wav", 0.4},
        {Drum::Clap, "clap.wav", 0.45},         {Drum::ClosedHat, "hihat_closed.wav", 0.15},
        {Drum::OpenHat, "hihat_open.wav", 0.7}, {Drum::Ride, "ride.wav", 1.8},
    };
    return kit;
}

// For example, the kick's 0.6 s gives 26460 frames, so synthesise returns 52920 floats.
int framesOf(const DrumSound& sound) { return int(std::lround(sound.seconds * kRate)); }

std::vector<float> synthesise(Drum drum, int frames)
{
    // Seeded per drum, so each sound has its own noise yet repeats on every run. Only the filter
    // for the chosen drum is used.
    Noise noise(0x9E3779B9u + std::uint32_t(drum));
    BandPass snareBand(4200.0, 0.9);
    BandPass clapBand(1200.0, 1.6);
    BandPass closedBand(9000.0, 1.2);
    BandPass openBand(8000.0, 1.0);
    BandPass rideBand(6000.0, 0.8);
    std::vector<double> mono(std::size_t(std::max(frames, 0)));
    for (std::size_t i = 0; i < mono.size(); ++i) {
        const double t = double(i) / kRate;
        switch (drum) {
        case Drum::Kick: mono[i] = kick(t, noise); break;
        case Drum::Snare: mono[i] = snare(t, noise, snareBand); break;
        case Drum::Clap: mono[i] = clap(t, noise, clapBand); break;
        case Drum::ClosedHat: mono[i] = cymbal(t, noise, closedBand, 0.03, 410.0, 0.7); break;
        case Drum::OpenHat: mono[i] = cymbal(t, noise, openBand, 0.22, 410.0, 0.7); break;
        case Drum::Ride: mono[i] = cymbal(t, noise, rideBand, 0.6, 520.0, 0.35); break;
        }
    }
    // A 5 ms fade at the end, then the peak scaled to kPeak.
    const std::size_t fade = std::min<std::size_t>(mono.size(), kRate / 200);
    // k counts from the end: the last sample is multiplied by 0 and the one before it by 1/220, up
    // to 219/220 for the 220th sample from the end (kRate/200).
    for (std::size_t k = 0; k < fade; ++k)
        mono[mono.size() - 1 - k] *= double(k) / double(fade);
    double peak = 0.0;
    for (const double v : mono)
        peak = std::max(peak, std::abs(v));
    // Silence keeps a gain of 0 instead of dividing by zero.
    const double gain = peak > 0.0 ? kPeak / peak : 0.0;
    std::vector<float> out;
    out.reserve(mono.size() * kChannels);
    for (const double v : mono)
        for (int c = 0; c < kChannels; ++c)
            out.push_back(float(v * gain));
    return out;
}

bool writeFloatWav(const std::string& path, const std::vector<float>& samples)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const auto header = snd::detail::wavHeader(snd::SampleFormat{kRate, kChannels, true},
                                               std::uint64_t(samples.size() * sizeof(float)));
    out.write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
    out.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(samples.size() * sizeof(float)));
    // Returns false when the file cannot be opened or either write fails. The header is given the
    // size of the sample data in bytes.
    return bool(out);
}

}  // namespace orvane::samplekit

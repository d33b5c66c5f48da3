// Signal behaviour of the stretch engine, driven as the decks drive it:
// identity at 1.0 / 1.0, duration and frequency under stretching, pitch
// shifts that keep the duration, single clicks, the stereo coding, and the
// flush.
#include "stretch_driver.h"

#include "dsp/timestretch/stretch_mc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

using orvane::test::timestretch::kBlock;
using orvane::test::timestretch::Signal;
using orvane::test::timestretch::StretchDriver;

namespace {

// Wraps CStretchMC::fftSizeForRate; the identity test uses the FFT size only to skip the output's
// ramp-up.
int fftSize(float rate)
{
    return CStretchMC::fftSizeForRate(rate);
}

// Truncates the rate to whole hertz, so 22050.f gives "22050". A plain float conversion would add
// a decimal point, and gtest parameter names may hold only letters, digits and underscores.
std::string rateName(float rate)
{
    return std::to_string(static_cast<int>(rate));
}

} // namespace

// ---- identity

struct IdentityCase {
    // Sample rate in Hz; the sine frequencies below are divided by it to get cycles per frame.
    float rate;
    int channels;
    // True feeds seeded noise, false feeds a mix of two sines.
    bool noise;
};

// gtest finds this overload by argument-dependent lookup and prints it in place of the raw bytes
// when a parameterised case fails.
void PrintTo(const IdentityCase& c, std::ostream* os)
{
    *os << c.rate << " Hz, " << c.channels << " ch, " << (c.noise ? "noise" : "sines");
}

class StretchIdentity : public ::testing::TestWithParam<IdentityCase> {};

// With stretch and pitch both 1.0, every channel must come out as its input shifted by two frames,
// with an SNR above 80 dB once the ramp-up is past.
TEST_P(StretchIdentity, OutputIsTheInputDelayedByTwoFrames)
{
    const IdentityCase& tc = GetParam();
    StretchDriver d(tc.rate, tc.channels);
    ASSERT_EQ(d.result(), kDspOk);
    const int n = fftSize(tc.rate);
    // Two seconds of input, for example 88200 frames at 44100 Hz.
    const size_t length = static_cast<size_t>(tc.rate) * 2;
    std::vector<Signal> input;
    for (int c = 0; c < tc.channels; ++c) {
        if (tc.noise) {
            // The seed differs per channel, so the stereo channels carry different noise.
            input.push_back(orvane::test::timestretch::noise(length, 11 + c, 0.5f));
        } else {
            // Channel 0 mixes 441 Hz and 2999 Hz, and channel 1 mixes 441 Hz and 3699 Hz. The
            // fourth argument of the first sine varies with the channel, so the two channels are
            // never equal.
            input.push_back(orvane::test::timestretch::mix(orvane::test::timestretch::sine(length, 441.0 / tc.rate, 0.3, c),
                                             orvane::test::timestretch::sine(length, (2999.0 + 700 * c) / tc.rate, 0.2)));
        }
    }
    // A named variable because run takes the pitch as an lvalue.
    float pitch = 1.0f;
    int64_t delivered = 0;
    const std::vector<Signal> out = d.run(input, 1.0f, pitch, delivered);
    // The number of frames delivered must match the input length to within one block.
    EXPECT_NEAR(static_cast<double>(delivered), static_cast<double>(length), kBlock);
    // Priming skips the frame one hop before the start: the first N/4 frames ramp up.
    const size_t from = static_cast<size_t>(n / 4);
    // The output is read at frames from .. length-2 and the input two frames earlier, so both
    // ranges stay inside the first length frames.
    const size_t count = length - from - 2;
    for (int c = 0; c < tc.channels; ++c) {
        // Input offset from-2 against output offset from is the two-frame delay that the test name
        // states.
        EXPECT_GT(orvane::test::timestretch::snrDb(input[c], from - 2, out[c], from, count), 80.0) << "channel " << c;
    }
}

// Six cases: both channel counts with sines and with noise at 44100, then stereo noise at 22050
// and stereo sines at 96000. The generator names them, for example "44100_2ch_tones".
INSTANTIATE_TEST_SUITE_P(Signals, StretchIdentity,
                         ::testing::Values(IdentityCase{44100.f, 2, false}, IdentityCase{44100.f, 2, true},
                                           IdentityCase{44100.f, 1, false}, IdentityCase{44100.f, 1, true},
                                           IdentityCase{22050.f, 2, true}, IdentityCase{96000.f, 2, false}),
                         [](const auto& info) {
                             return rateName(info.param.rate) + "_" + std::to_string(info.param.channels) + "ch_" +
                                    (info.param.noise ? "noise" : "tones");
                         });

// ---- duration, frequency and level

struct FactorCase {
    float rate;
    int channels;
    // Duration factor: delivered frames are expected to be about length times stretch.
    float stretch;
    // Frequency factor: the output tone is expected at the input frequency times pitch.
    float pitch;
};

void PrintTo(const FactorCase& c, std::ostream* os)
{
    *os << c.rate << " Hz, " << c.channels << " ch, stretch " << c.stretch << ", pitch " << c.pitch;
}

class StretchFactorsSignal : public ::testing::TestWithParam<FactorCase> {};

// A single 997 Hz tone per channel must come out with its duration scaled by stretch, its
// frequency scaled by pitch and its level kept to within 1 dB.
TEST_P(StretchFactorsSignal, ScalesDurationByStretchAndFrequencyByPitch)
{
    const FactorCase& tc = GetParam();
    StretchDriver d(tc.rate, tc.channels);
    ASSERT_EQ(d.result(), kDspOk);
    // Three seconds of input, long enough for the 32768-frame window at every stretch in the
    // table.
    const size_t length = static_cast<size_t>(tc.rate) * 3;
    // Cycles per frame; at 44100 Hz this is about 0.0226.
    const double freq = 997.0 / tc.rate;
    // Per-channel input levels. There are only two entries, so a case may have at most two
    // channels.
    const double amplitudes[2] = {0.5, 0.25};
    std::vector<Signal> input;
    for (int c = 0; c < tc.channels; ++c) {
        // The fourth argument differs per channel, so the stereo channels are never identical.
        input.push_back(orvane::test::timestretch::sine(length, freq, amplitudes[c], 0.7 * c));
    }
    float pitch = tc.pitch;
    int64_t delivered = 0;
    const std::vector<Signal> out = d.run(input, tc.stretch, pitch, delivered);
    // Stops the test before any window is indexed into an empty output.
    ASSERT_GT(delivered, 0);

    // The cast to CStretchMC gives access to GetCurrentOutHopSize, which sets the tolerance for
    // the duration check.
    auto* engine = dynamic_cast<CStretchMC*>(d.engine());
    const int outHop = engine->GetCurrentOutHopSize();
    // For example, 3 s at 44100 Hz with stretch 2 expects 264600 delivered frames, give or take
    // one output hop.
    EXPECT_NEAR(static_cast<double>(delivered), static_cast<double>(length) * tc.stretch, outHop);

    const double expectedFreq = freq * pitch;
    const size_t shortWindow = 8192;
    // Capped at half the output so that a window centred on mid stays inside it. At stretch 0.5
    // and 44100 Hz, 66150 / 2 = 33075, so the full 32768 frames are used.
    const size_t longWindow = std::min<size_t>(32768, static_cast<size_t>(delivered) / 2);
    const size_t mid = static_cast<size_t>(delivered) / 2;
    for (int c = 0; c < tc.channels; ++c) {
        const double coarse = orvane::test::timestretch::peakFrequency(out[c], mid - shortWindow / 2, shortWindow, expectedFreq);
        EXPECT_NEAR(coarse * shortWindow, expectedFreq * shortWindow, 1.0) << "channel " << c;
        const double fine = orvane::test::timestretch::peakFrequency(out[c], mid - longWindow / 2, longWindow, expectedFreq);
        // The long window must place the peak within 2 cents of the expected frequency.
        EXPECT_NEAR(orvane::test::timestretch::cents(fine / expectedFreq), 0.0, 2.0) << "channel " << c;
        // Trims the window to a whole number of periods for the amplitude estimate. At 44100 Hz
        // with pitch 1: 32768 × 0.022608 ≈ 740.8, which gives 740 periods, and 740 / 0.022608
        // rounds to a span of 32732 frames.
        const size_t periods = static_cast<size_t>(std::floor(longWindow * expectedFreq));
        const auto span = static_cast<size_t>(std::llround(periods / expectedFreq));
        const double level = orvane::test::timestretch::toneAmplitude(out[c], mid - span / 2, span, expectedFreq);
        // The output level must be within ±1 dB of the channel's input amplitude.
        EXPECT_NEAR(20.0 * std::log10(level / amplitudes[c]), 0.0, 1.0) << "channel " << c;
    }
}

namespace {

// Builds 36 cases: 3 rates × 2 channel counts × (4 stretch-only cases + 2 pitch-only cases).
std::vector<FactorCase> factorCases()
{
    std::vector<FactorCase> cases;
    // One semitone up, about 1.0595.
    const float up = std::pow(2.0f, 1.0f / 12.0f);
    // Seven semitones down, about 0.6674.
    const float down = std::pow(2.0f, -7.0f / 12.0f);
    for (float rate : {22050.f, 44100.f, 96000.f}) {
        for (int channels : {1, 2}) {
            for (float stretch : {0.5f, 0.92f, 1.08f, 2.0f}) {
                cases.push_back({rate, channels, stretch, 1.0f});
            }
            cases.push_back({rate, channels, 1.0f, up});
            cases.push_back({rate, channels, 1.0f, down});
        }
    }
    return cases;
}

} // namespace

// Stretch and pitch are scaled and rounded into the name. For example, stretch 0.92 gives "s92",
// and pitch 2^(-7/12) gives "p667".
INSTANTIATE_TEST_SUITE_P(Table, StretchFactorsSignal, ::testing::ValuesIn(factorCases()), [](const auto& info) {
    const FactorCase& p = info.param;
    return rateName(p.rate) + "_" + std::to_string(p.channels) + "ch_s" +
           std::to_string(static_cast<int>(std::lround(p.stretch * 100))) + "_p" +
           std::to_string(static_cast<int>(std::lround(p.pitch * 1000)));
});

// ---- time alignment

// Bursts placed in the input come out where GetTimePos says their input
// frames are delivered: at input position x stretch.
TEST(StretchAlignment, BurstsComeOutAtTheStretchedPosition)
{
    // Rows cover stretch alone, pitch alone at 1.5, and one row changing both.
    const struct {
        float stretch;
        float pitch;
    } table[] = {{1.0f, 1.0f}, {0.5f, 1.0f}, {1.08f, 1.0f}, {2.0f, 1.0f}, {1.0f, 1.5f}, {1.3f, 0.8f}};
    for (const auto& row : table) {
        // A fresh driver for each row, so no state carries over from the previous row.
        StretchDriver d(44100.f, 2);
        const size_t length = 4 * 44100;
        // Bursts at 1, 2 and 3 seconds of input.
        const size_t bursts[] = {44100, 88200, 132300};
        Signal x(length, 0.0f);
        for (size_t b : bursts) {
            // 512 frames of noise, seeded by the burst position so the three bursts differ.
            const Signal n = orvane::test::timestretch::noise(512, static_cast<unsigned>(b), 0.8f);
            std::copy(n.begin(), n.end(), x.begin() + static_cast<std::ptrdiff_t>(b));
        }
        std::vector<Signal> input = {x, x};
        float pitch = row.pitch;
        int64_t delivered = 0;
        const std::vector<Signal> out = d.run(input, row.stretch, pitch, delivered, 8192);
        for (size_t b : bursts) {
            // Centre of energy around the expected place.
            const double expected = (static_cast<double>(b) + 256.0) * row.stretch;
            // Opens a 12000-frame window centred on the expected position.
            const auto from = static_cast<size_t>(expected - 6000.0);
            double weight = 0.0;
            double moment = 0.0;
            // The energy-weighted mean frame index over the window gives the burst's centre of
            // energy.
            for (size_t i = from; i < from + 12000; ++i) {
                const double e = out[0][i] * out[0][i];
                weight += e;
                moment += e * static_cast<double>(i);
            }
            // Fails the row before dividing by zero when the window is silent.
            ASSERT_GT(weight, 0.0);
            // The tolerance of 256 frames is half the burst length.
            EXPECT_NEAR(moment / weight, expected, 256.0)
                << "stretch " << row.stretch << " pitch " << row.pitch << " burst " << b;
        }
    }
}

// ---- transients

namespace {

constexpr size_t kClickPeriod = 22050;  // a click every half second
constexpr size_t kClickLength = 88;     // 2 ms

// Clicks with a sharp onset and a 0.3 ms decay, so that a copy 1.5 ms on
// stands 40 dB above the click's own tail.
Signal clickTrain(size_t clicks)
{
    // One extra period of silence follows the last click. With 12 clicks that makes 286650 frames.
    Signal x(kClickPeriod * (clicks + 1), 0.0f);
    // One noise burst, with a fixed seed, is shared by every click.
    const Signal burst = orvane::test::timestretch::noise(kClickLength, 9, 0.8f);
    for (size_t k = 0; k < clicks; ++k) {
        // Click k starts at 11025 + 22050k frames.
        const size_t at = kClickPeriod / 2 + k * kClickPeriod;
        for (size_t i = 0; i < kClickLength; ++i) {
            // Frame 0 is a fixed 0.8 for the sharp onset. The decay constant of 13.2 frames is 0.3
            // ms at 44100 Hz. At 66 frames (1.5 ms) the factor is e^-5 ≈ 0.0067, about 43 dB down.
            x[at + i] = (i == 0 ? 0.8f : burst[i]) * static_cast<float>(std::exp(-static_cast<double>(i) / 13.2));
        }
    }
    return x;
}

// Amplitude envelope: the square root of the power over 11 frames (0.25 ms).
std::vector<double> envelope(const Signal& y)
{
    // 11 frames is 0.25 ms at 44100 Hz.
    const size_t w = 11;
    std::vector<double> e(y.size(), 0.0);
    double sum = 0.0;
    for (size_t i = 0; i < y.size(); ++i) {
        // A running sum of squares: each frame is added, and the frame w places back is removed.
        // For i < w the sum covers only i + 1 frames but is still divided by w.
        sum += static_cast<double>(y[i]) * y[i];
        if (i >= w) {
            sum -= static_cast<double>(y[i - w]) * y[i - w];
        }
        // The clamp stops rounding drift in the running subtraction from reaching sqrt as a
        // negative value.
        e[i] = std::sqrt(std::max(sum, 0.0) / w);
    }
    return e;
}

// Each vector holds one entry per click from index 1 on, so clicks - 1 entries in all.
struct ClickResult {
    std::vector<double> ghostsDb;  // per click: strongest echo 1.5 .. 20 ms from its peak
    std::vector<double> positions; // per click: output frame of its peak
};

// For each click, finds the envelope peak near its stretched position and the strongest envelope
// value away from that peak, expressed in dB relative to it.
ClickResult measureClicks(const Signal& y, size_t clicks, double stretch)
{
    const std::vector<double> e = envelope(y);
    const long reach = 882;  // 20 ms
    const long near = 66;    // 1.5 ms
    ClickResult r;
    // Click 0 is never measured.
    for (size_t k = 1; k < clicks; ++k) {
        // For example, k = 1 at stretch 0.8 expects the peak at 33075 × 0.8 = 26460.
        const auto expected = static_cast<long>(static_cast<double>(kClickPeriod / 2 + k * kClickPeriod) * stretch);
        long peak = expected - 2 * reach;
        // Searches ±1764 frames (2 × reach). The strict comparison keeps the earliest frame when
        // several share the maximum.
        for (long i = expected - 2 * reach; i < expected + 2 * reach; ++i) {
            if (e[static_cast<size_t>(i)] > e[static_cast<size_t>(peak)]) {
                peak = i;
            }
        }
        double ghost = 0.0;
        for (long i = peak - reach; i < peak + reach; ++i) {
            // Frames within 66 of the peak count as the click itself; only frames beyond that
            // count as an echo.
            if (std::labs(i - peak) > near) {
                ghost = std::max(ghost, e[static_cast<size_t>(i)]);
            }
        }
        // The 1e-12 floor keeps log10 finite when nothing is heard outside the click.
        r.ghostsDb.push_back(20.0 * std::log10(std::max(ghost, 1e-12) / e[static_cast<size_t>(peak)]));
        r.positions.push_back(static_cast<double>(peak));
    }
    return r;
}

// RMS distance in frames of the positions from their straight-line fit.
double fitResidual(const std::vector<double>& p)
{
    // A least-squares line of position against click index. The slope is the output click period.
    const auto n = static_cast<double>(p.size());
    double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
    for (size_t i = 0; i < p.size(); ++i) {
        const auto x = static_cast<double>(i);
        sx += x;
        sy += p[i];
        sxx += x * x;
        sxy += x * p[i];
    }
    // The denominator is zero with fewer than two positions; the transient test passes 11.
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    const double offset = (sy - slope * sx) / n;
    double sum = 0.0;
    for (size_t i = 0; i < p.size(); ++i) {
        const double d = p[i] - (offset + slope * static_cast<double>(i));
        sum += d * d;
    }
    return std::sqrt(sum / n);
}

} // namespace

// A click lies in several overlapping analysis frames. Each frame must put it
// at the place the time map gives it; a frame that puts it at its own place in
// the frame repeats it at the difference of the two hops (4.7 ms at tempo
// 1.25), which a listener hears as a doubled click.
TEST(StretchTransients, AClickComesOutOnceAndOnTime)
{
    // Two semitones up, about 1.1225.
    const float semitone2 = std::pow(2.0f, 2.0f / 12.0f);
    const struct {
        float tempo;
        float pitch;
    } table[] = {{0.92f, 1.0f}, {1.08f, 1.0f}, {1.25f, 1.0f}, {0.92f, semitone2}, {1.25f, semitone2}};
    // Twelve clicks, of which measureClicks evaluates 11.
    const size_t clicks = 12;
    const Signal x = clickTrain(clicks);
    for (const auto& row : table) {
        StretchDriver d(44100.f, 1);
        float pitch = row.pitch;
        int64_t delivered = 0;
        // Tempo is the inverse of stretch, so tempo 1.25 gives stretch 0.8.
        const float stretch = 1.0f / row.tempo;
        const std::vector<Signal> out = d.run({x}, stretch, pitch, delivered, 4096);
        const ClickResult r = measureClicks(out[0], clicks, stretch);
        std::vector<double> sorted = r.ghostsDb;
        // Sorting gives the median ghost at index 5 of 11 and the worst ghost last.
        std::sort(sorted.begin(), sorted.end());
        // The typical echo must stay more than 20 dB below the click; the worst one, checked next,
        // more than 12 dB below.
        EXPECT_LT(sorted[sorted.size() / 2], -20.0) << "tempo " << row.tempo << " pitch " << row.pitch;
        EXPECT_LT(sorted.back(), -12.0) << "tempo " << row.tempo << " pitch " << row.pitch;
        // Timing jitter below 0.5 ms.
        EXPECT_LT(fitResidual(r.positions), 22.0) << "tempo " << row.tempo << " pitch " << row.pitch;
    }
}

// ---- stereo coding

// Unstretched, both coded channels are the same signal and decode to an
// exactly silent right channel; stretched, the phase locking of the second
// coded channel to the first keeps the right channel far down.
TEST(StretchStereo, LeftOnlyInputStaysLeftOnly)
{
    // ratio is the right-channel energy allowed as a fraction of the left-channel energy.
    const struct {
        float stretch;
        float pitch;
        double ratio;
    } table[] = {{1.0f, 1.0f, 1e-12}, {1.3f, 1.1f, 1e-2}, {0.8f, 1.0f, 1e-2}};
    for (const auto& row : table) {
        StretchDriver d(44100.f, 2);
        const size_t length = 44100;
        // The left channel carries a 0.01 cycles-per-frame sine plus noise; the right channel is
        // all zeros.
        std::vector<Signal> input = {orvane::test::timestretch::mix(orvane::test::timestretch::sine(length, 0.01, 0.4),
                                                      orvane::test::timestretch::noise(length, 3, 0.2f)),
                                     Signal(length, 0.0f)};
        float pitch = row.pitch;
        int64_t delivered = 0;
        const std::vector<Signal> out = d.run(input, row.stretch, pitch, delivered);
        double left = 0.0;
        double right = 0.0;
        for (size_t i = 0; i < out[0].size(); ++i) {
            left += out[0][i] * out[0][i];
            right += out[1][i] * out[1][i];
        }
        // Makes sure the left channel actually carries signal, so that the ratio check means
        // something.
        EXPECT_GT(left, 100.0);
        EXPECT_LT(right, left * row.ratio) << row.stretch;
    }
}

// In independent mode, two different sines (0.01 and 0.03 cycles per frame) must each come back
// two frames late at above 80 dB SNR.
TEST(StretchStereo, IndependentModeKeepsChannelsApart)
{
    StretchDriver d(44100.f, 2);
    ASSERT_EQ(d.engine()->SetStereoInputMode(CStretchMCIf::kStereoIndependent), kDspOk);
    const size_t length = 44100;
    std::vector<Signal> input = {orvane::test::timestretch::sine(length, 0.01, 0.4), orvane::test::timestretch::sine(length, 0.03, 0.2)};
    float pitch = 1.0f;
    int64_t delivered = 0;
    const std::vector<Signal> out = d.run(input, 1.0f, pitch, delivered);
    // Skips the first 4096 output frames, where the output ramps up.
    const size_t from = 4096;
    for (int c = 0; c < 2; ++c) {
        EXPECT_GT(orvane::test::timestretch::snrDb(input[c], from - 2, out[c], from, length - from - 2), 80.0);
    }
}

// ---- flushing

namespace {

// Feeds the whole input (no zeros after it) and then flushes; returns the
// output and the FlushBuffer results.
std::vector<float> feedAndFlush(CStretchIf* e, const Signal& input, float stretch, float pitch, std::vector<int>& flushResults,
                                size_t& consumed)
{
    std::vector<float> output;
    std::vector<float> block(kBlock);
    float* out[1] = {block.data()};
    consumed = 0;
    for (;;) {
        // A fresh copy on every pass, because SetStretchPitchQFactor receives p as an lvalue.
        float p = pitch;
        e->SetStretchPitchQFactor(stretch, p, false);
        const int n = e->GetFramesNeeded();
        // Stops once the remaining input cannot fill the next request. Any shorter tail is never
        // fed, and consumed counts only the frames actually fed.
        if (consumed + static_cast<size_t>(n) > input.size()) {
            break;
        }
        // ProcessData takes non-const input pointers, so the const is cast away.
        float* in[1] = {const_cast<float*>(input.data()) + consumed};
        consumed += static_cast<size_t>(n);
        // A full block is appended only when ProcessData returns 0.
        if (e->ProcessData(in, n, out) == 0) {
            output.insert(output.end(), block.begin(), block.end());
        }
    }
    // The guard caps the flush at 1000 calls.
    for (int guard = 0; guard < 1000; ++guard) {
        std::fill(block.begin(), block.end(), 0.0f);
        // Each result is recorded for the test, and only the first r frames of the block are kept.
        const int r = e->FlushBuffer(out);
        flushResults.push_back(r);
        if (r > 0) {
            output.insert(output.end(), block.begin(), block.begin() + r);
        }
        // A result below kBlock, including 0, ends the flush.
        if (r < kBlock) {
            break;
        }
    }
    return output;
}

} // namespace

TEST(StretchFlush, DeliversTheTailThenNothing)
{
    StretchDriver d(44100.f, 1);
    CStretchIf* e = d.engine();
    const size_t length = 30000;
    const Signal input = orvane::test::timestretch::sine(length, 0.01, 0.5);
    std::vector<int> results;
    size_t consumed = 0;
    const std::vector<float> output = feedAndFlush(e, input, 1.0f, 1.0f, results, consumed);
    // The flush must give at least one full block and then a final short one.
    ASSERT_GE(results.size(), 2u);
    EXPECT_EQ(results.front(), kBlock);
    EXPECT_GE(results.back(), 0);
    EXPECT_LT(results.back(), kBlock);
    // The flush brings the tone out up to the end of the consumed input.
    EXPECT_GE(output.size(), consumed);
    // Measures the 4000 frames that end 100 frames before the consumed length: 40 whole periods of
    // the 0.01 cycles-per-frame tone, which must still be at 0.5.
    EXPECT_NEAR(orvane::test::timestretch::toneAmplitude(output, consumed - 4100, 4000, 0.01), 0.5, 0.01);
    std::vector<float> block(kBlock);
    float* out[1] = {block.data()};
    // Once the tail has been delivered, a further flush yields nothing.
    EXPECT_EQ(e->FlushBuffer(out), 0);
}

TEST(StretchFlush, ResetRestoresTheBandAfterAFlushAtARaisedPitch)
{
    StretchDriver d(44100.f, 1);
    CStretchIf* e = d.engine();
    std::vector<int> results;
    size_t consumed = 0;
    // Leaves the engine flushed at pitch 2 before the restart.
    feedAndFlush(e, orvane::test::timestretch::noise(20000, 4, 0.3f), 1.0f, 2.0f, results, consumed);

    // A tone above a quarter of the rate, which the flush at pitch 2 cut off.
    d.restart();
    const size_t length = 44100;
    // About 0.34 cycles per frame, above the quarter rate named in the comment above.
    const double freq = 15000.0 / 44100.0;
    std::vector<Signal> input = {orvane::test::timestretch::sine(length, freq, 0.5)};
    float pitch = 1.0f;
    int64_t delivered = 0;
    const std::vector<Signal> out = d.run(input, 1.0f, pitch, delivered);
    // Skips the first 0.2 s, then checks 15000 frames for the full 0.5 amplitude.
    EXPECT_NEAR(orvane::test::timestretch::toneAmplitude(out[0], 8820, 15000, freq), 0.5, 0.02);
}

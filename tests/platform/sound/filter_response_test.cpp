// Built-in filters measured on white noise: the peaking EQ (bands, bandwidth
// over Q, channel selection) and the biquad low-pass, high-pass and notch.
#include "mixer_test_support.h"

namespace orvane::test::sound {
namespace {

// This is the stream rate used throughout, and also the rate the bilinear warp in prototypeGainDb
// assumes.
constexpr int kRate = 44100;
// This is the FFT length handed to powerSpectrum for both the input and the output.
constexpr int kFft = 8192;

// `input` holds the last noise pushed. Call noiseStream before response, which compares the output
// against that noise.
class FilterTest : public SoundTest {
protected:
    // A decoding stereo push stream holding `seconds` of noise (both sides alike).
    snd::Handle noiseStream(double seconds = 3.0)
    {
        // The default of 3 s gives 132300 mono samples. They are copied to both sides.
        input = whiteNoise(std::size_t(seconds * kRate));
        std::vector<float> stereo(input.size() * 2);
        for (std::size_t i = 0; i < input.size(); ++i)
            stereo[2 * i] = stereo[2 * i + 1] = input[i];
        const snd::Handle h = keep(snd::streamCreatePush(kRate, 2, snd::kFloat | snd::kDecode));
        // All the noise is pushed in one call, so the stream holds it all before the first read.
        snd::streamPutData(h, stereo.data(), std::uint32_t(stereo.size() * 4));
        return h;
    }
    // The gains in dB of one output side at the given frequencies.
    std::vector<double> response(snd::Handle h, int side, const std::vector<double>& frequencies)
    {
        // Reading exactly as many frames as were pushed sends the whole input through the filter.
        // The power spectra of input and output are compared at each asked frequency.
        const std::vector<float> out = readFrames(h, 2, input.size());
        EXPECT_EQ(out.size(), input.size() * 2);
        const std::vector<double> pin = powerSpectrum(input, kFft);
        const std::vector<double> pout = powerSpectrum(channelOf(out, 2, side), kFft);
        std::vector<double> gains;
        for (double f : frequencies)
            gains.push_back(gainAt(pin, pout, kRate, kFft, f));
        return gains;
    }
    std::vector<float> input;
};

// The defaults are q 0, which leaves the width to `bandwidth`, and channel -1. With channel -1,
// the tests that measure side 0 and side 1 both see the cut.
snd::PeakingEqBand band(int index, double centre, double gainDb, double bandwidth, double q = 0.0, int channel = -1)
{
    snd::PeakingEqBand b;
    b.band = index;
    b.centre = float(centre);
    b.gainDb = float(gainDb);
    b.bandwidth = float(bandwidth);
    b.q = float(q);
    b.channel = channel;
    return b;
}

TEST_F(FilterTest, APeakingBandCutsItsCentreAndLeavesTheRest)
{
    const snd::Handle h = noiseStream();
    const snd::Handle eq = snd::channelSetFilter(h, snd::FilterType::PeakingEq, 100);
    ASSERT_NE(eq, 0u);
    ASSERT_TRUE(snd::filterSetParameters(eq, band(0, 1000, -15, 1.0)));
    // 100 Hz and 10 kHz lie more than three octaves from a one-octave band at 1 kHz. They must
    // stay within 0.3 dB of flat.
    const std::vector<double> g = response(h, 0, {1000, 100, 10000});
    EXPECT_NEAR(g[0], -15.0, 0.5);
    EXPECT_NEAR(g[1], 0.0, 0.3);
    EXPECT_NEAR(g[2], 0.0, 0.3);
}

TEST_F(FilterTest, TheBandwidthInOctavesTakesPrecedenceOverQ)
{
    // A 2-octave band: the band edges (one octave either side) get half the
    // cut in dB. Q 0.667 is the same width; Q 5 given with the bandwidth is ignored.
    struct Width {
        double bandwidth;
        double q;
    };
    // The first width gives both a bandwidth and Q 5, so the bandwidth must win. The second gives
    // only Q. For N = 2 octaves, Q = sqrt(2^N)/(2^N − 1) = 2/3, which is 0.667.
    for (const Width w : {Width{2.0, 5.0}, Width{0.0, 0.6667}}) {
        SCOPED_TRACE(testing::Message() << "bandwidth " << w.bandwidth << " q " << w.q);
        const snd::Handle h = noiseStream();
        const snd::Handle eq = snd::channelSetFilter(h, snd::FilterType::PeakingEq, 0);
        ASSERT_TRUE(snd::filterSetParameters(eq, band(0, 1000, -15, w.bandwidth, w.q)));
        // 500 Hz and 2 kHz are one octave either side of 1 kHz, at the band edges.
        const std::vector<double> g = response(h, 1, {1000, 500, 2000});
        EXPECT_NEAR(g[0], -15.0, 0.5);
        EXPECT_NEAR(g[1], -7.5, 0.8);
        EXPECT_NEAR(g[2], -7.5, 0.8);
    }
}

TEST_F(FilterTest, TwoBandsOfOneEffectCutTwoPlaces)
{
    const snd::Handle h = noiseStream();
    const snd::Handle eq = snd::channelSetFilter(h, snd::FilterType::PeakingEq, 100);
    // Each call sets only the band of its index, so band 0 stays set when band 1 is added.
    ASSERT_TRUE(snd::filterSetParameters(eq, band(0, 300, -15, 0.5)));
    ASSERT_TRUE(snd::filterSetParameters(eq, band(1, 3000, -15, 0.5)));
    const std::vector<double> g = response(h, 0, {300, 3000, 950, 12000});
    EXPECT_NEAR(g[0], -15.0, 0.6);
    EXPECT_NEAR(g[1], -15.0, 0.6);
    // 950 Hz is near the geometric middle, sqrt(300 × 3000) ≈ 949, where only the two bands'
    // skirts reach.
    EXPECT_GT(g[2], -1.0);  // between them: the bands' skirts only
    EXPECT_NEAR(g[3], 0.0, 0.3);

    snd::PeakingEqBand back;
    back.band = 1;
    // filterGetParameters reads the band selected by `back.band`. Band 2 was never set, so it is
    // refused with BadArgument.
    ASSERT_TRUE(snd::filterGetParameters(eq, back));
    EXPECT_FLOAT_EQ(back.centre, 3000.0f);
    EXPECT_FLOAT_EQ(back.gainDb, -15.0f);
    back.band = 2;
    EXPECT_FALSE(snd::filterGetParameters(eq, back));  // never set
    EXPECT_EQ(snd::lastError(), snd::Error::BadArgument);
}

TEST_F(FilterTest, ABandOnOneChannelLeavesTheOtherUntouched)
{
    const snd::Handle h = noiseStream(1.0);
    const snd::Handle eq = snd::channelSetFilter(h, snd::FilterType::PeakingEq, 0);
    ASSERT_TRUE(snd::filterSetParameters(eq, band(0, 1000, -15, 1.0, 0.0, 1)));
    const std::vector<float> out = readFrames(h, 2, input.size());
    // The left side must equal the input bit for bit; the right side must differ.
    EXPECT_EQ(channelOf(out, 2, 0), input);
    EXPECT_NE(channelOf(out, 2, 1), input);
}

// The response of the analog prototype at the frequency the bilinear
// transform maps `f` to (the cookbook designs warp the corner exactly).
double prototypeGainDb(snd::BiquadKind kind, double f, double centre, double q)
{
    // r is the ratio of prewarped tangents and is 1 at the centre. The denominator is |1 − r² +
    // j·r/q|. At the corner a low-pass gives 1/(1/q) = q: with q 0.7071 that is −3.01 dB, and with
    // q 0.1 it is −20 dB.
    const double r = std::tan(std::numbers::pi * f / kRate) / std::tan(std::numbers::pi * centre / kRate);
    const double denominator = std::hypot(1.0 - r * r, r / q);
    double numerator = 1.0;
    switch (kind) {
    case snd::BiquadKind::LowPass: numerator = 1.0; break;
    case snd::BiquadKind::HighPass: numerator = r * r; break;
    // At r = 1 the notch numerator is 0, so its cases avoid measuring the centre itself.
    case snd::BiquadKind::Notch: numerator = std::fabs(1.0 - r * r); break;
    }
    return 20.0 * std::log10(numerator / denominator);
}

struct Response {
    snd::BiquadKind kind;
    double centre;
    double q;
    std::vector<double> at;  // frequencies, the corner first
};

TEST_F(FilterTest, BiquadsFollowTheirPrototypes)
{
    const Response cases[] = {
        {snd::BiquadKind::LowPass, 2000, 0.7071, {2000, 200, 4000, 8000}},  // -3 dB at the corner
        {snd::BiquadKind::HighPass, 2000, 0.7071, {2000, 12000, 1000, 500}},
        {snd::BiquadKind::LowPass, 1000, 0.1, {1000, 100, 4000}},  // the deck's soft Q: -20 dB at the corner
        {snd::BiquadKind::HighPass, 250, 0.1, {250, 2500, 60}},
        {snd::BiquadKind::Notch, 3000, 0.7, {500, 1500, 8000}},
    };
    for (const Response& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " at " << c.centre << " Q " << c.q);
        // Each case gets a fresh stream, because response reads the whole pushed input.
        const snd::Handle h = noiseStream();
        const snd::Handle f = snd::channelSetFilter(h, snd::FilterType::Biquad, 100);
        snd::BiquadParameters p;
        p.kind = c.kind;
        p.centre = float(c.centre);
        p.q = float(c.q);
        ASSERT_TRUE(snd::filterSetParameters(f, p));
        const std::vector<double> g = response(h, 0, c.at);
        for (std::size_t i = 0; i < g.size(); ++i)
            EXPECT_NEAR(g[i], prototypeGainDb(c.kind, c.at[i], c.centre, c.q), 0.5) << "at " << c.at[i] << " Hz";
    }
    EXPECT_NEAR(prototypeGainDb(snd::BiquadKind::LowPass, 2000, 2000, 0.7071), -3.01, 0.01);
}

TEST_F(FilterTest, ANotchRemovesItsCentre)
{
    Sine sine;  // 1 kHz on the left, 2 kHz on the right
    const snd::Handle h = keep(snd::streamCreate(kRate, 2, snd::kFloat | snd::kDecode, &Sine::proc, &sine));
    const snd::Handle f = snd::channelSetFilter(h, snd::FilterType::Biquad, 0);
    snd::BiquadParameters p;
    p.kind = snd::BiquadKind::Notch;
    p.centre = 1000.0f;
    p.q = 0.7f;
    ASSERT_TRUE(snd::filterSetParameters(f, p));
    const std::vector<float> out = readFrames(h, 2, kRate);
    // The loop starts at sample index 44100, which is frame 22050, half a second in, after the
    // filter has settled. A step of 2 keeps to the left side.
    float peak = 0.0f;
    for (std::size_t i = 2 * kRate / 2; i < out.size(); i += 2)  // left side (1 kHz), settled
        peak = std::max(peak, std::fabs(out[i]));
    // The limit 0.005 is 1% of 0.5.
    EXPECT_LT(peak, 0.5f * 0.01f);  // below -40 dB
}

TEST_F(FilterTest, ParametersOutOfRangeOrOfTheOtherTypeAreRefused)
{
    const snd::Handle h = noiseStream(0.1);
    const snd::Handle eq = snd::channelSetFilter(h, snd::FilterType::PeakingEq, 0);
    const snd::Handle bq = snd::channelSetFilter(h, snd::FilterType::Biquad, 0);
    // Each entry breaks one rule: a band index one past the last, channel 2 on a stereo stream,
    // centre 0, neither bandwidth nor Q, and a NaN centre. Each one sets BadArgument.
    const snd::PeakingEqBand bad[] = {
        band(snd::kMaxEqBands, 1000, -15, 1),  // band index
        band(0, 1000, -15, 1, 0, 2),           // channel
        band(0, 0, -15, 1),                    // centre
        band(0, 1000, -15, 0, 0),              // neither bandwidth nor Q
        band(0, NAN, -15, 1),
    };
    for (const auto& b : bad) {
        EXPECT_FALSE(snd::filterSetParameters(eq, b));
        EXPECT_EQ(snd::lastError(), snd::Error::BadArgument);
    }
    // Parameters of the other filter type are refused with NotAvailable. A handle that is not a
    // filter gives BadHandle.
    EXPECT_FALSE(snd::filterSetParameters(bq, band(0, 1000, -15, 1)));
    EXPECT_EQ(snd::lastError(), snd::Error::NotAvailable);
    EXPECT_FALSE(snd::filterSetParameters(eq, snd::BiquadParameters{}));
    EXPECT_EQ(snd::lastError(), snd::Error::NotAvailable);
    EXPECT_FALSE(snd::filterSetParameters(h, snd::BiquadParameters{}));  // not a filter
    EXPECT_EQ(snd::lastError(), snd::Error::BadHandle);

    // A centre above half the rate is kept below it.
    snd::BiquadParameters p;
    // 30000 Hz is above the 22050 Hz half rate. It is accepted, and reading it back shows a centre
    // below half the rate.
    p.centre = 30000.0f;
    ASSERT_TRUE(snd::filterSetParameters(bq, p));
    ASSERT_TRUE(snd::filterGetParameters(bq, p));
    EXPECT_LT(p.centre, kRate / 2.0f);
}

TEST_F(FilterTest, RemovedFiltersStopAndFreedChannelsTakeTheirFiltersAlong)
{
    const snd::Handle h = noiseStream(1.0);
    const snd::Handle eq = snd::channelSetFilter(h, snd::FilterType::PeakingEq, 0);
    ASSERT_TRUE(snd::filterSetParameters(eq, band(0, 1000, -15, 1.0)));
    const snd::Handle other = keep(snd::streamCreatePush(kRate, 2, snd::kFloat | snd::kDecode));
    // A filter can only be removed through the channel it sits on.
    EXPECT_FALSE(snd::channelRemoveFilter(other, eq));  // not on that channel
    EXPECT_EQ(snd::lastError(), snd::Error::BadHandle);
    ASSERT_TRUE(snd::channelRemoveFilter(h, eq));
    // Once the filter is removed, side 0 passes the input unchanged. A second removal fails.
    EXPECT_EQ(channelOf(readFrames(h, 2, input.size()), 2, 0), input);
    EXPECT_FALSE(snd::channelRemoveFilter(h, eq));

    const snd::Handle onOther = snd::channelSetFilter(other, snd::FilterType::Biquad, 0);
    ASSERT_NE(onOther, 0u);
    // Freeing the channel also invalidates its filters, so the filter handle gives BadHandle
    // afterwards.
    ASSERT_TRUE(snd::streamFree(other));
    snd::BiquadParameters p;
    EXPECT_FALSE(snd::filterGetParameters(onOther, p));
    EXPECT_EQ(snd::lastError(), snd::Error::BadHandle);
}

}  // namespace
}  // namespace orvane::test::sound

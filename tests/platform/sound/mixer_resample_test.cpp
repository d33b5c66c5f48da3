// Sources at other rates are converted to the mixer's rate: frequencies,
// levels and the pace at which the source is pulled stay right.
#include "mixer_test_support.h"

namespace orvane::test::sound {
namespace {

class MixerResampleTest : public SoundTest {
protected:
    snd::Handle sine(Sine& s)
    {
        return keep(snd::streamCreate(s.rate, s.channels, snd::kFloat | snd::kDecode, &Sine::proc, &s));
    }
};

double peakLevelDb(const std::vector<float>& x, int rate, double frequency)
{
    const int n = 16384;
    const std::vector<double> p = powerSpectrum(x, n);
    const auto k = std::size_t(std::lround(frequency * n / rate));
    return 10.0 * std::log10(p[k - 1] + p[k] + p[k + 1]);
}

TEST_F(MixerResampleTest, TwoSourcesAtTheirOwnRatesKeepTheirFrequenciesAndLevels)
{
    const snd::Handle m = keep(snd::mixerCreate(44100, 2, snd::kFloat | snd::kDecode));
    Sine at48{1000.0, 48000, 1};
    Sine at441{3000.0, 44100, 1};
    ASSERT_TRUE(snd::mixerAddChannel(m, sine(at48), 0));
    ASSERT_TRUE(snd::mixerAddChannel(m, sine(at441), 0));
    const std::vector<float> left = channelOf(readFrames(m, 2, 2 * 44100, 441), 2, 0);
    ASSERT_EQ(left.size(), 2u * 44100u);
    EXPECT_NEAR(peakFrequency(left, 44100, 500, 2000), 1000.0, 0.5);
    EXPECT_NEAR(peakFrequency(left, 44100, 2000, 5000), 3000.0, 0.5);
    // Both sines have the same amplitude: the conversion keeps the level.
    EXPECT_NEAR(peakLevelDb(left, 44100, 1000.0), peakLevelDb(left, 44100, 3000.0), 0.3);
}

struct Rates {
    int source;
    int mixer;
    double frequency;
};

TEST_F(MixerResampleTest, UpAndDownConversionKeepFrequencyAndPace)
{
    for (const Rates r : {Rates{22050, 44100, 440.0}, Rates{96000, 44100, 5000.0}, Rates{44100, 48000, 1234.0},
                          Rates{8000, 48000, 700.0}}) {
        SCOPED_TRACE(testing::Message() << r.source << " Hz into " << r.mixer << " Hz");
        const snd::Handle m = keep(snd::mixerCreate(r.mixer, 2, snd::kFloat | snd::kDecode));
        Sine s{r.frequency, r.source, 2};
        const snd::Handle h = sine(s);
        ASSERT_TRUE(snd::mixerAddChannel(m, h, 0));
        const std::vector<float> out = readFrames(m, 2, std::size_t(r.mixer), 1024);
        ASSERT_EQ(out.size(), 2u * std::size_t(r.mixer));
        EXPECT_NEAR(peakFrequency(channelOf(out, 2, 0), r.mixer, r.frequency / 2, r.frequency * 1.5), r.frequency,
                    0.5);
        EXPECT_NEAR(peakFrequency(channelOf(out, 2, 1), r.mixer, r.frequency * 1.5, r.frequency * 3),
                    2 * r.frequency, 1.0);
        // One second of the mixer used about one second of the source.
        const double sourceSeconds = snd::channelBytes2Seconds(h, snd::channelGetPosition(h));
        EXPECT_NEAR(sourceSeconds, 1.0, 0.03);
    }
}

TEST_F(MixerResampleTest, TheRateAttributeIsTheRateConvertedFrom)
{
    // A 44.1 kHz stream announced at 22.05 kHz plays at half speed in a 44.1 kHz mixer.
    const snd::Handle m = keep(snd::mixerCreate(44100, 2, snd::kFloat | snd::kDecode));
    Sine s{2000.0, 44100, 1};
    const snd::Handle h = sine(s);
    ASSERT_TRUE(snd::channelSetAttribute(h, snd::Attribute::Rate, 22050.0f));
    ASSERT_TRUE(snd::mixerAddChannel(m, h, 0));
    const std::vector<float> left = channelOf(readFrames(m, 2, 44100, 1024), 2, 0);
    EXPECT_NEAR(peakFrequency(left, 44100, 500, 3000), 1000.0, 0.5);
}

TEST_F(MixerResampleTest, ARewoundSourceStartsAfreshInTheMixer)
{
    const snd::Handle m = keep(snd::mixerCreate(44100, 1, snd::kFloat | snd::kDecode));
    const snd::Handle h = keep(snd::streamCreatePush(48000, 1, snd::kFloat | snd::kDecode));
    ASSERT_TRUE(snd::mixerAddChannel(m, h, 0));
    const std::vector<float> ones(48000, 1.0f);
    snd::streamPutData(h, ones.data(), 48000 * 4);
    ASSERT_EQ(readFrames(m, 1, 1000).size(), 1000u);
    // The pad is hit again: rewound and filled with silence. What the mixer
    // had converted of the old data is dropped with it.
    ASSERT_TRUE(snd::channelSetPosition(h, 0));
    const std::vector<float> zeros(4800, 0.0f);
    snd::streamPutData(h, zeros.data(), 4800 * 4);
    const std::vector<float> after = readFrames(m, 1, 4000);
    ASSERT_GT(after.size(), 4000u - 100u);
    float peak = 0.0f;
    for (std::size_t i = 64; i < after.size(); ++i)  // past the converter's short history
        peak = std::max(peak, std::fabs(after[i]));
    EXPECT_LT(peak, 1e-3f);
}

}  // namespace
}  // namespace orvane::test::sound

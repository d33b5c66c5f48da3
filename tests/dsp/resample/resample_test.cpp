#include "dsp/resample/resample.h"

#include "dsp/base/dsp_result.h"
#include "dsp/resample/resample_base.h"
#include "dsp/resample/resample_float.h"
#include "dsp/resample/signal_measure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using orvane::test::resample::sine;

constexpr int kMaxBlock = 4096;

// Owns a converter made through the function interface.
class Converter {
public:
    explicit Converter(int zeroCrossings, int channels = 1, int sampleType = 0, int maxBlock = kMaxBlock)
        : m_channels(channels)
    {
        EXPECT_EQ(ResampleCreateInstance(&m_handle, zeroCrossings, maxBlock, channels, sampleType, 0), kDspOk);
    }
    ~Converter() { ResampleDestroyInstance(&m_handle); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    void* handle() const { return m_handle; }
    CResampleBase& object() const { return *static_cast<CResampleBase*>(m_handle); }

    // Converts interleaved float input in blocks of the given sizes (cycled);
    // records each call's output count when `counts` is given.
    std::vector<float> run(const std::vector<float>& in, float inRate, float outRate, const std::vector<int>& blocks,
                           std::vector<int>* counts = nullptr)
    {
        std::vector<float> out;
        std::vector<float> scratch;
        const size_t frames = in.size() / m_channels;
        size_t pos = 0;
        for (size_t b = 0; pos < frames; ++b) {
            const int n = std::min<int>(blocks[b % blocks.size()], static_cast<int>(frames - pos));
            scratch.assign(static_cast<size_t>((n + 64) * (outRate / inRate) + 64) * m_channels, 0.f);
            const int produced =
                Resample(m_handle, in.data() + pos * m_channels, scratch.data(), inRate, outRate, m_channels, n);
            if (counts) {
                counts->push_back(produced);
            }
            out.insert(out.end(), scratch.begin(), scratch.begin() + static_cast<size_t>(produced) * m_channels);
            pos += static_cast<size_t>(n);
        }
        return out;
    }

private:
    void* m_handle = nullptr;
    int m_channels;
};

std::vector<int> randomBlocks(unsigned seed, int multipleOf, int count = 200)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> size(0, 1500 / multipleOf);
    std::vector<int> blocks;
    for (int i = 0; i < count; ++i) {
        blocks.push_back(size(rng) * multipleOf);
    }
    return blocks;
}

std::vector<float> noise(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> value(-0.9f, 0.9f);
    std::vector<float> x(n);
    for (auto& v : x) {
        v = value(rng);
    }
    return x;
}

TEST(Resample, CreationChecksItsArguments)
{
    void* h = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(ResampleCreateInstance(&h, 0, 512, 1, 0, 0), kDspErrInvalidArgument);
    EXPECT_EQ(ResampleCreateInstance(&h, 121, 512, 1, 0, 0), kDspErrInvalidArgument);
    EXPECT_EQ(h, reinterpret_cast<void*>(0x1)) << "nothing written on failure";
    EXPECT_EQ(ResampleCreateInstance(&h, 5, 512, 1, 2, 0), kDspErrInvalidArgument);
    EXPECT_EQ(ResampleCreateInstance(&h, 5, 0, 1, 0, 0), kDspErrInvalidArgument);
    EXPECT_EQ(ResampleCreateInstance(&h, 5, 512, 0, 0, 0), kDspErrChannels);
    EXPECT_EQ(ResampleCreateInstance(nullptr, 5, 512, 1, 0, 0), kDspErrInvalidArgument);

    CResampleBase* object = reinterpret_cast<CResampleBase*>(0x1);
    EXPECT_EQ(CResampleBase::Create(object, 7, 5, 512, 1, 0), kDspErrInvalidArgument);
    EXPECT_EQ(object, nullptr);

    for (const int sampleType : {0, 1}) {
        void* made = nullptr;
        ASSERT_EQ(ResampleCreateInstance(&made, 120, 512, 2, sampleType, 42), kDspOk);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(static_cast<CResampleBase*>(made)->IsIntegerType(), sampleType == 1);
        EXPECT_EQ(ResampleDestroyInstance(&made), kDspOk);
        EXPECT_EQ(made, nullptr);
        EXPECT_EQ(ResampleDestroyInstance(&made), kDspOk);
    }
    EXPECT_EQ(ResampleReset(nullptr), kDspErrInvalidArgument);
    EXPECT_EQ(Resample(nullptr, nullptr, nullptr, 44100.f, 48000.f, 1, 0), 0);
}

TEST(Resample, VersionTexts)
{
    EXPECT_EQ(ResampleGetVersion(0), 3);
    EXPECT_EQ(ResampleGetVersion(1), 1);
    EXPECT_EQ(ResampleGetVersion(2), 4);
    EXPECT_EQ(ResampleGetVersion(3), 565);
    EXPECT_EQ(ResampleGetVersion(17), 3);
    EXPECT_STREQ(ResampleGetBuildDate(), "Mar 15 2014");
}

TEST(Resample, TableGeometryFollowsTheZeroCrossings)
{
    struct Case {
        int zeroCrossings;
        int length;
        float rollOff;
        int reach;
    };
    for (const Case c : {Case{5, 1280, 0.90390625f, 12}, Case{120, 30720, 0.99375f, 242}, Case{2, 512, 0.9015625f, 6}}) {
        Converter conv(c.zeroCrossings);
        const auto& r = static_cast<const CResampleFloat&>(conv.object());
        EXPECT_EQ(r.GetTableLength(), c.length);
        EXPECT_FLOAT_EQ(r.GetRollOff(), c.rollOff);
        EXPECT_EQ(r.GetFilterReach(), c.reach);
        const float* table = r.GetTable();
        EXPECT_FLOAT_EQ(table[0], c.rollOff);
        // Kaiser-windowed: the wing decays towards zero at its end.
        EXPECT_LT(std::fabs(table[c.length - 1]), 1e-3f);
        // Sampled at whole input frames the wing sums to about 1 (unit DC
        // gain) once it spans a few zero crossings.
        double dc = table[0];
        for (int k = 256; k < c.length; k += 256) {
            dc += 2.0 * table[k];
        }
        if (c.zeroCrossings >= 5) {
            EXPECT_NEAR(dc, 1.0, 0.01) << c.zeroCrossings;
        }
    }
}

TEST(Resample, EqualRatesKeepTimingAndScaleByPointNineNine)
{
    Converter conv(5);
    const int reach = conv.object().GetFilterReach();
    ASSERT_EQ(reach, 12);
    std::vector<float> in(4000, 0.f);
    in[40] = 1.f;
    for (size_t i = 1000; i < in.size(); ++i) {
        in[i] = 0.5f; // a constant from frame 1000 on
    }
    std::vector<int> counts;
    const auto out = conv.run(in, 44100.f, 44100.f, {500}, &counts);
    ASSERT_EQ(counts.size(), 8u);
    EXPECT_EQ(counts[0], 500 - reach);
    for (size_t k = 1; k < counts.size(); ++k) {
        EXPECT_EQ(counts[k], 500);
    }
    // The first output lies at the time of the first input frame.
    const auto peak = std::max_element(out.begin(), out.begin() + 500) - out.begin();
    EXPECT_EQ(peak, 40);
    EXPECT_NEAR(out[40], 0.99f * conv.object().GetRollOff(), 1e-6f);
    for (size_t i = 1100; i < out.size(); ++i) {
        ASSERT_NEAR(out[i], 0.99f * 0.5f, 0.5f * 0.99f * 0.003f) << i;
    }
}

TEST(Resample, DownsamplingByThreeStretchesTheFilter)
{
    Converter conv(5);
    EXPECT_EQ(ResampleGetSamplesNeeded(conv.handle(), 100, 48000.f, 16000.f), 300 + 19);
    const std::vector<float> in(30000, -0.25f);
    std::vector<int> counts;
    const auto out = conv.run(in, 48000.f, 16000.f, {3000}, &counts);
    EXPECT_EQ(conv.object().GetTableStep(), 10923);
    EXPECT_EQ(conv.object().GetFilterReach(), 19);
    EXPECT_EQ(counts[0], (3000 - 19 + 2) / 3);
    for (size_t k = 1; k < counts.size(); ++k) {
        EXPECT_EQ(counts[k], 1000);
    }
    for (size_t i = 20; i < out.size(); ++i) {
        ASSERT_NEAR(out[i], -0.25f * 0.99f, 0.25f * 0.99f * 0.003f) << i;
    }
    // The reach never shrinks.
    std::vector<float> more(600, 0.f);
    conv.run(more, 44100.f, 44100.f, {600});
    EXPECT_EQ(conv.object().GetFilterReach(), 19);
}

TEST(Resample, OneKilohertzTo8192HzKeepsFrequencyAndLevel)
{
    constexpr float kIn = 44100.f;
    constexpr float kOut = 8192.f;
    Converter conv(5);
    const auto out = conv.run(sine(44100 * 3, 1000.0 / kIn, 0.7), kIn, kOut, {4096});
    ASSERT_GT(out.size(), 8192u * 2);
    const double f = orvane::test::resample::zeroCrossingFrequency(out, 200, out.size() - 200) * kOut;
    EXPECT_NEAR(f, 1000.0, 0.05);
    const double level = orvane::test::resample::sineAmplitude(out, 200, out.size() - 200, 1000.0 / kOut) / 0.7;
    EXPECT_NEAR(level, 0.99, 0.99 * 0.005);
}

TEST(Resample, ToneAboveTheNewNyquistIsSuppressed)
{
    // 6 kHz converted from 44.1 kHz to 16 kHz (Nyquist 8 kHz) passes; 10 kHz
    // (aliasing to 6 kHz) is held back by the stretched filter.
    constexpr float kIn = 44100.f;
    constexpr float kOut = 16000.f;
    Converter pass(32), stop(32);
    const auto passed = pass.run(sine(44100, 6000.0 / kIn, 0.5), kIn, kOut, {4096});
    const auto held = stop.run(sine(44100, 10000.0 / kIn, 0.5), kIn, kOut, {4096});
    const double passLevel = orvane::test::resample::sineAmplitude(passed, 500, passed.size() - 500, 6000.0 / kOut) / 0.5;
    const double aliasLevel = orvane::test::resample::sineAmplitude(held, 500, held.size() - 500, 6000.0 / kOut) / 0.5;
    EXPECT_NEAR(passLevel, 0.99, 0.01);
    EXPECT_LT(20.0 * std::log10(aliasLevel), -50.0);
}

struct SplitCase {
    const char* name;
    float inRate;
    float outRate;
    int multipleOf; // block sizes n with n x factor whole
};

void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << c.name << " (" << c.inRate << " -> " << c.outRate << " Hz)";
}

class ResampleSplits : public ::testing::TestWithParam<SplitCase> {};

// Where every block gives a whole number of outputs, any split gives exactly
// the output of one call.
TEST_P(ResampleSplits, AnySplitGivesTheOneCallOutput)
{
    const SplitCase& c = GetParam();
    const auto in = noise(60000, 7);
    Converter whole(8, 2, 0, 60000);
    const auto expected = whole.run(in, c.inRate, c.outRate, {30000});
    for (const unsigned seed : {1u, 2u}) {
        Converter split(8, 2, 0, 2000);
        std::vector<int> counts;
        const auto got = split.run(in, c.inRate, c.outRate, randomBlocks(seed, c.multipleOf), &counts);
        ASSERT_EQ(got.size(), expected.size()) << "seed " << seed;
        for (size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i], expected[i]) << "seed " << seed << " sample " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Factors, ResampleSplits,
                         ::testing::Values(SplitCase{"Unity", 44100.f, 44100.f, 1},
                                           SplitCase{"Double", 22050.f, 44100.f, 1},
                                           SplitCase{"Half", 48000.f, 24000.f, 2},
                                           SplitCase{"Third", 48000.f, 16000.f, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// Elsewhere the per-call counts differ with the split (each call rounds its
// count up and carries the time over), but the samples are the same stream.
TEST(Resample, UnevenSplitsGiveTheSameStream)
{
    const auto in = noise(40000, 3);
    for (const auto& [inRate, outRate] : {std::pair{44100.f, 48000.f}, std::pair{48000.f, 44100.f},
                                          std::pair{44100.f, 8192.f}}) {
        Converter whole(8, 1, 0, 40000);
        const auto expected = whole.run(in, inRate, outRate, {40000});
        Converter split(8, 1, 0, 2000);
        const auto got = split.run(in, inRate, outRate, randomBlocks(11, 1));
        const size_t common = std::min(got.size(), expected.size());
        ASSERT_GT(common, expected.size() - 40);
        for (size_t i = 0; i < common; ++i) {
            ASSERT_NEAR(got[i], expected[i], 1e-5f) << inRate << " -> " << outRate << " sample " << i;
        }
    }
}

// A first call shorter than the filter reach only buffers, so the output is
// still the one-call output (it would otherwise read input not yet given).
TEST(Resample, ShortFirstCallsWaitForTheLookAhead)
{
    const auto in = noise(5000, 5);
    Converter whole(5, 1, 0, 5000);
    const auto expected = whole.run(in, 44100.f, 44100.f, {5000});
    Converter split(5);
    std::vector<int> counts;
    const auto got = split.run(in, 44100.f, 44100.f, {0, 3, 4, 1, 500}, &counts);
    EXPECT_EQ(counts[0] + counts[1] + counts[2] + counts[3], 0);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i], expected[i]) << i;
    }
}

TEST(Resample, InPlaceConversionMatchesSeparateBuffers)
{
    const auto in = noise(3000, 9);
    Converter a(5), b(5);
    const auto expected = a.run(in, 44100.f, 48000.f, {1000});
    std::vector<float> buffer(1200);
    std::vector<float> got;
    for (size_t pos = 0; pos < in.size(); pos += 1000) {
        std::copy(in.begin() + pos, in.begin() + pos + 1000, buffer.begin());
        const int n = Resample(b.handle(), buffer.data(), buffer.data(), 44100.f, 48000.f, 1, 1000);
        got.insert(got.end(), buffer.begin(), buffer.begin() + n);
    }
    EXPECT_EQ(got, expected);
}

TEST(Resample, ChannelsAreConvertedIndependently)
{
    const auto left = sine(6000, 0.01);
    const auto right = noise(6000, 4);
    std::vector<float> stereo(12000);
    for (size_t i = 0; i < 6000; ++i) {
        stereo[2 * i] = left[i];
        stereo[2 * i + 1] = right[i];
    }
    Converter both(6, 2), l(6), r(6);
    const auto out = both.run(stereo, 48000.f, 44100.f, {700});
    const auto outL = l.run(left, 48000.f, 44100.f, {700});
    const auto outR = r.run(right, 48000.f, 44100.f, {700});
    ASSERT_EQ(out.size(), 2 * outL.size());
    for (size_t i = 0; i < outL.size(); ++i) {
        ASSERT_EQ(out[2 * i], outL[i]);
        ASSERT_EQ(out[2 * i + 1], outR[i]);
    }
}

TEST(Resample, ResetRestartsTheStreamButKeepsPendingFrames)
{
    const auto in = noise(3000, 2);
    Converter conv(5);
    const auto first = conv.run(in, 44100.f, 32000.f, {512});
    conv.run(noise(1000, 8), 8000.f, 1000.f, {512}); // grows the reach as well
    ASSERT_EQ(ResampleReset(conv.handle()), kDspOk);
    EXPECT_EQ(conv.object().GetFilterReach(), 12);
    EXPECT_EQ(conv.run(in, 44100.f, 32000.f, {512}), first);
}

TEST(Resample, FixedOutputDeliversWhatWasAskedAndKeepsTheRest)
{
    const auto in = noise(912, 6);
    Converter plain(5), fixed(5);
    const auto expected = plain.run(in, 44100.f, 44100.f, {12, 300, 300, 300});
    std::vector<float> out(600, -9.f);
    std::vector<float> got;

    // The first 12 frames are look-ahead: nothing yet.
    EXPECT_EQ(ResampleFixedOutput(fixed.handle(), in.data(), out.data(), 44100.f, 44100.f, 1, 12, 512), 0);
    // 300 produced, 512 asked: all 300, nothing pending.
    int n = ResampleFixedOutput(fixed.handle(), in.data() + 12, out.data(), 44100.f, 44100.f, 1, 300, 512);
    EXPECT_EQ(n, 300);
    EXPECT_EQ(fixed.object().GetPendingFrames(), 0);
    got.insert(got.end(), out.begin(), out.begin() + n);
    // 300 produced, 256 asked: 256, and 44 pending.
    n = ResampleFixedOutput(fixed.handle(), in.data() + 312, out.data(), 44100.f, 44100.f, 1, 300, 256);
    EXPECT_EQ(n, 256);
    EXPECT_EQ(fixed.object().GetPendingFrames(), 44);
    EXPECT_EQ(GetNumFramesNeededFixedOutput(fixed.handle(), 300, 44100.f, 44100.f), 256);
    got.insert(got.end(), out.begin(), out.begin() + n);
    // The pending frames come first in the next call.
    n = ResampleFixedOutput(fixed.handle(), in.data() + 612, out.data(), 44100.f, 44100.f, 1, 300, 344);
    EXPECT_EQ(n, 344);
    EXPECT_EQ(fixed.object().GetPendingFrames(), 0);
    got.insert(got.end(), out.begin(), out.begin() + n);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i], expected[i]) << i;
    }
}

// After a reset the first estimate is that of a new converter: frames kept
// pending are not subtracted, so feeding it gives the pending frames first
// and keeps as many of the new stream pending; nothing is lost.
TEST(Resample, FirstEstimateAfterAResetKeepsPendingFramesForLater)
{
    const auto before = noise(612, 3);
    const auto after = noise(312, 4);
    Converter plain(5), fixed(5);
    const auto beforeOut = plain.run(before, 44100.f, 44100.f, {12, 600});
    ResampleReset(plain.handle());
    const auto afterOut = plain.run(after, 44100.f, 44100.f, {312});
    ASSERT_EQ(afterOut.size(), 300u);
    std::vector<float> out(600, -9.f);
    ResampleFixedOutput(fixed.handle(), before.data(), out.data(), 44100.f, 44100.f, 1, 12, 556);
    ASSERT_EQ(ResampleFixedOutput(fixed.handle(), before.data() + 12, out.data(), 44100.f, 44100.f, 1, 600, 556), 556);
    ASSERT_EQ(fixed.object().GetPendingFrames(), 44);

    ASSERT_EQ(ResampleReset(fixed.handle()), kDspOk);
    EXPECT_EQ(fixed.object().GetPendingFrames(), 44);
    EXPECT_EQ(GetNumFramesNeededFixedOutput(fixed.handle(), 300, 44100.f, 44100.f), 312);
    ASSERT_EQ(ResampleFixedOutput(fixed.handle(), after.data(), out.data(), 44100.f, 44100.f, 1, 312, 300), 300);
    std::vector<float> got(out.begin(), out.begin() + 300);
    EXPECT_EQ(fixed.object().GetPendingFrames(), 44);
    ASSERT_EQ(ResampleFixedOutput(fixed.handle(), nullptr, out.data(), 44100.f, 44100.f, 1, 0, 300), 44);
    got.insert(got.end(), out.begin(), out.begin() + 44);

    std::vector<float> expected(beforeOut.end() - 44, beforeOut.end());
    expected.insert(expected.end(), afterOut.begin(), afterOut.end());
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i], expected[i]) << i;
    }
}

TEST(Resample, FixedOutputGrowsItsBufferForLargeRequests)
{
    const auto in = noise(4000, 12);
    Converter plain(4), fixed(4);
    const auto expected = plain.run(in, 11025.f, 44100.f, {1000});
    std::vector<float> got, out(5000);
    for (size_t pos = 0; pos < in.size(); pos += 1000) {
        const int n = ResampleFixedOutput(fixed.handle(), in.data() + pos, out.data(), 11025.f, 44100.f, 1, 1000, 3000);
        got.insert(got.end(), out.begin(), out.begin() + n);
    }
    // Every call produced more than 3000 frames, so every call delivered exactly 3000.
    ASSERT_EQ(got.size(), 4u * 3000u);
    EXPECT_GT(fixed.object().GetPendingFrames(), 3000);
    for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i], expected[i]) << i;
    }
}

TEST(Resample, InputEstimates)
{
    Converter conv(5);
    // Before the first call: n x r plus the reach the ratio needs.
    EXPECT_EQ(ResampleGetSamplesNeeded(conv.handle(), 100, 44100.f, 44100.f), 112);
    EXPECT_EQ(GetNumFramesNeededFixedOutput(conv.handle(), 100, 44100.f, 44100.f), 112);
    EXPECT_EQ(ResampleGetSamplesNeeded(conv.handle(), 0, 44100.f, 44100.f), 12);
    // Afterwards: n x r less what is buffered.
    conv.run(noise(1000, 1), 44100.f, 44100.f, {1000});
    EXPECT_EQ(ResampleGetSamplesNeeded(conv.handle(), 100, 44100.f, 44100.f), 100);
    // A stronger downsampling also needs the growth of the reach (12 to 19).
    EXPECT_EQ(ResampleGetSamplesNeeded(conv.handle(), 100, 48000.f, 16000.f), 300 + 7);
    EXPECT_EQ(ResampleGetSamplesNeeded(conv.handle(), -5, 44100.f, 44100.f), 0);
}

TEST(Resample, UnusableRatesAndChannelCountsConvertNothing)
{
    Converter conv(5, 2);
    std::vector<float> in(2000, 0.5f), out(8000);
    for (const auto& [inRate, outRate] : {std::pair{0.f, 44100.f}, std::pair{44100.f, -1.f},
                                          std::pair{44100.f, NAN}, std::pair{44100.f, 44.f},
                                          std::pair{1.f, 44100.f}}) {
        EXPECT_EQ(Resample(conv.handle(), in.data(), out.data(), inRate, outRate, 2, 1000), 0);
    }
    EXPECT_EQ(Resample(conv.handle(), in.data(), out.data(), 44100.f, 44100.f, 1, 1000), 0);
    EXPECT_EQ(conv.object().GetFilterReach(), 12);
    // The first usable call is still the first call.
    EXPECT_EQ(Resample(conv.handle(), in.data(), out.data(), 44100.f, 44100.f, 2, 1000), 1000 - 12);
}

// The widest filter at the strongest downsampling, reached mid-stream: the
// reach grows from 242 to about 121000 frames, the buffer still holds the
// history, and the look-ahead grows with it: the grown filter is held back
// until its input has arrived, so no output is made from input not yet given.
TEST(Resample, ReachGrowingMidStreamHoldsBackItsLookAhead)
{
    constexpr int kBlock = 40000;
    constexpr float kLevel = 0.5f * 0.99f;
    Converter conv(120, 1, 0, kBlock);
    const std::vector<float> in(kBlock, 0.5f);
    std::vector<float> out(kBlock + 64);
    EXPECT_EQ(Resample(conv.handle(), in.data(), out.data(), 44100.f, 44100.f, 1, kBlock), kBlock - 242);
    EXPECT_EQ(ResampleGetSamplesNeeded(conv.handle(), 1, 1000000.f, 1000.f), 1000 + 121000 - 242);
    std::vector<float> all;
    for (int call = 0; call < 12; ++call) {
        const int n = Resample(conv.handle(), in.data(), out.data(), 1000000.f, 1000.f, 1, kBlock);
        all.insert(all.end(), out.begin(), out.begin() + n);
    }
    const int reach = conv.object().GetFilterReach();
    EXPECT_GE(reach, 121000);
    EXPECT_LE(reach, 121001);
    // 12 blocks less the d = reach - 242 frames held back, one output per 1000 frames.
    EXPECT_NEAR(static_cast<double>(all.size()), (12.0 * kBlock - (reach - 242)) / 1000.0, 1.0);
    ASSERT_GT(all.size(), 300u);
    // The grown filter's history before the first outputs is mostly empty, so
    // they start near half the level; none is lower (an output made from input
    // not yet given would be far lower).
    for (const float v : all) {
        ASSERT_GE(v, 0.45f * kLevel);
        ASSERT_LE(v, 1.02f * kLevel);
    }
    // Once the filter spans real input only, the level is right. The table
    // step is rounded to whole 1/128 entries (33 instead of 32.768), which
    // costs 0.7 % of it.
    for (size_t i = 130; i < all.size(); ++i) {
        ASSERT_NEAR(all[i], kLevel, 0.02f * kLevel) << i;
    }
}

TEST(Resample, MoreThanABlockIsNotRead)
{
    Converter conv(5, 1, 0, 256);
    std::vector<float> in(1000, 0.1f), out(2000);
    EXPECT_EQ(Resample(conv.handle(), in.data(), out.data(), 44100.f, 44100.f, 1, 1000), 256 - 12);
    EXPECT_EQ(Resample(conv.handle(), in.data(), out.data(), 44100.f, 44100.f, 1, 1000), 256);
}

TEST(ResampleInt, FollowsTheFloatConverterAndSaturates)
{
    constexpr int kFrames = 8000;
    const auto wave = sine(kFrames, 0.013, 0.5);
    std::vector<int16_t> in(kFrames);
    std::vector<float> inFloat(kFrames);
    for (int i = 0; i < kFrames; ++i) {
        in[i] = static_cast<int16_t>(std::lrint(wave[i] * 32767.0f));
        inFloat[i] = in[i] / 32768.0f;
    }
    Converter i16(5, 1, 1), f32(5);
    std::vector<int16_t> out(kFrames * 2);
    const int n = Resample(i16.handle(), in.data(), out.data(), 44100.f, 48000.f, 1, kFrames);
    const auto expected = f32.run(inFloat, 44100.f, 48000.f, {kFrames});
    ASSERT_EQ(n, static_cast<int>(expected.size()));
    for (int i = 0; i < n; ++i) {
        // The 16-bit table and the truncating shifts cost a few steps.
        ASSERT_NEAR(out[i] / 32768.0f, expected[i], 8.0f / 32768.0f) << i;
    }

    // A full-scale square wave overshoots at its edges: clipped, not wrapped.
    Converter clip(16, 1, 1);
    std::vector<int16_t> square(4000);
    for (int i = 0; i < 4000; ++i) {
        square[i] = (i / 200) % 2 ? -32768 : 32767;
    }
    std::vector<int16_t> clipped(8000);
    const int m = Resample(clip.handle(), square.data(), clipped.data(), 44100.f, 88200.f, 1, 4000);
    ASSERT_GT(m, 7000);
    int sawMax = 0;
    for (int i = 40; i < m - 40; ++i) {
        const int plateau = ((i / 2) / 200) % 2 ? -1 : 1;
        const int distance = std::min((i / 2) % 200, 200 - (i / 2) % 200);
        if (distance > 3) {
            ASSERT_EQ(clipped[i] > 0 ? 1 : -1, plateau) << i;
        }
        sawMax += clipped[i] == 32767;
    }
    EXPECT_GT(sawMax, 0);
}

} // namespace

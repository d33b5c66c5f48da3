// The colour of a waveform point and the scanners' shared colour table.
#include "scanner_harness.h"

#include "dsp/analysis/peak_scanner.h"
#include "dsp/analysis/waveform_color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using dj::audio::BassDetectPeaksThread;
using dj::audio::WaveformColorTable;

constexpr unsigned int kRed = 0xFFD00000u;    // the default table's first entry
constexpr unsigned int kYellow = 0xFFDCFF00u;  // and its second

using WaveformColorTest = orvane::test::analysis::RestoresWaveformColors;

TEST_F(WaveformColorTest, PointColoursOnTheDefaultTable)
{
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const WaveformColorTable table;
    struct Case {
        std::string what;
        float energy;
        float mean;
        int frames;
        unsigned int colour;
    };
    const Case cases[] = {
        {"silence", 0.0f, 0.0f, 441, kRed},
        // e / (m n) = 2: (sqrt(sqrt(2)) - 0.3) * 1.7 is above 1.
        {"full-scale square at half the rate", 882.0f, 1.0f, 441, kYellow},
        // A quiet point: the mean counts as at least 0.01.
        {"quiet", 0.0f, 0.001f, 441, kRed},
        {"NaN energy", kNaN, 0.5f, 441, kRed},
        {"infinite samples", kInf, kInf, 441, kRed},
        {"infinite energy", kInf, 0.5f, 441, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(dj::audio::waveformPointColor(table, c.energy, c.mean, c.frames), c.colour);
        EXPECT_TRUE(std::isfinite(dj::audio::waveformColorValue(c.energy, c.mean, c.frames)));
    }
}

TEST_F(WaveformColorTest, InterpolationMixesNeighbouringEntriesByteByByte)
{
    WaveformColorTable table;
    table.ncolors = 3;
    table.colors[0] = 0x00000000u;
    table.colors[1] = 0x80FF4020u;
    table.colors[2] = 0xFFFFFFFFu;
    struct Case {
        float v;
        unsigned int colour;
    };
    const Case cases[] = {
        {0.0f, 0x00000000u},
        {0.25f, 0x407F2010u},  // halfway to entry 1: (int)(byte * 0.5)
        {0.5f, 0x80FF4020u},
        {0.75f, 0xBFFF9F8Fu},  // halfway from entry 1 to 2
        {1.0f, 0xFFFFFFFFu},
        {-3.0f, 0x00000000u},
        {7.0f, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(table.colorAt(c.v), c.colour);
    }
    // A full table's top reads its last entry and nothing past it.
    WaveformColorTable full;
    full.ncolors = dj::audio::kMaxWaveformColors;
    for (int k = 0; k < full.ncolors; ++k)
        full.colors[k] = 0xFF000000u + unsigned(k);
    EXPECT_EQ(full.colorAt(1.0f), 0xFF00000Fu);
}

TEST_F(WaveformColorTest, SharedTableKeepsAtMostSixteenColoursAndRefusesNone)
{
    unsigned int twenty[20];
    for (unsigned int k = 0; k < 20; ++k)
        twenty[k] = 0xFF000100u * (k + 1);
    BassDetectPeaksThread::SetWaveformColors(20, twenty);
    WaveformColorTable now = BassDetectPeaksThread::waveformColors();
    ASSERT_EQ(now.ncolors, 16);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(now.colors[k], twenty[k]) << k;

    // A count below 1 changes nothing.
    BassDetectPeaksThread::SetWaveformColors(0, twenty + 3);
    BassDetectPeaksThread::SetWaveformColors(-2, twenty + 3);
    now = BassDetectPeaksThread::waveformColors();
    EXPECT_EQ(now.ncolors, 16);
    EXPECT_EQ(now.colors[0], twenty[0]);

    // InterpolateColor uses the current count on the table it is given.
    const unsigned int pair[2] = {kRed, kYellow};
    BassDetectPeaksThread::SetWaveformColors(2, pair);
    EXPECT_EQ(BassDetectPeaksThread::InterpolateColor(0.5f, pair), 0xFFD67F00u);
    EXPECT_EQ(BassDetectPeaksThread::InterpolateColor(2.0f, pair), kYellow);
}

} // namespace

namespace {

// The spare frequency-colouring helpers beside the interpolation.
TEST(WaveformFrequencyColours, PeakFrequencyScaleBandColoursAndAverages)
{
    // getFreq: the strongest of the first n/2 bins, refined by its neighbours.
    struct FreqCase {
        const char* what;
        std::vector<float> spectrum;
        int rate;
        float hz;
    };
    const FreqCase freqs[] = {
        {"peak refined by its neighbours; bins past n/2 ignored",
         {0.1f, 0.2f, 1.0f, 0.6f, 9.0f, 0, 0, 0},
         8000,
         2200.0f},
        {"first of two equal peaks", {0.1f, 0.8f, 0.8f, 0.3f, 0, 0, 0, 0}, 8000, 1437.5f},
        {"peak not above 0.5", {0.1f, 0.5f, 0.2f, 0.1f, 0, 0, 0, 0}, 8000, 0.0f},
        {"peak in the first bin", {2.0f, 1.0f, 0.5f, 0.1f, 0, 0, 0, 0}, 8000, 0.0f},
        {"one bin", {3.0f}, 8000, 0.0f},
    };
    for (const FreqCase& c : freqs) {
        SCOPED_TRACE(c.what);
        EXPECT_FLOAT_EQ(BassDetectPeaksThread::getFreq(c.spectrum.data(), unsigned(c.spectrum.size()), c.rate), c.hz);
    }

    const std::pair<float, float> scale[] = {
        {-5.0f, 0.0f}, {0.0f, 0.0f}, {2079.255f, 0.5f}, {4158.51f, 1.0f}, {1e4f, 1.0f}};
    for (const auto& [hz, value] : scale)
        EXPECT_FLOAT_EQ(BassDetectPeaksThread::real_freq(hz), value) << hz;

    // setColor at 44100 Hz on 2048 bins: the bands end at 21, 43, 86, 172,
    // 258, 516 and 1076 Hz; the shades fall with the frequency.
    struct BandCase {
        float hz;
        unsigned n;
        unsigned int colour;
    };
    const BandCase bands[] = {
        {10.0f, 2048, 0x96960000u},   {30.0f, 2048, 0x96969300u},   {50.0f, 2048, 0x96969400u},
        {100.0f, 2048, 0x96969600u},  {200.0f, 2048, 0x96929600u},  {300.0f, 2048, 0x96009600u},
        {1000.0f, 2048, 0x9600968Cu}, {5000.0f, 2048, 0x96000096u},
        // 16 bins: 5000 Hz lies in the second band, fully shaded: the low
        // byte of -150.
        {5000.0f, 16, 0x96966A00u},   {100.0f, 0, 0x96960000u},
    };
    for (const BandCase& c : bands)
        EXPECT_EQ(BassDetectPeaksThread::setColor(c.hz, c.n, 44100), c.colour) << c.hz << " Hz on " << c.n << " bins";

    // avg_color over three colours (a fourth lies past the count).
    const unsigned int colours[] = {0xFF102030u, 0x80204060u, 0x40306090u, 0x20FFFFFFu};
    struct AverageCase {
        int index;
        int radius;
        unsigned int colour;
    };
    const AverageCase averages[] = {
        {1, 1, 0x80204060u},  // red (0x10 + 0x20 + 0x30) / 3, ..., the centre's alpha
        {2, 1, 0x401A3550u},  // the neighbour past the count skipped, still divided by 3
        {1, 0, 0x80204060u},
        {0, 2, 0xFF132639u},  // red (0x10 + 0x20 + 0x30) / 5, ...
    };
    for (const AverageCase& c : averages)
        EXPECT_EQ(BassDetectPeaksThread::avg_color(colours, c.index, c.radius, 3), c.colour)
            << c.index << " +- " << c.radius;
}

} // namespace

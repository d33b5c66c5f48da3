// The colour of a waveform point and the scanners' shared colour table.
#include "scanner_harness.h"

#include "dsp/analysis/peak_scanner.h"
#include "dsp/analysis/waveform_color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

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

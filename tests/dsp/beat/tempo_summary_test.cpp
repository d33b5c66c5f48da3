// Tempo summary of a beat list, the bar folding, the closest-mark walk and
// the straight grid.
#include "dsp/beat/beat_marks.h"
#include "dsp/beat/tempo_summary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Builds one entry per tempo at positions 0, spacing, 2 × spacing and so on. Energy and confidence
// are always 1, so only the tempo and position differ between cases.
std::vector<stBeatInfoEntry> summaryMarks(const std::vector<float>& tempi, int spacing = 11025)
{
    std::vector<stBeatInfoEntry> out(tempi.size());
    for (size_t i = 0; i < tempi.size(); ++i) {
        out[i].position = static_cast<int32_t>(i) * spacing;
        out[i].energy = 1.0f;
        out[i].tempo = tempi[i];
        out[i].confidence = 1.0f;
    }
    return out;
}

TEST(TempoSummary, FoldsMarksPerBar)
{
    // Each pair is a marks-per-bar input and the folded count expected for it. Counts of 8 or less
    // come back unchanged, 0 stays 0, and 12 and 36 both give 4.
    const int cases[][2] = {{12, 4}, {6, 6}, {14, 7}, {16, 8}, {24, 8}, {8, 8}, {7, 7}, {0, 0}, {36, 4}};
    for (const auto& c : cases) {
        EXPECT_EQ(dspbeat::FoldBeatsPerBar(c[0]), c[1]) << c[0];
    }
}

TEST(TempoSummary, OverallTempoIgnoresOutliers)
{
    const std::vector<float> steady = {118.0f, 119.0f, 120.0f, 121.0f, 122.0f, 120.0f};
    // The six steady tempi sum to 720, so their mean is 120. Every case with steady tempi expects
    // this value, whether or not the 240 outlier is present and for both bin widths.
    const float mean = 720.0f / 6.0f;
    struct Case {
        std::vector<float> tempi;
        float binWidth;
        float expected;
    };
    std::vector<float> withOutlier = steady;
    withOutlier.push_back(240.0f);
    // An empty list expects 0, and a single mark expects its own tempo.
    const Case cases[] = {
        {steady, 10.0f, mean},
        {withOutlier, 10.0f, mean},
        {withOutlier, 5.0f, mean},
        {{}, 10.0f, 0.0f},
        {{90.0f}, 10.0f, 90.0f},
    };
    for (const Case& c : cases) {
        const auto marks = summaryMarks(c.tempi);
        EXPECT_NEAR(dspbeat::OverallTempo(marks.data(), static_cast<int>(marks.size()), c.binWidth), c.expected, 1e-3)
            << c.tempi.size() << " marks, bins of " << c.binWidth;
    }
}

TEST(TempoSummary, ClosestMarkIsTheFirstLocalMinimum)
{
    // Only the positions matter here. A spacing of 100 places the four marks at 0, 100, 200 and
    // 300.
    const auto marks = summaryMarks({1, 1, 1, 1}, 100);  // 0, 100, 200, 300
    // A target of 160 is 60 from the mark at 100 and 40 from the mark at 200, so index 2 is
    // expected.
    EXPECT_EQ(dspbeat::FindClosestBeatMark(marks.data(), 4, 160), 2);
    EXPECT_EQ(dspbeat::FindClosestBeatMark(marks.data(), 4, 150), 1);  // equal distances: the earlier
    // Targets past the last mark give the last index and targets before the first give index 0. A
    // null list with a count of 0 also gives 0.
    EXPECT_EQ(dspbeat::FindClosestBeatMark(marks.data(), 4, 5000), 3);
    EXPECT_EQ(dspbeat::FindClosestBeatMark(marks.data(), 4, -50), 0);
    EXPECT_EQ(dspbeat::FindClosestBeatMark(nullptr, 0, 100), 0);
}

TEST(StraightGrid, SteadyGridGivesItsOwnTempoAndMarks)
{
    // Two hundred marks at 120 BPM, 11025 frames apart. That spacing is a quarter second at 44100
    // Hz.
    const auto dynamic = summaryMarks(std::vector<float>(200, 120.0f));
    CBeatMarks straight;
    dspbeat::CStraightGrid grid(44100);
    const float bpm = grid.Compute(dynamic.data(), static_cast<int>(dynamic.size()), 4 * 11025, straight);
    EXPECT_NEAR(bpm, 120.0f, 0.01f);
    ASSERT_GE(straight.GetNumOfMarks(), static_cast<int>(dynamic.size()));
    for (int i = 0; i < straight.GetNumOfMarks(); ++i) {
        const int p = straight.GetMark(i);
        // Maps p mod 11025 into the range −5512 … 5512, so a mark just below a multiple of 11025
        // counts as close. For example, 22049 gives 11024, which maps to −1.
        EXPECT_NEAR(p % 11025 < 5513 ? p % 11025 : p % 11025 - 11025, 0, 1) << "mark " << i << " at " << p;
    }
    // The straight grid has to reach at least as far as the last dynamic mark.
    EXPECT_GE(straight.GetLastMark(), dynamic.back().position);
}

TEST(StraightGrid, NoGridWithoutAUsableTempo)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::vector<float> tempi;
        int spacing;
    };
    // Each case leaves no usable tempo: an empty list, a zero, negative or NaN tempo, a tempo so
    // slow its period lies beyond every frame position, and one so fast its period is under a
    // frame.
    const Case cases[] = {
        {{}, 11025},
        {std::vector<float>(20, 0.0f), 11025},
        {std::vector<float>(20, -120.0f), 11025},
        {std::vector<float>(20, nan), 11025},
        {std::vector<float>(20, 1e-4f), 11025},  // 32 periods beyond any frame position
        {std::vector<float>(20, 1e7f), 1},       // a period below one frame
    };
    for (const Case& c : cases) {
        const auto dynamic = summaryMarks(c.tempi, c.spacing);
        CBeatMarks straight;
        // Holds one mark beforehand so the test can see that Compute empties the output when it
        // returns 0.
        straight.AddMark(5, 1.0f);
        dspbeat::CStraightGrid grid(44100);
        EXPECT_EQ(grid.Compute(dynamic.data(), static_cast<int>(dynamic.size()), 0, straight), 0.0f)
            << (c.tempi.empty() ? 0.0f : c.tempi[0]);
        EXPECT_EQ(straight.GetNumOfMarks(), 0);
    }
}

} // namespace

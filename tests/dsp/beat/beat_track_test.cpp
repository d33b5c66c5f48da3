// The beat-grid tracker on onset lists made in the test: the start state,
// the score floor, the start choice of a reset, tracking forwards and
// backwards on a steady beat, following a tempo ramp, and degenerate states.
#include "dsp/base/dsp_instance.h"
#include "dsp/beat/beat_marks.h"
#include "dsp/beat/beat_track.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kRate = 44100;

// Holds the onset list the tracker reads, the beat list it writes (8192 entries reserved before
// creation) and the tracker, created on pointers to both; declaring the lists first makes them
// outlive the tracker, since members are destroyed in reverse order.
struct Lists {
    CBeatMarks onsets;
    CBeatMarks beats;
    DspInstance<CBeatTrackIf> tracker;
    Lists(float startTempo = 0.0f, int rate = kRate)
    {
        beats.GenerateInitialBuffers(8192);
        EXPECT_EQ(dspCreateInstance(tracker, &onsets, &beats, startTempo, rate), 0);
    }
    // Downcast for members the interface lacks, such as Init, IsInitialised and ControlData.
    CBeatTrack& track() { return *static_cast<CBeatTrack*>(tracker.get()); }
    // GetState must report seven grids; they are copied out so later tracker calls cannot change
    // what the test compares.
    std::vector<stBeatGrid> state(float* power = nullptr)
    {
        stBeatGrid* grids = nullptr;
        EXPECT_EQ(tracker->GetState(grids, power), 7);
        return {grids, grids + 7};
    }
    // The calling order of the tracker's driver: initialise and warm up,
    // reset from the saved state, track backwards, then forwards.
    void warmUp()
    {
        tracker->SetUseEnergyRatio(0.0f);
        tracker->SetBPMAdapt(1);
        tracker->PreProcessData();
        tracker->PreProcessData();
        tracker->SetUseEnergyRatio(0.05f);
    }
    void trackBothWays()
    {
        float power = 0.0f;
        const std::vector<stBeatGrid> saved = state(&power);
        tracker->Reset(0.0f, saved.data(), power, 0, 1);
        // The beat list is cleared so that only the backward pass's marks remain.
        beats.Reset();
        tracker->ProcessDataBkwd();
    }
    std::vector<int> marks()
    {
        std::vector<int> out;
        for (int i = 0; i < beats.GetNumOfMarks(); ++i) {
            out.push_back(beats.GetMark(i));
        }
        return out;
    }
};

// Strong 0.9 onsets fall on every period from the first. With spurious set, each third beat from
// the second also gets a weak 0.1 onset a fifth to four fifths of a period later. The fixed seed
// makes those positions repeat.
void addSteadyOnsets(CBeatMarks& onsets, int period, int count, bool spurious)
{
    std::mt19937 gen(3);
    std::uniform_int_distribution<int> between(period / 5, period * 4 / 5);
    for (int i = 0; i < count; ++i) {
        onsets.AddMark(period + i * period, 0.9f);
        if (spurious && i % 3 == 1) {
            onsets.AddMark(period + i * period + between(gen), 0.1f);
        }
    }
}

TEST(BeatTrackTest, StartTempoOf120GivesTheSevenPeriods)
{
    Lists l(120.0f);
    addSteadyOnsets(l.onsets, 11025, 8, false);
    EXPECT_EQ(l.tracker->PreProcessData(), 0);
    ASSERT_TRUE(l.track().IsInitialised());
    // Against grid 2's 11025, the seven periods are 4, 2, 1, 1/2, 6, 3 and 3/2 times as long, all
    // at 120 BPM, and each grid's next beat lies one of its own periods after the first onset at
    // 11025.
    const float periods[] = {44100.0f, 22050.0f, 11025.0f, 5512.5f, 66150.0f, 33075.0f, 16537.5f};
    const std::vector<stBeatGrid> grids = l.state();
    for (int i = 0; i < 7; ++i) {
        EXPECT_FLOAT_EQ(grids[i].period, periods[i]) << "grid " << i;
        EXPECT_FLOAT_EQ(grids[i].tempo, 120.0f);
        EXPECT_FLOAT_EQ(grids[i].nextBeat, 11025.0f + periods[i]);
        EXPECT_FLOAT_EQ(grids[i].smoothedScore, 0.4f);
    }
}

TEST(BeatTrackTest, InitAccumulatesOnsetsATenthOfASecondApartTo150Bpm)
{
    Lists l;
    // Ten onsets 4410 samples apart; grid 2 is expected on twice that spacing, 8820, read as 150
    // BPM.
    addSteadyOnsets(l.onsets, 4410, 10, false);
    l.tracker->PreProcessData();
    ASSERT_TRUE(l.track().IsInitialised());
    const std::vector<stBeatGrid> grids = l.state();
    EXPECT_FLOAT_EQ(grids[2].period, 8820.0f);
    EXPECT_FLOAT_EQ(grids[2].tempo, 150.0f);
}

TEST(BeatTrackTest, TooFewOrCoincidentOnsetsLeaveTheTrackerUninitialised)
{
    Lists one;
    one.onsets.AddMark(100, 1.0f);
    // Init fails on a single onset; eight onsets on one position leave the tracker uninitialised
    // and write no beats.
    EXPECT_FALSE(one.track().Init());
    Lists same;
    for (int i = 0; i < 8; ++i) {
        same.onsets.AddMark(500, 1.0f);
    }
    EXPECT_EQ(same.tracker->PreProcessData(), 0);
    EXPECT_FALSE(same.track().IsInitialised());
    EXPECT_EQ(same.beats.GetNumOfMarks(), 0);
}

TEST(BeatTrackTest, MatchScoreNeverFallsToZero)
{
    // Tiny and zero inputs all give the same positive floor rather than zero; only the last row,
    // 0.5 with 2, lies above it at 0.25.
    EXPECT_FLOAT_EQ(CBeatTrack::MatchScore(std::ldexp(1.0f, -30), 50.0f), 5.8774718e-37f);
    EXPECT_FLOAT_EQ(CBeatTrack::MatchScore(0.0f, 2.0f), 5.8774718e-37f);
    EXPECT_FLOAT_EQ(CBeatTrack::MatchScore(1e-20f, 2.0f), 5.8774718e-37f);
    EXPECT_FLOAT_EQ(CBeatTrack::MatchScore(0.5f, 2.0f), 0.25f);
}

TEST(BeatTrackTest, ResetWithoutStartChoosesAmongTheEarlyOnsets)
{
    struct Case {
        int onsets;
        int strongest;  // index given the largest energy
        int expected;   // index of the chosen start
    };
    // Onsets lie 11025 apart from 1000, one stronger than the rest: with ten, a strongest at index
    // 1 is chosen but one at index 5 is not, and in both three-onset rows the first is taken.
    for (const Case c : {Case{10, 1, 1}, Case{10, 5, 0}, Case{3, 1, 0}, Case{3, 2, 0}}) {
        Lists l(120.0f);
        for (int i = 0; i < c.onsets; ++i) {
            l.onsets.AddMark(1000 + i * 11025, i == c.strongest ? 0.9f : 0.2f);
        }
        l.tracker->PreProcessData();
        const std::vector<stBeatGrid> saved = l.state();
        // Grid 2's last beat shows which onset the reset chose as its start.
        l.tracker->Reset(0.0f, saved.data(), 1.0f, 0, 0);
        EXPECT_FLOAT_EQ(l.state()[2].lastBeat, 1000.0f + c.expected * 11025.0f)
            << c.onsets << " onsets, strongest " << c.strongest;
    }
}

void expectSteadyMarks(const std::vector<int>& marks, int period, int first, int last)
{
    ASSERT_GE(marks.size(), 2u);
    for (size_t i = 1; i < marks.size(); ++i) {
        EXPECT_NEAR(marks[i] - marks[i - 1], period, period / 100) << "mark " << i;
        // remainder gives the signed distance to the nearest multiple of the period, so a mark at
        // 2 × 11025 + 100 has phase 100, within the allowed period/50 = 220.5.
        const double phase = std::remainder(static_cast<double>(marks[i]), period);
        EXPECT_NEAR(phase, 0.0, period / 50.0) << "mark " << i << " at " << marks[i];
    }
    // The first mark must come within half a period after first, and the last within one and a
    // half periods before last.
    EXPECT_LE(marks.front(), first + period / 2);
    EXPECT_GE(marks.back(), last - period - period / 2);  // the last onset closes the loop
}

TEST(BeatTrackTest, SteadyOnsetsWithSpuriousOnesGiveMarksEveryPeriodBothWays)
{
    const int period = 11025;
    Lists l;
    addSteadyOnsets(l.onsets, period, 240, true);
    l.warmUp();
    l.trackBothWays();
    const std::vector<int> backward = l.marks();
    SCOPED_TRACE("backward");
    // For the backward pass last is 0, so only the start is checked against the first onset.
    expectSteadyMarks(backward, period, period, 0);

    l.beats.Reset();
    l.tracker->ProcessData();
    SCOPED_TRACE("forward");
    expectSteadyMarks(l.marks(), period, period, l.onsets.GetLastMark());
}

TEST(BeatTrackTest, FollowsATempoRampWithTempoAdaptation)
{
    // Beats from 120 to 124 BPM over 60 s, an onset on every beat.
    Lists l;
    std::vector<double> times;
    // Each step adds one beat at the ramp's tempo at that moment, 120 + 4 t / 60 BPM, which is 0.5
    // s per beat at the start.
    double t = 0.5;
    while (t < 60.0) {
        times.push_back(t);
        const double bpm = 120.0 + 4.0 * t / 60.0;
        t += 60.0 / bpm;
    }
    for (double time : times) {
        l.onsets.AddMark(static_cast<int>(time * kRate), 0.9f);
    }
    l.warmUp();
    l.trackBothWays();
    // The backward pass restarts its grids on the way and still reaches the start.
    ASSERT_GT(l.beats.GetNumOfMarks(), 4);
    // The first backward mark must lie within 1/8 s after the first onset at 0.5 s.
    EXPECT_LE(l.beats.GetMark(0), kRate / 2 + kRate / 8);
    l.beats.Reset();
    l.tracker->SetBPMAdapt(1);
    l.tracker->ProcessData();
    int checked = 0;
    for (int i = 0; i < l.beats.GetNumOfMarks(); ++i) {
        stBeatInfoEntry* e = nullptr;
        l.beats.GetMarkBuffer(e);
        const double time = e[i].position / static_cast<double>(kRate);
        // The first 5 s and the last second are skipped; every other mark's tempo must be within 1
        // BPM of the ramp at its time.
        if (time < 5.0 || time > 59.0) {
            continue;
        }
        const double bpm = 120.0 + 4.0 * time / 60.0;
        EXPECT_NEAR(e[i].tempo, bpm, 1.0) << "mark at " << time << " s";
        ++checked;
    }
    EXPECT_GT(checked, 200);
}

TEST(BeatTrackTest, ResetFromZeroedGridsOnAnEmptyListStaysInsideTheGrids)
{
    Lists l;
    const stBeatGrid zeroed[7] = {};
    // Both Reset overloads accept all-zero grids, and the passes on the empty onset list then
    // write at most one mark.
    EXPECT_EQ(l.tracker->Reset(120.0f, zeroed, 1.0f, 1, 0), 0);
    EXPECT_EQ(l.tracker->Reset(120.0f, 1.0f, zeroed, 1.0f, 0), 0);
    l.tracker->ProcessDataBkwd();
    l.tracker->ProcessData();
    EXPECT_LE(l.beats.GetNumOfMarks(), 1);
    EXPECT_EQ(l.tracker->GetOnsetOffset(4), 0);
}

// ControlData pulls marks onto the onsets they nearly hit (nearer than half
// the way to the next mark, and not the onset the previous moved mark took)
// and spaces the marks between two moved ones evenly; the last mark stays.
TEST(BeatTrackTest, ControlDataMovesMarksOntoNearOnsetsAndSpacesTheOnesBetween)
{
    struct Case {
        const char* name;
        std::vector<int> onsets;
        std::vector<int> marks;
        std::vector<int> expected;
    };
    // In the first row 1100 goes to 1000, 2100 to 2050 and 5100 to 5200, and the span from 2050 to
    // 5200 splits into three steps of 1050, giving 3100 and 4150. In the exactly-half row, 900
    // lies 100 from the onset, just half of the 200 to the next mark, so it stays.
    const Case cases[] = {
        {"near onsets taken, far ones not",
         {1000, 2050, 5200, 8000},
         {1100, 2100, 3100, 4100, 5100, 6100, 7100},
         {1000, 2050, 3100, 4150, 5200, 6100, 7100}},
        {"an onset taken once; the marks between spaced by thirds",
         {1000, 3000},
         {1010, 1090, 2000, 2990, 4000},
         {1000, 1667, 2333, 3000, 4000}},
        {"the last mark stays, however near an onset", {1000, 2000}, {1010, 1990}, {1000, 1990}},
        {"exactly half the way is not near enough", {1000}, {900, 1100}, {900, 1100}},
        {"no onsets", {}, {100, 200}, {100, 200}},
        {"no marks", {100}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lists l;
        for (int p : c.onsets) {
            l.onsets.AddMark(p, 1.0f);
        }
        for (int p : c.marks) {
            l.beats.AddMark(p, 0.5f, 120.0f, 0.8f);
        }
        // In the thirds row 1010 takes 1000, 1090 cannot take it again, and 2990 takes 3000; the
        // 2000 between them is split into thirds, giving 1667 and 2333.
        EXPECT_EQ(l.track().ControlData(), 0);
        EXPECT_EQ(l.marks(), c.expected);
    }
}

} // namespace

// Mark lists: the closest-mark and next-distance walks, growth past the
// initial capacity, import of entries, the onset list's threshold, and the
// onset consolidation that finishes the onset tracker.
#include "dsp/beat/beat_marks.h"
#include "dsp/beat/onset_tracking.h"
#include "dsp/beat/onset_tracking_intern.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Builds a list in the given order with the two-argument AddMark and energy 1.0 for each mark.
std::unique_ptr<CBeatMarks> listOf(const std::vector<int>& positions)
{
    auto list = std::make_unique<CBeatMarks>();
    for (int p : positions) {
        list->AddMark(p, 1.0f);
    }
    return list;
}

// One walk: the marks, the index the walk starts from, the position sought and the index expected,
// where -1 means none.
struct ClosestCase {
    std::vector<int> positions;
    int start;
    int position;
    int expected;
};

TEST(BeatMarksTest, ClosestMarkWalks)
{
    const ClosestCase cases[] = {
        {{0, 100, 200}, 0, 90, 1},
        {{0, 100, 200}, 0, 150, 2},   // equal distance walks on
        {{0, 100, 200}, 0, 250, -1},  // past the last mark
        {{0, 100, 200}, 0, -50, 0},
        {{0, 100, 200}, 1, 10, 1},    // never walks back
        {{0, 100, 200}, 2, 190, -1},  // start at the last entry
        {{0, 100}, 0, 100, -1},        // the last mark must lie after the position
        {{0}, 0, 0, -1},
        {{}, 0, 0, -1},
        {{0, 100, 100, 300}, 0, 100, 2},  // equal positions walk on
    };
    for (const ClosestCase& c : cases) {
        auto list = listOf(c.positions);
        EXPECT_EQ(list->GetClosestMarkIdx(c.start, c.position), c.expected)
            << "start " << c.start << " position " << c.position << " on " << c.positions.size() << " marks";
    }
}

TEST(BeatMarksTest, AccessorsAnswerMinusOneOutsideTheList)
{
    // For marks 10, 30, 70, out-of-range indices read as -1, and GetDist(i) is the gap to the next
    // mark, 70 - 30 = 40 for index 1, with none after the last. A fourth RemoveLastMark on the
    // emptied list keeps the count at 0.
    auto list = listOf({10, 30, 70});
    EXPECT_EQ(list->GetMark(3), -1);
    EXPECT_EQ(list->GetMark(-1), -1);
    EXPECT_EQ(list->GetDist(1), 40);
    EXPECT_EQ(list->GetDist(2), -1);
    EXPECT_FLOAT_EQ(list->GetTransitionEnergy(3), -1.0f);
    EXPECT_EQ(list->SetTransitionEnergy(3, 0.5f), 5000003);
    EXPECT_EQ(list->GetLastMark(), 70);
    int index = 0;
    // From index 0 with 25 the test expects 60 and the index moved on to 2; at the last index the
    // call answers -1 and leaves the index as it was.
    EXPECT_EQ(list->GetNextDist(index, 25), 60);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(list->GetNextDist(index, 0), -1);
    EXPECT_EQ(index, 2);
    index = 3;
    EXPECT_EQ(list->GetNextDist(index, 0), -1);
    list->RemoveLastMark();
    list->RemoveLastMark();
    list->RemoveLastMark();
    list->RemoveLastMark();
    EXPECT_EQ(list->GetNumOfMarks(), 0);
    EXPECT_EQ(list->GetLastMark(), -1);
}

TEST(BeatMarksTest, GetMarkBufferGivesTheCapacityAndGrowthKeepsEveryEntry)
{
    CBeatMarks list;
    ASSERT_EQ(list.GenerateInitialBuffers(8192), 0);
    // A second GenerateInitialBuffers on the same list is refused, and GetMarkBuffer returns the
    // capacity, 8192 here, though no mark is stored.
    EXPECT_EQ(list.GenerateInitialBuffers(16), 5000002);
    stBeatInfoEntry* entries = nullptr;
    EXPECT_EQ(list.GetMarkBuffer(entries), 8192);
    EXPECT_EQ(list.GetNumOfMarks(), 0);
    // 9000 marks pass the initial 8192, so the list must grow; the sizes returned afterwards, 9000
    // and 9001, follow the count.
    for (int i = 0; i < 9000; ++i) {
        ASSERT_EQ(list.AddMark(i * 10, static_cast<float>(i), 120.0f, 0.5f), 0);
    }
    EXPECT_EQ(list.GetMarkBuffer(entries), 9000);
    // Inserting at index 0 shifts every entry up one, so entry i holds (i - 1) × 10 and the
    // inserted -10 comes first.
    ASSERT_EQ(list.InsertMark(0, -10, 0.0f, 0.0f, 0.0f), 0);
    EXPECT_EQ(list.GetMarkBuffer(entries), 9001);
    for (int i = 0; i <= 9000; ++i) {
        ASSERT_EQ(entries[i].position, (i - 1) * 10);
    }
    EXPECT_EQ(list.InsertMark(9003, 0, 0.0f, 0.0f, 0.0f), 5000003);
    // FlushMarks(2) keeps the newest two: of positions up to 89990 the first left is 89980.
    list.FlushMarks(2);
    EXPECT_EQ(list.GetNumOfMarks(), 2);
    EXPECT_EQ(list.GetMark(0), 89980);
    // Reset empties the list but keeps the grown buffer, whose entries then read back as zero.
    list.Reset();
    EXPECT_EQ(list.GetNumOfMarks(), 0);
    EXPECT_EQ(list.GetMarkBuffer(entries), 9001);
    EXPECT_EQ(entries[5].position, 0);
}

TEST(BeatMarksTest, PutBuffersCopiesEntries)
{
    // Entries are {position, transition energy, two more fields}; PutBuffers fills a list with no
    // buffers of its own and grows one whose capacity of 2 is too small.
    const std::vector<stBeatInfoEntry> src = {{1, 0.5f, 0, 0}, {2, 0.25f, 0, 0}, {3, 1.0f, 0, 0}};
    CBeatMarks fresh;
    ASSERT_EQ(fresh.PutBuffers(src.data(), 3), 0);
    EXPECT_EQ(fresh.GetNumOfMarks(), 3);
    EXPECT_EQ(fresh.GetMark(2), 3);

    CBeatMarks owned;
    ASSERT_EQ(owned.GenerateInitialBuffers(2), 0);
    ASSERT_EQ(owned.PutBuffers(src.data(), 3), 0);
    stBeatInfoEntry* entries = nullptr;
    EXPECT_EQ(owned.GetMarkBuffer(entries), 3);
    EXPECT_FLOAT_EQ(owned.GetTransitionEnergy(1), 0.25f);
    // A null source is refused and leaves the three copied entries in place.
    EXPECT_EQ(owned.PutBuffers(nullptr, 2), 5000003);
    EXPECT_EQ(owned.GetNumOfMarks(), 3);
}

// The onset tracker's list hides the onsets at or below a threshold from its
// count and positions, as they stood when the threshold was set; energies
// and the entry buffer still cover every onset. A plain list ignores it.
TEST(OnsetMarksTest, ThresholdSelectsTheStrongerOnsets)
{
    COnsetTracking* tracker = nullptr;
    ASSERT_EQ(COnsetTracking::CreateInstance(tracker, 44100.0f, 1), 0);
    // Five onsets at 100 to 500; a threshold of 0.5 keeps only 0.9 at 200 and 0.95 at 400.
    const float energies[] = {0.2f, 0.9f, 0.5f, 0.95f, 0.1f};
    for (int i = 0; i < 5; ++i) {
        tracker->AddOnset(100 * (i + 1), energies[i]);
    }
    CBeatMarksIf& list = *tracker->GetOnsetMarks();
    EXPECT_EQ(list.GetNumOfMarks(), 5);
    EXPECT_EQ(list.GetMark(1), 200);

    ASSERT_EQ(list.SetTransitionThreshold(0.5f), 0);
    EXPECT_EQ(list.GetNumOfMarks(), 2);  // 0.5 itself is not above
    EXPECT_EQ(tracker->GetNumOfOnsetMarks(), 2);
    EXPECT_EQ(list.GetMark(0), 200);
    EXPECT_EQ(list.GetMark(1), 400);
    EXPECT_EQ(list.GetMark(2), -1);
    EXPECT_EQ(list.GetMark(-1), -1);
    // Distances use the visible marks, 400 - 200, while energies and the raw buffer stay indexed
    // over all onsets.
    EXPECT_EQ(list.GetDist(0), 200);
    EXPECT_FLOAT_EQ(list.GetTransitionEnergy(2), 0.5f);
    EXPECT_EQ(tracker->GetMarkBuffer()[4].position, 500);

    // An onset added later waits for the next threshold.
    list.AddMark(600, 0.99f);
    EXPECT_EQ(list.GetNumOfMarks(), 2);
    ASSERT_EQ(list.SetTransitionThreshold(0.5f), 0);
    EXPECT_EQ(list.GetNumOfMarks(), 3);
    EXPECT_EQ(list.GetMark(2), 600);
    // A threshold of -1 lies below every energy, so all six onsets show again, with 500 at index
    // 4.
    ASSERT_EQ(list.SetTransitionThreshold(-1.0f), 0);
    EXPECT_EQ(list.GetNumOfMarks(), 6);
    EXPECT_EQ(list.GetMark(4), 500);
    COnsetTracking::DestroyInstance(tracker);

    auto plain = listOf({10, 20, 30});
    // Energies on a plain list filter nothing: count and positions stay as added.
    plain->SetTransitionEnergy(0, 0.9f);
    EXPECT_EQ(plain->SetTransitionThreshold(0.95f), 0);
    EXPECT_EQ(plain->GetNumOfMarks(), 3);
    EXPECT_EQ(plain->GetMark(2), 30);
}

struct Onset {
    double ms;
    float energy;
};

struct ConsolidationCase {
    const char* name;
    std::vector<Onset> onsets;
    std::vector<Onset> expected;  // energies after finishing
    int untaken;
};

TEST(OnsetConsolidationTest, MergesClustersAsTheCountingDecides)
{
    // The expected energies fit 1 - exp(-3 e / m), with e an onset's energy and m the largest in
    // its row after merging: 0.4 beside 0.8 gives 1 - exp(-1.5), and in the four-onset row the
    // divisor is 1.5, which turns 0.9 into 1 - exp(-1.8).
    const float top = 1.0f - std::exp(-3.0f);  // 0.9502
    const ConsolidationCase cases[] = {
        {"30 ms apart merge into the stronger", {{100, 0.4f}, {130, 0.8f}}, {{130, top}}, 0},
        {"60 ms apart stay two", {{100, 0.4f}, {160, 0.8f}}, {{100, 1.0f - std::exp(-1.5f)}, {160, top}}, 0},
        {"four-onset example", {{0, 1.0f}, {40, 0.5f}, {80, 0.9f}, {500, 0.3f}},
         {{0, top}, {80, 1.0f - std::exp(-3.0f * 0.9f / 1.5f)}}, 1},
        {"single onset", {{250, 0.1f}}, {{250, top}}, 0},
        {"no onset", {}, {}, 0},
    };
    for (const ConsolidationCase& c : cases) {
        SCOPED_TRACE(c.name);
        COnsetTracking* tracker = nullptr;
        ASSERT_EQ(COnsetTracking::CreateInstance(tracker, 44100.0f, 1), 0);
        for (const Onset& o : c.onsets) {
            // Milliseconds times 44.1 give sample positions at 44100 Hz, so 130 ms is sample 5733.
            tracker->AddOnset(static_cast<int>(o.ms * 44.1), o.energy);
        }
        ASSERT_EQ(tracker->FinishProcessing(), 0);
        ASSERT_EQ(tracker->GetNumOfOnsetMarks(), static_cast<int>(c.expected.size()));
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(tracker->GetOnsetTime(static_cast<int>(i)), static_cast<int>(c.expected[i].ms * 44.1));
            EXPECT_NEAR(tracker->GetOnsetEnergy(static_cast<int>(i)), c.expected[i].energy, 1e-5f);
        }
        EXPECT_EQ(static_cast<COnsetTrackingIntern*>(tracker)->GetUntakenOnsetCount(), c.untaken);
        // Reading one past the last onset answers -1.
        EXPECT_EQ(tracker->GetOnsetTime(static_cast<int>(c.expected.size())), -1);
        COnsetTracking::DestroyInstance(tracker);
    }
}

TEST(OnsetTrackingCreateTest, RefusesRatesAndChannels)
{
    COnsetTracking* tracker = nullptr;
    // The internal CreateInstance refuses a rate of 8000, zero channels, and band counts of 11 and
    // 3 with no band edges, and leaves the pointer null.
    EXPECT_EQ(COnsetTrackingIntern::CreateInstance(tracker, 8000, 2, 0, 1, nullptr, 0), 5000004);
    EXPECT_EQ(tracker, nullptr);
    EXPECT_EQ(COnsetTrackingIntern::CreateInstance(tracker, 44100, 0, 0, 1, nullptr, 0), 5000005);
    EXPECT_EQ(COnsetTrackingIntern::CreateInstance(tracker, 44100, 2, 0, 11, nullptr, 0), 5000003);
    EXPECT_EQ(COnsetTrackingIntern::CreateInstance(tracker, 44100, 2, 0, 3, nullptr, 0), 5000003);
    // No bands in mode 0 asks for automatic bands; in mode 1 for one band.
    for (const int mode : {0, 1}) {
        ASSERT_EQ(COnsetTrackingIntern::CreateInstance(tracker, 44100, 2, mode, 0, nullptr, 0), 0);
        EXPECT_EQ(static_cast<COnsetTrackingIntern*>(tracker)->HasAutomaticBands(), mode == 0);
        // In both modes the band edges come back as {0, 1024}.
        EXPECT_EQ(static_cast<COnsetTrackingIntern*>(tracker)->GetBandEdges(), (std::vector<int>{0, 1024}));
        EXPECT_EQ(COnsetTracking::DestroyInstance(tracker), 0);
    }
    // The public creation refuses the same rate and channel count; the pointer is null here, as
    // DestroyInstance leaves it, so destroying again is refused.
    EXPECT_EQ(COnsetTracking::CreateInstance(tracker, 8000.0f, 2), 5000003);
    EXPECT_EQ(COnsetTracking::CreateInstance(tracker, 44100.0f, 0), 5000003);
    EXPECT_EQ(COnsetTracking::DestroyInstance(tracker), 5000003);
    ASSERT_EQ(COnsetTracking::CreateInstance(tracker, 44100.0f, 2), 0);
    auto* intern = static_cast<COnsetTrackingIntern*>(tracker);
    // At 44100 Hz the tracker is expected to use an FFT length of 2048 and a hop size of 256.
    EXPECT_EQ(intern->GetFFTLength(), 2048);
    EXPECT_EQ(intern->GetHopSize(), 256);
    EXPECT_EQ(COnsetTracking::DestroyInstance(tracker), 0);
    EXPECT_EQ(tracker, nullptr);
}

} // namespace

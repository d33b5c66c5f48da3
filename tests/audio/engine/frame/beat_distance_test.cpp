// Beat distance between two decks against a brute-force search over the
// beats of synthetic grids, and the loop-length rule.
#include "audio/engine/frame/engine_test_support.h"

#include <cmath>
#include <random>

namespace orvane::test::engine {
namespace {

// Every beat of a grid up to `end` seconds.
std::vector<double> beatsOf(double firstBeat, double bpm, double end)
{
    // Each beat is computed from k rather than summed, so rounding does not build up. For example,
    // first beat 0.5 at 120 bpm up to 2.0 gives 0.5, 1, 1.5 and 2 (the end is included).
    std::vector<double> beats;
    for (int k = 0; firstBeat + k * 60.0 / bpm <= end; ++k)
        beats.push_back(firstBeat + k * 60.0 / bpm);
    return beats;
}

// The offset of the nearest pairing of a beat around p1 (the last at or
// before it, or the first after it) with a beat around p2, by scanning all beats.
double bruteForceDistance(const std::vector<double>& src, double p1, const std::vector<double>& dst, double p2)
{
    // Returns the last beat at or before p and the first beat after it. Both start as the first
    // beat, which is what they stay when p lies before the grid.
    auto around = [](const std::vector<double>& beats, double p) {
        double previous = beats.front();
        double next = beats.front();
        for (double b : beats) {
            if (b <= p)
                previous = b;
        }
        for (double b : beats) {
            if (b > p) {
                next = b;
                break;
            }
        }
        if (p < beats.front())
            previous = next = beats.front();
        return std::pair<double, double>{previous, next};
    };
    const auto [prevS, nextS] = around(src, p1);
    const auto [prevD, nextD] = around(dst, p2);
    double best = 0.0;
    bool first = true;
    // Checks four pairings in this order; the strict < keeps the earlier one on ties. For p1 10
    // and p2 20.5 on one-second grids: (21,11) gives 0.5−1 = −0.5, then (20,10) gives −0.5, which
    // does not replace it, so the result is −0.5.
    const std::pair<double, double> order[] = {{nextD, nextS}, {prevD, prevS}, {nextD, prevS}, {prevD, nextS}};
    for (auto [bD, bS] : order) {
        const double d = (bD - p2) - (bS - p1);
        if (first || std::fabs(d) < std::fabs(best))
            best = d;
        first = false;
    }
    return best;
}

class BeatDistanceTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        makeEngine();
    }
};

TEST_F(BeatDistanceTest, MatchesABruteForceSearchOnSyntheticGrids)
{
    // A fixed seed makes every round reproducible from its number.
    std::mt19937 random(24);
    std::uniform_real_distribution<double> bpmOf(60.0, 180.0);
    std::uniform_real_distribution<double> firstOf(0.0, 2.0);
    std::uniform_real_distribution<double> positionOf(0.0, 120.0);
    for (int round = 0; round < 300; ++round) {
        ScriptedDeck& src = *decks[0];
        ScriptedDeck& dst = *decks[1];
        src.gridBpm = bpmOf(random);
        // Every fifth round uses double the source tempo, covering grids whose beats coincide.
        dst.gridBpm = round % 5 == 0 ? src.gridBpm * 2.0 : bpmOf(random);
        src.firstBeat = firstOf(random);
        dst.firstBeat = firstOf(random);
        // Some positions lie before the first beat, some on a beat.
        const double p1 = round % 7 == 0 ? src.firstBeat * 0.5 : positionOf(random);
        const double p2 = round % 11 == 0 ? dst.firstBeat + 3 * 60.0 / dst.gridBpm : positionOf(random);
        src.position = p1;
        dst.position = p2;
        // The grids run to 200 s, beyond the 120 s largest position, so a later beat always
        // exists.
        const double want = bruteForceDistance(beatsOf(src.firstBeat, src.gridBpm, 200.0), p1,
                                               beatsOf(dst.firstBeat, dst.gridBpm, 200.0), p2);
        double got = 0.0;
        double atPositions = 0.0;
        inEngine([&] {
            got = engine->getDistanceBetweenBeats(&src, &dst, p1, p2);
            atPositions = engine->getDistanceBetweenBeats(&src, &dst);
        });
        EXPECT_NEAR(got, want, 1e-9) << "round " << round << " p1 " << p1 << " p2 " << p2;
        // Compared exactly, since the two-argument form must read the same positions that were
        // stored on the decks.
        EXPECT_EQ(atPositions, got) << "the two-argument form reads the decks' positions";
        // The bound is checked only when both positions lie inside their grids.
        if (p1 >= src.firstBeat && p2 >= dst.firstBeat) {
            // Inside both grids the next-to-next pairing is within the longer period.
            EXPECT_LE(std::fabs(got), 60.0 / std::min(src.gridBpm, dst.gridBpm) + 1e-9) << "round " << round;
        }
    }
}

TEST_F(BeatDistanceTest, EqualMagnitudesKeepTheEarlierCandidate)
{
    // Beats every second from 0 on both decks, half a beat apart: two
    // candidates of magnitude 0.5 with opposite signs; the first listed wins.
    decks[0]->gridBpm = 60.0;
    decks[1]->gridBpm = 60.0;
    double got = 0.0;
    inEngine([&] { got = engine->getDistanceBetweenBeats(decks[0], decks[1], 10.0, 20.5); });
    // Traced with the brute force: (21,11) gives −0.5 and (20,10) ties it, so the first candidate
    // is kept. From 10.5 and 20.0, (21,11) gives 1−0.5 = +0.5.
    EXPECT_EQ(got, -0.5);
    inEngine([&] { got = engine->getDistanceBetweenBeats(decks[0], decks[1], 10.5, 20.0); });
    EXPECT_EQ(got, 0.5);
}

TEST_F(BeatDistanceTest, LoopValueKindsWithTemporaryPressAndRelease)
{
    using dj::control_value;
    // x is the third argument to getNewLoopValue; -1.0 is passed when a case has no x.
    struct Case {
        const char* what;
        int kind;
        double number;
        double x;
        double want;
    };
    // The property: 1/32..64 beats, default 4, value 8.
    const Case cases[] = {
        {"reset", dj::VALUE_reset, 0.0, -1.0, 4.0},
        {"auto without x", dj::VALUE_auto, 0.0, -1.0, 8.0},
        {"auto with x", dj::VALUE_auto, 0.0, 2.0, 2.0},
        {"cut", dj::VALUE_cut, 0.0, -1.0, 1.0 / 32.0},
        {"boost", dj::VALUE_boost, 0.0, -1.0, 64.0},
        {"increment", dj::VALUE_increment, 0.0, -1.0, 16.0},
        {"decrement", dj::VALUE_decrement, 0.0, -1.0, 4.0},
        {"set in single precision", dj::VALUE_set, 0.1, -1.0, double(0.1f)},
        {"string: unknown", dj::VALUE_string, 3.0, -1.0, 0.0},
    };
    for (const Case& c : cases) {
        // A fresh property per case, so each starts at value 8 with nothing saved (saved_value
        // −1).
        AudioProperty p(1.0 / 32.0, 64.0, 4.0);
        p.value = 8.0;
        control_value v;
        v.kind = c.kind;
        v.value = c.number;
        double got = 0.0;
        inEngine([&] { got = engine->getNewLoopValue(v, &p, c.x); });
        EXPECT_EQ(got, c.want) << c.what;
        // No case here is temporary, so none of them may save a value.
        EXPECT_EQ(p.saved_value, -1.0) << c.what;
    }

    // Doubling 64 or halving 1/32 would leave the range, so these check the clamp at each bound.
    AudioProperty top(1.0 / 32.0, 64.0, 4.0);
    top.value = 64.0;
    AudioProperty bottom(1.0 / 32.0, 64.0, 4.0);
    bottom.value = 1.0 / 32.0;
    double got = 0.0;
    control_value inc;
    inc.kind = dj::VALUE_increment;
    control_value dec;
    dec.kind = dj::VALUE_decrement;
    inEngine([&] { got = engine->getNewLoopValue(inc, &top, -1.0); });
    EXPECT_EQ(got, 64.0) << "increment stops at the maximum";
    inEngine([&] { got = engine->getNewLoopValue(dec, &bottom, -1.0); });
    EXPECT_EQ(got, 1.0 / 32.0) << "decrement stops at the minimum";

    // Held: the value before the press is kept; released: it comes back once.
    AudioProperty p(1.0 / 32.0, 64.0, 4.0);
    p.value = 8.0;
    control_value press;
    press.kind = dj::VALUE_set;
    press.value = 2.0;
    press.temporary = true;
    press.pressed = true;
    // A temporary press returns the new value and saves the one it replaces: 8.
    inEngine([&] { got = engine->getNewLoopValue(press, &p, -1.0); });
    EXPECT_EQ(got, 2.0);
    EXPECT_EQ(p.saved_value, 8.0);
    // The returned value is applied to the property here before the second press.
    p.value = 2.0;
    inEngine([&] { got = engine->getNewLoopValue(press, &p, -1.0); });
    EXPECT_EQ(p.saved_value, 8.0) << "a second press keeps the first saved value";
    control_value release = press;
    release.pressed = false;
    // The release gives back the saved 8 and clears saved_value to −1, so a second release finds
    // nothing to restore.
    inEngine([&] { got = engine->getNewLoopValue(release, &p, -1.0); });
    EXPECT_EQ(got, 8.0);
    EXPECT_EQ(p.saved_value, -1.0);
    inEngine([&] { got = engine->getNewLoopValue(release, &p, -1.0); });
    EXPECT_EQ(got, 2.0) << "a release without a saved value keeps the computed value";
}

} // namespace
} // namespace orvane::test::engine

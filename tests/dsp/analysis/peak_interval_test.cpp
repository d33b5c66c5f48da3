// The scanned stretches of the waveform scanner: how a stretch joins the list
// and where the scan goes next.
#include "dsp/analysis/peak_interval.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace dj::audio {
// gtest finds PrintTo through the type's namespace and uses it to show a failing interval as
// [start, end].
inline void PrintTo(const PeakInterval& i, std::ostream* os) { *os << "[" << i.start << ", " << i.end << "]"; }
} // namespace dj::audio

namespace {

using dj::audio::PeakInterval;
using Stretches = QVector<PeakInterval>;

TEST(PeakIntervalTest, AddingAStretchKeepsTheListSortedAndJoinsNeighbours)
{
    struct Case {
        std::string what;
        Stretches before;
        PeakInterval added;
        Stretches after;
    };
    // A stretch that ends where another starts is joined to it, on either side: adding [10, 20]
    // between [0, 10] and [20, 30] gives one stretch [0, 30]. Stretches that do not touch are kept
    // apart in start order, and an empty one such as [5, 5] leaves the list as it was.
    const Case cases[] = {
        {"first stretch", {}, {0, 10}, {{0, 10}}},
        {"fills the gap between two", {{0, 10}, {20, 30}}, {10, 20}, {{0, 30}}},
        {"continues a stretch", {{0, 10}}, {10, 15}, {{0, 15}}},
        {"ends where a stretch starts", {{20, 30}}, {10, 20}, {{10, 30}}},
        {"before the only one", {{20, 30}}, {0, 5}, {{0, 5}, {20, 30}}},
        {"after the last", {{0, 10}}, {40, 50}, {{0, 10}, {40, 50}}},
        {"between two", {{0, 10}, {40, 50}}, {20, 30}, {{0, 10}, {20, 30}, {40, 50}}},
        {"before the first of two", {{10, 20}, {40, 50}}, {0, 5}, {{0, 5}, {10, 20}, {40, 50}}},
        {"continues a middle one", {{0, 10}, {40, 50}, {70, 80}}, {50, 60}, {{0, 10}, {40, 60}, {70, 80}}},
        {"empty stretch", {{0, 10}}, {5, 5}, {{0, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case works on its own copy, because addScannedInterval changes the list in place.
        Stretches list = c.before;
        dj::audio::addScannedInterval(list, c.added);
        EXPECT_EQ(list, c.after);
    }
}

TEST(PeakIntervalTest, PlanningScansFromThePositionThenTheGapsFromTheStart)
{
    // L is the length handed to planNextInterval and the end of every planned stretch that runs to
    // the last point.
    constexpr qint64 L = 100;
    struct Case {
        std::string what;
        Stretches scanned;
        qint64 from;
        std::optional<PeakInterval> next;
    };
    // The plan starts at the position and runs to the next scanned stretch or to L. From inside a
    // stretch, at L, past L or inside the last stretch, it takes the first gap counted from 0:
    // scanned [0, 10] and [60, 100] from 5 give [10, 60]. A position below 0 counts as 0. Once [0,
    // L] is covered, nothing is planned.
    const Case cases[] = {
        {"nothing scanned", {}, 0, PeakInterval{0, L}},
        {"after the last stretch", {{0, 10}}, 60, PeakInterval{60, L}},
        {"before a stretch", {{20, L}}, 10, PeakInterval{10, 20}},
        {"inside a stretch: the gap after it", {{0, 10}, {60, L}}, 5, PeakInterval{10, 60}},
        {"between two stretches", {{0, 10}, {30, 40}}, 20, PeakInterval{20, 30}},
        {"at the end: the first gap", {{0, 10}, {60, L}}, L, PeakInterval{10, 60}},
        {"at the end: the start", {{20, L}}, L, PeakInterval{0, 20}},
        {"inside the last: the first gap", {{0, 10}, {30, L}}, 35, PeakInterval{10, 30}},
        {"at the end of one stretch from 0", {{0, 50}}, L, PeakInterval{50, L}},
        {"everything scanned", {{0, L}}, 40, std::nullopt},
        {"everything scanned, from the end", {{0, L}}, L, std::nullopt},
        // A seek past the end (rounding of the last frame) counts as the end,
        // not as a backwards stretch [150, 100].
        {"past the end", {{0, 10}}, 150, PeakInterval{10, L}},
        {"before the start", {{20, L}}, -5, PeakInterval{0, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The optionals are equal when both are empty or both hold equal intervals, so the nullopt
        // cases check that no stretch is planned.
        EXPECT_EQ(dj::audio::planNextInterval(c.scanned, c.from, L), c.next);
    }
}

} // namespace

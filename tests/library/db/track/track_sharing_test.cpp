// A track shared by threads: one writes texts, cues and beats while two others
// take snapshots and build grids. Run under ThreadSanitizer too
// (scripts/tsan.sh library_tests).
#include "library/db/track/beat_grid.h"
#include "library/db/track/track.h"

#include <QMetaType>
#include <QVariant>

#include <gtest/gtest.h>

#include <cmath>
#include <latch>
#include <thread>

namespace {

using namespace dj;
using namespace dj::dbase;

// Rounds per thread. The final checks below derive their expected title, mix count and bpm from
// this value.
constexpr int kRounds = 3000;

// A grid that UpdateBeats built (or none): starts at 0 and rises evenly.
bool isRegularGrid(const QVector<double>& beats)
{
    // With fewer than two beats there is no step: the grid is either empty or a single beat at 0.
    if (beats.size() < 2)
        return beats.isEmpty() || beats.front() == 0.0;
    // The step is taken from the first two beats. Each later gap must match it to within 1e-9, so
    // a grid mixed from two bpms fails.
    const double step = beats[1] - beats[0];
    for (qsizetype i = 1; i < beats.size(); ++i) {
        if (std::abs(beats[i] - beats[i - 1] - step) > 1e-9)
            return false;
    }
    return beats.front() == 0.0;
}

// Bpm, Length and Key are written in one step: a snapshot sees all or none.
bool columnsWrittenTogether(const TrackSnapshot& copy)
{
    // An empty key means the batch of three columns has not been written yet, so bpm and length
    // must be empty too.
    if (copy.column(COLUMN_key).isEmpty())
        return copy.column(COLUMN_bpm).isEmpty() && copy.column(COLUMN_length).isEmpty();
    // Key i implies bpm 100 + i % 50 and length 1 + i % 7. For example key 57 gives bpm 107 and
    // length 2.
    const int i = copy.column(COLUMN_key).toInt();
    return copy.column(COLUMN_bpm).toInt() == 100 + i % 50
        && copy.column(COLUMN_length).toInt() == 1 + i % 7;
}

TEST(TrackSharing, WritersReadersAndGridBuildersSeeWholeValues)
{
    const auto track = TrackPtr::create(QFileInfo("/media/dj/STICK/Music/a.mp3"), false, false);
    // The path is made relative before any thread starts, so storedPath is the expected stored
    // path for every snapshot.
    track->Set_Path_is_relative(true);
    const QString storedPath = track->absolutepath_2_db();
    // Three threads arrive, so none starts its loop before the others are ready.
    std::latch start(3);
    // Each counter is touched only by its own thread and read after the joins.
    int badSnapshots = 0;
    int badGrids = 0;

    std::thread writer([&] {
        start.arrive_and_wait();
        for (int i = 0; i < kRounds; ++i) {
            const QString n = QString::number(i);
            track->setColumn(COLUMN_title, QStringLiteral("title ") + n);
            // Bpm, length and key are set in one call, which columnsWrittenTogether expects to see
            // as a unit.
            track->setColumns({{COLUMN_bpm, QString::number(100 + i % 50)},
                               {COLUMN_length, QString::number(1 + i % 7)},
                               {COLUMN_key, n}});
            track->setCue({track->column(COLUMN_absolute_path), i % 8, i * 0.5, i * 22050LL,
                           QStringLiteral("cue ") + n});
            // (i + 4) % 8 is never i % 8, so the cue just set survives this removal.
            if (i % 3 == 0)
                track->removeCue((i + 4) % 8);
            // Every fifth round clears the beat list, so a builder may find an empty grid, which
            // isRegularGrid accepts.
            if (i % 5 == 0)
                track->setBeatGrid({}, 4, 0.0);
            track->setNewPath(i % 2 ? QStringLiteral("/media/dj/STICK/b.mp3") : QString());
            // Raised once per round, so the final mix count must equal kRounds.
            track->raiseMixCount();
        }
    });
    std::thread snapshotter([&] {
        start.arrive_and_wait();
        for (int i = 0; i < kRounds; ++i) {
            const TrackSnapshot copy = track->snapshot();
            const bool whole = copy.absolutepath_2_db() == storedPath
                && isRegularGrid(copy.beats) && columnsWrittenTogether(copy);
            bool cuesKeyed = true;
            for (auto it = copy.cues.cbegin(); it != copy.cues.cend(); ++it)
                cuesKeyed = cuesKeyed && it.key() == it.value().number;
            if (!whole || !cuesKeyed)
                ++badSnapshots;
        }
    });
    std::thread gridBuilder([&] {
        start.arrive_and_wait();
        for (int i = 0; i < kRounds; ++i) {
            // Rebuilds the grid from the current bpm while the writer changes it and clears beats.
            track->UpdateBeats();
            track->CheckIsAnalyzed();
            if (!isRegularGrid(track->beats()))
                ++badGrids;
            (void)track->getTitle();
            (void)track->drive_2_db();
        }
    });
    writer.join();
    snapshotter.join();
    gridBuilder.join();

    EXPECT_EQ(badSnapshots, 0);
    EXPECT_EQ(badGrids, 0);
    EXPECT_EQ(track->mixCount(), kRounds);
    // The last round is i = kRounds - 1, giving "title 2999".
    EXPECT_EQ(track->getTitle(), QStringLiteral("title %1").arg(kRounds - 1));
    EXPECT_EQ(storedPath, QStringLiteral("#STICK/Music/a.mp3"));
    // After the joins the last bpm written is 100 + 2999 % 50 = 149, so the rebuilt grid must be
    // the regular grid for 149 and 4.
    track->UpdateBeats();
    track->CheckIsAnalyzed();
    EXPECT_EQ(track->beats(), regularBeatGrid(149.0, 4.0));
    EXPECT_TRUE(track->isAnalyzed());
}

TEST(TrackMetaTypes, LongAndShortNamesNameTheSameTypes)
{
    registerTrackMetaTypes();
    // A second registration must leave the type names unchanged.
    registerTrackMetaTypes();
    EXPECT_EQ(QMetaType::fromName("dj::dbase::TrackPtr"), QMetaType::fromType<TrackPtr>());
    EXPECT_EQ(QMetaType::fromName("TrackPtr"), QMetaType::fromType<TrackPtr>());
    EXPECT_EQ(QMetaType::fromName("dj::dbase::TrackList"), QMetaType::fromType<TrackList>());
    EXPECT_EQ(QMetaType::fromName("TrackList"), QMetaType::fromType<TrackList>());

    TrackList list;
    list.append(TrackPtr::create(true));
    list.append(TrackPtr::create(false));
    const QVariant value = QVariant::fromValue(list);
    ASSERT_EQ(value.metaType(), QMetaType::fromType<TrackList>());
    const TrackList back = value.value<TrackList>();
    ASSERT_EQ(back.size(), 2);
    // The pointer that comes back from the QVariant points at the same track object as the one
    // stored.
    EXPECT_EQ(back[0].data(), list[0].data());
}

} // namespace

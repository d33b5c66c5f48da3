// The beat grid built from Bpm and Length, its bound, the analysed flag, the
// column getters and the date sort values.
#include "library/db/track/beat_grid.h"
#include "library/db/track/track.h"
#include "library/db/track/track_dates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace dj;
using namespace dj::dbase;

// Sets only the bpm and length texts, so UpdateBeats works from these two columns alone.
TrackPtr trackWith(const QString& bpm, const QString& length)
{
    auto track = TrackPtr::create(true);
    track->setColumns({{COLUMN_bpm, bpm}, {COLUMN_length, length}});
    return track;
}

TEST(TrackBeats, GridEveryBeatUpToTheLength)
{
    // At 120 bpm a beat falls every 0.5 s. With a 1 s length the grid is 0 and 0.5, and 1.0 is
    // left out because beats stay below the length.
    auto track = trackWith("120", "1");
    track->UpdateBeats();
    EXPECT_EQ(track->beats(), QVector<double>({0.0, 0.5}));

    auto longer = trackWith("128", "215.373");
    longer->UpdateBeats();
    const QVector<double> beats = longer->beats();
    // 60/128 = 0.46875 s per beat, and 215.373 / 0.46875 ≈ 459.46, so beats 0 to 459 give 460. The
    // last is 459 × 0.46875 ≈ 215.16.
    ASSERT_EQ(beats.size(), 460);  // 215.373 s / (60 / 128) s, rounded up
    EXPECT_LT(beats.back(), 215.373);
    EXPECT_NEAR(beats[1], 60.0 / 128.0, 1e-12);
}

TEST(TrackBeats, ExistingBeatsAreKept)
{
    auto track = trackWith("120", "10");
    // A grid already present is not replaced. Its time signature and offset are kept too.
    track->setBeatGrid({0.25, 0.75}, 3, 0.1);
    track->UpdateBeats();
    EXPECT_EQ(track->beats(), QVector<double>({0.25, 0.75}));
    EXPECT_EQ(track->timeSignature(), 3);
    EXPECT_EQ(track->bpmOffset(), 0.1);
}

TEST(TrackBeats, NoGridOutsideTheBound)
{
    // Damaged or foreign rows: each used to allocate without bound.
    const std::pair<const char*, const char*> cases[] = {
        {"120", "1e12"}, {"120", "inf"},  {"120", "nan"}, {"1e9", "300"},  {"inf", "300"},
        {"-120", "300"}, {"120", "-5"},   {"120", "0"},   {"", "300"},     {"x", "300"},
        {"0", "300"},    {"120", "86400.5"}, {"1000.5", "300"},
    };
    for (const auto& [bpm, length] : cases) {
        auto track = trackWith(bpm, length);
        track->UpdateBeats();
        EXPECT_TRUE(track->beats().isEmpty()) << bpm << " " << length;
    }
}

TEST(TrackBeats, BoundLimits)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // Both limits are inclusive: 1000 bpm and 86400 s pass, while nextafter, the next double above
    // each limit, fails. -0.0 fails, so bpm must be strictly positive.
    EXPECT_TRUE(beatGridAllowed(1000.0, 86400.0));
    EXPECT_TRUE(beatGridAllowed(0.001, 0.001));
    EXPECT_FALSE(beatGridAllowed(std::nextafter(1000.0, inf), 10.0));
    EXPECT_FALSE(beatGridAllowed(120.0, std::nextafter(86400.0, inf)));
    EXPECT_FALSE(beatGridAllowed(inf, 10.0));
    EXPECT_FALSE(beatGridAllowed(nan, 10.0));
    EXPECT_FALSE(beatGridAllowed(120.0, nan));
    EXPECT_FALSE(beatGridAllowed(-0.0, 10.0));
    // regularBeatGrid itself refuses NaN, not only its callers.
    EXPECT_TRUE(regularBeatGrid(nan, 10.0).isEmpty());

    // The largest grid allowed stays a plain, bounded list.
    const QVector<double> largest = regularBeatGrid(1000.0, 86400.0);
    // 1000 bpm is 0.06 s per beat, and 86400 / 0.06 = 1,440,000. Rounding in the step may add one
    // beat, hence the range.
    EXPECT_GE(largest.size(), 1440000);
    EXPECT_LE(largest.size(), 1440001);
    EXPECT_LT(largest.back(), 86400.0);
}

struct AnalyzedCase {
    const char* name;
    bool sample;
    const char* key;
    const char* bpm;
    bool beats;
    bool analyzed;
};

TEST(TrackAnalyzed, KeyWithGridOrASampleWithKey)
{
    // A sample counts as analysed with a key alone. Other tracks need key, bpm and beats, and key
    // "0" with bpm "0" fails even with a grid.
    const AnalyzedCase cases[] = {
        {"sample with key", true, "7", "", false, true},
        {"sample without key", true, "", "120", true, false},
        {"key, bpm and beats", false, "7", "120", true, true},
        {"key and bpm, no beats", false, "7", "120", false, false},
        {"bpm and beats, no key", false, "", "120", true, false},
        {"key and beats, bpm 0", false, "0", "0", true, false},
    };
    for (const AnalyzedCase& c : cases) {
        Track track(true);
        track.SetIsSample(c.sample);
        track.setColumns({{COLUMN_key, c.key}, {COLUMN_bpm, c.bpm}});
        if (c.beats)
            track.setBeatGrid({0.0, 0.5}, 4, 0.0);
        track.CheckIsAnalyzed();
        EXPECT_EQ(track.isAnalyzed(), c.analyzed) << c.name;
    }

    // Once analysed, always analysed.
    Track track(true);
    track.SetIsSample(true);
    track.setColumn(COLUMN_key, "3");
    track.CheckIsAnalyzed();
    track.setColumn(COLUMN_key, "");
    track.CheckIsAnalyzed();
    EXPECT_TRUE(track.isAnalyzed());
}

TEST(TrackGetters, DefaultsAndNumberReadings)
{
    // Empty tag columns read back as placeholder texts. Indices -1 and ColumnCount give empty text
    // instead of failing.
    const Track fresh(false);
    EXPECT_EQ(fresh.getTitle(), "no title");
    EXPECT_EQ(fresh.getArtist(), "unknown artist");
    EXPECT_EQ(fresh.getAlbum(), "unknown album");
    EXPECT_EQ(fresh.getGenre(), "unknown genre");
    EXPECT_EQ(fresh.getComment(), "unknown comment");
    EXPECT_TRUE(fresh.column(COLUMN_play_count).isEmpty());
    EXPECT_FALSE(fresh.IsTrackInDB());
    EXPECT_TRUE(Track(true).IsTrackInDB());
    EXPECT_EQ(fresh.maxValGain(), -9999.0f);
    EXPECT_TRUE(fresh.getTime().isNull());
    EXPECT_EQ(fresh.column(-1), "");
    EXPECT_EQ(fresh.column(ColumnCount), "");

    Track track(true);
    track.setColumns({{COLUMN_bpm, "127.5"}, {COLUMN_key, ""}, {COLUMN_tracknumber, "3/12"},
                      {COLUMN_play_count, "12"}});
    // getBPM reads whole numbers only, so "127.5" gives 0 while getFloatBpm gives 127.5. An empty
    // key gives -1, and "3/12" gives track number 0.
    EXPECT_EQ(track.getBPM(), 0);
    EXPECT_FLOAT_EQ(track.getFloatBpm(), 127.5f);
    EXPECT_EQ(track.getKey(), -1);
    EXPECT_EQ(track.getTrackNumber(), 0);
    EXPECT_EQ(track.getPlayCount(), 12);

    track.setColumns({{COLUMN_bpm, "128"}, {COLUMN_key, "0"}, {COLUMN_tracknumber, "4"},
                      {COLUMN_play_count, "x"}, {ColumnCount, "ignored"}});
    EXPECT_EQ(track.getBPM(), 128);
    EXPECT_EQ(track.getKey(), 0);
    EXPECT_EQ(track.getTrackNumber(), 4);
    EXPECT_EQ(track.getPlayCount(), 0);
    track.setColumn(COLUMN_key, "C");
    EXPECT_EQ(track.getKey(), -1);
}

TEST(TrackDates, WrittenDatesReadBackToTheSecond)
{
    // The value carries 789 ms. The text form keeps whole seconds, so the sort value comes back as
    // ...581000.
    const QDateTime played = QDateTime::fromMSecsSinceEpoch(1420466581789LL);
    const QDateTime seen = QDateTime::fromString("2011-07-30T23:59:59", Qt::ISODate);
    Track track(true);
    track.setColumns({{COLUMN_last_played, trackDateText(played)},
                      {COLUMN_first_seen, trackDateText(seen)},
                      {COLUMN_file_date, "yesterday"}});
    // Called after the date texts are set, so the sort values and time getters are read from them.
    track.SetDates();
    EXPECT_EQ(track.sortValue(COLUMN_last_played), 1420466581000LL);
    EXPECT_EQ(track.getPlayedTime().toMSecsSinceEpoch(), 1420466581000LL);
    EXPECT_EQ(track.sortValue(COLUMN_first_seen), seen.toMSecsSinceEpoch());
    EXPECT_EQ(track.getFirstSeenTime(), seen);

    // Not a date, or empty: below every real date.
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    // Text that is not a date ("yesterday") and an empty column both give the lowest qint64. That
    // is below even the epoch, which sorts at 0.
    EXPECT_EQ(track.sortValue(COLUMN_file_date), lowest);
    EXPECT_EQ(track.sortValue(COLUMN_first_played), lowest);
    EXPECT_LT(track.sortValue(COLUMN_first_played),
              trackDateSortValue(trackDateText(QDateTime::fromMSecsSinceEpoch(0))));
    // A column that is not a date sorts as 0.
    EXPECT_EQ(track.sortValue(COLUMN_title), 0);
}

TEST(TrackDates, TextDateFormIsTheEnglishTextDate)
{
    const QDateTime time(QDate(2015, 1, 5), QTime(14, 3, 1));
    // English day and month names, the day without a leading zero, and 24-hour time. An invalid
    // QDateTime gives empty text.
    EXPECT_EQ(trackDateText(time), "Mon Jan 5 14:03:01 2015");
    EXPECT_EQ(parseTrackDate("Mon Jan 5 14:03:01 2015"), time);
    EXPECT_EQ(trackDateText(QDateTime()), "");
}

} // namespace

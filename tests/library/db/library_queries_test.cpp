// The read-only queries of the library object over its all-tracks table: the
// search over the fields of a mask, the date, genre, artist and all-songs
// selections with their running length totals, the distinct genres and
// artists, the table's size, and the removable-drive test of a path.
#include "library/db/library_db_test_support.h"
#include "library/db/library_search_cases.h"
#include "library/db/search_type.h"
#include "library/db/track/track_dates.h"
#include "library/db/track_search.h"
#include "library/db/track/scoped_time_zone.h"

#include <QtCore/QDateTime>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <atomic>
#include <climits>
#include <cmath>
#include <iterator>

namespace {

using namespace library_db_test;
using namespace library_db_test::search_cases;
using namespace dj::dbase;

// Creates the track, applies the column pairs, then sets the absolute path after them. Callers
// pass the same path as the table key, so the key and the track's own path agree.
TrackPtr trackWith(const QString& path, const QList<std::pair<int, QString>>& columns)
{
    auto track = TrackPtr::create(true);
    track->setColumns(columns);
    track->setColumn(COLUMN_absolute_path, path);
    return track;
}

// Titles go into a set, so a track listed twice collapses to one entry and order is lost. Tests
// that care about duplicates also compare the list's size.
QSet<QString> titlesOf(const TrackList& list)
{
    QSet<QString> titles;
    for (const TrackPtr& track : list)
        titles.insert(track->getTitle());
    return titles;
}

// The set's texts sorted and joined, for readable failures.
std::string described(const QSet<QString>& set)
{
    // QSet iterates in hash order, so sorting is what makes two equal sets produce the same string
    // for EXPECT_EQ.
    QStringList texts(set.cbegin(), set.cend());
    texts.sort();
    return texts.join(QStringLiteral(" | ")).toStdString();
}

// The fixture's library() comes from LibraryDatabase. Each test starts from the table that fixture
// gives and fills it itself.
class LibraryQueries : public LibraryDatabase {
protected:
    void insertFixture()
    {
        // Each fixture row is keyed by its UTF-8 path. The search tests call this first, so the
        // table holds exactly these rows.
        for (const Row& row : kRows)
            library()->m_allTracksInsert(QString::fromUtf8(row.path), trackOf(row));
    }
};

// Each search case is checked three ways against one fixture: the running total SearchTrack
// returns, the set of titles it found, and, row by row, TrackSearch's verdict. The expected set
// holds row ids and is compared with titles, so here a fixture row's title is its id.
TEST_F(LibraryQueries, SearchOverTheFieldsOfTheMask)
{
    insertFixture();
    for (const SearchCase& c : searchCases()) {
        const QString text = QString::fromUtf8(c.text);
        // The mask is printed in hex, so a failing case shows which field bits were set.
        SCOPED_TRACE(QStringLiteral("'%1' mask %2").arg(text).arg(c.mask, 0, 16).toStdString());
        TrackList list;
        EXPECT_EQ(library()->SearchTrack(list, text, c.mask), c.total);
        EXPECT_EQ(described(titlesOf(list)), described(c.expected));
        // titlesOf merges duplicates, so only this size check catches a track appended twice.
        EXPECT_EQ(list.size(), c.expected.size());  // each track once
        // The track table's own search gives the same answer track by track.
        const TrackSearch search(text, c.mask);
        // The table's matcher and the library's search must agree on every row, including rows
        // that were not found.
        for (const Row& row : kRows)
            EXPECT_EQ(search.matches(*trackOf(row)), c.expected.contains(QString::fromUtf8(row.id))) << row.id;
    }
}

// SearchTrack appends to the caller's list rather than clearing it. The track already in it stays
// first and the one match follows.
TEST_F(LibraryQueries, SearchAppendsToTheList)
{
    insertFixture();
    const TrackPtr before = trackWith(QStringLiteral("/elsewhere.mp3"), {{COLUMN_title, QStringLiteral("Kept")}});
    TrackList list{before};
    EXPECT_EQ(library()->SearchTrack(list, QStringLiteral("über"), SEARCHBY_title), 300);
    // Exactly one fixture track matches "über" by title, so the list grows from one entry to two.
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.first(), before);
}

// Lengths add up step by step, truncating after each step. Two tracks of 10.6 give 0+10.6→10, then
// 10+10.6=20.6→20. Summing first would give trunc(21.2)=21.
TEST_F(LibraryQueries, RunningTotalsTruncateEachStepInDoublePrecision)
{
    HPlaylistDatabase* db = library();
    db->m_allTracksInsert(QStringLiteral("/a.mp3"),
                          trackWith(QStringLiteral("/a.mp3"), {{COLUMN_length, QStringLiteral("10.6")}}));
    db->m_allTracksInsert(QStringLiteral("/b.mp3"),
                          trackWith(QStringLiteral("/b.mp3"), {{COLUMN_length, QStringLiteral("10.6")}}));
    TrackList list;
    // An empty text by title matches both tracks here, which the total of 20 shows.
    EXPECT_EQ(db->SearchTrack(list, QString(), SEARCHBY_title), 20);
    int total = -1;
    list.clear();
    // Null dates with SEARCH_ALL select everything. The total comes back as 20, not 19, so the
    // starting -1 is overwritten rather than added to.
    EXPECT_EQ(db->m_allTracksSelectAccordingToDate(list, total, {}, {}, SEARCH_ALL, {}), 2);
    EXPECT_EQ(total, 20);

    // Lengths that are no finite number add nothing; the total stays an int.
    struct Case {
        int total;
        const char* length;
        int expected;
    };
    // Non-finite and unparsable lengths leave the total as it is. Huge values clamp to INT_MAX or
    // INT_MIN, and INT_MAX plus 1 stays INT_MAX. Fractions truncate toward zero: 7+0.99 gives 7,
    // and 0-0.5 gives 0. Going through float shows: 16777217 is not representable above 2^24 and
    // reads as 16777216, 0.99999999 rounds to 1.0, and a non-ASCII digit adds nothing.
    const Case cases[] = {{5, "nan", 5},
                          {5, "inf", 5},
                          {5, "-inf", 5},
                          {5, "abc", 5},
                          {5, "1e30", INT_MAX},
                          {5, "-1e30", INT_MIN},
                          {INT_MAX, "1", INT_MAX},
                          {0, "-0.5", 0},
                          {7, "0.99", 7},
                          // read as QString::toFloat reads them, through a float
                          {0, "215.373", 215},
                          {0, "00012.5", 12},
                          {0, ".5", 0},
                          {0, "5.", 5},
                          {0, "1.2.3", 0},
                          {0, "16777217", 16777216},
                          {0, "0.99999999", 1},
                          {0, "99999999999999999999", INT_MAX},
                          {0, " 12", 12},
                          {0, "1e3", 1000},
                          {0, "-3", -3},
                          {0, "+3", 3},
                          {0, "\u0663", 0},
                          {0, "", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(addTrackLength(c.total, QString::fromUtf8(c.length)), c.expected) << c.length;
}

// 100000 tracks of 300.6 s should total 30,000,000. That passes 2^24 = 16,777,216, above which
// float values are spaced 2 or more apart. Since int plus 300.6 truncates to exactly +300 in
// double, each step must add exactly 300.
TEST_F(LibraryQueries, AHundredThousandTracksKeepEverySecond)
{
    constexpr int kTracks = 100000;
    HPlaylistDatabase* db = library();
    for (int i = 0; i < kTracks; ++i) {
        const QString path = QStringLiteral("/m/%1.mp3").arg(i);
        db->m_allTracksInsert(path, trackWith(path, {{COLUMN_length, QStringLiteral("300.6")}}));
    }
    // What float additions would give: every step past 2^24 s rounds.
    int floatTotal = 0;
    // This simulates a float accumulator. The ASSERT_NE proves these numbers really expose float
    // drift; otherwise matching 300 * kTracks would show nothing.
    for (int i = 0; i < kTracks; ++i)
        floatTotal = int(std::trunc(float(floatTotal) + 300.6f));
    ASSERT_NE(floatTotal, 300 * kTracks);
    TrackList list;
    EXPECT_EQ(db->SearchTrack(list, QString(), SEARCHBY_title), 300 * kTracks);
    EXPECT_EQ(list.size(), kTracks);
    int total = 0;
    list.clear();
    // The date selection with SEARCH_ALL must reach the same exact total as SearchTrack, and the
    // table size must count every insert.
    EXPECT_EQ(db->m_allTracksSelectAccordingToDate(list, total, {}, {}, SEARCH_ALL, {}), kTracks);
    EXPECT_EQ(total, 300 * kTracks);
    EXPECT_EQ(db->m_allTracksSize(), kTracks);
}

// Each track's length is a distinct power of two, so a total names exactly the tracks counted.
// SEARCH_PLAYED keeps both ends of the range: 1+2+16+32+64+128 = 243. SEARCH_ADDED drops both ends
// (240) and lists the newest first.
TEST_F(LibraryQueries, PlayedIncludesBothEndsAddedExcludesThemNewestFirst)
{
    HPlaylistDatabase* db = library();
    // Whole seconds, as the text form keeps them.
    const QDateTime now = QDateTime::currentDateTime();
    // Milliseconds are dropped because the text form keeps whole seconds. Otherwise "at from" read
    // back would lie just before from and fall out of the range.
    const QDateTime from = now.addMSecs(-now.time().msec()).addDays(-30);
    const QDateTime to = from.addDays(20);
    struct Dated {
        const char* name;
        QString date;
        int length;
    };
    // "never" has an empty date and "garbage" an unreadable one. Neither counts in any selection,
    // though both are in the table.
    const Dated dated[] = {
        {"at from", trackDateText(from), 1},
        {"at to", trackDateText(to), 2},
        {"before", trackDateText(from.addSecs(-1)), 4},
        {"after", trackDateText(to.addSecs(1)), 8},
        {"early", trackDateText(from.addSecs(1)), 16},
        {"middle", trackDateText(from.addDays(10)), 32},
        {"middle too", trackDateText(from.addDays(10)), 64},
        {"late", trackDateText(to.addSecs(-1)), 128},
        {"never", QString(), 256},
        {"garbage", QStringLiteral("yesterday"), 512},
    };
    for (const Dated& d : dated) {
        const QString path = QStringLiteral("/d/%1.mp3").arg(QString::fromLatin1(d.name));
        db->m_allTracksInsert(path, trackWith(path, {{COLUMN_title, QString::fromLatin1(d.name)},
                                                     {COLUMN_last_played, d.date},
                                                     {COLUMN_first_seen, d.date},
                                                     {COLUMN_length, QString::number(d.length)}}));
    }
    TrackList played;
    // The total starts at 12345, so the expected 243 shows it is assigned rather than added to.
    int total = 12345;
    EXPECT_EQ(db->m_allTracksSelectAccordingToDate(played, total, from, to, SEARCH_PLAYED, {}), 6);
    EXPECT_EQ(described(titlesOf(played)),
              described(setOf({"at from", "at to", "early", "middle", "middle too", "late"})));
    EXPECT_EQ(total, 1 + 2 + 16 + 32 + 64 + 128);

    TrackList added;
    // SEARCH_ADDED reads first_seen, which matches last_played here. "at from" and "at to" sit
    // exactly on the ends and are excluded, leaving four tracks.
    EXPECT_EQ(db->m_allTracksSelectAccordingToDate(added, total, from, to, SEARCH_ADDED, {}), 4);
    EXPECT_EQ(total, 16 + 32 + 64 + 128);
    ASSERT_EQ(added.size(), 4);
    // The order is newest first: "late" (to - 1 s) leads and "early" (from + 1 s) ends.
    EXPECT_EQ(added.at(0)->getTitle(), QStringLiteral("late"));
    EXPECT_EQ(added.at(3)->getTitle(), QStringLiteral("early"));
    // The two of the same second in the order of the table's walk.
    QStringList walk;
    // "middle" and "middle too" share a second. Their order in the result must follow
    // m_allTracksValues, so the date sort keeps the walk order among equal dates.
    for (const TrackPtr& track : db->m_allTracksValues()) {
        if (track->getTitle().startsWith(QStringLiteral("middle")))
            walk.append(track->getTitle());
    }
    EXPECT_EQ((QStringList{added.at(1)->getTitle(), added.at(2)->getTitle()}), walk);
}

// Last Played texts of every kind: the written form at random moments of
// the last three years and at every quarter hour around a clock switch, and
// texts that only look like it. The date selections read the written form
// by position; they must select exactly what Qt's date parser selects.
TEST_F(LibraryQueries, PlayedSelectionsOverOddDatesAreThoseOfQtsParser)
{
    // In Berlin the 2020 clock switches fall on 29 March and 25 October. The quarter-hour loop
    // covers three days from the 28th and the 24th, so it creates local times that are skipped
    // (02:30 on 29 March) and times that occur twice.
    const track_test::ScopedTimeZone zone("Europe/Berlin");
    HPlaylistDatabase* db = library();
    const QDateTime now = QDateTime::currentDateTime();
    // These texts are chosen to be odd: a wrong weekday, a zero-padded day, 30 February, a skipped
    // local hour, a trailing zone, and a leading space. Qt's parser decides which are valid, and
    // the library must agree.
    QStringList texts = {QString(), QStringLiteral("yesterday"), QStringLiteral("Tue Jan 5 14:03:01 2015"),
                         QStringLiteral("Mon Jan 05 14:03:01 2015"), QStringLiteral("Mon Jan 5 14:03:01 2015"),
                         QStringLiteral("Thu Feb 30 12:00:00 2020"), QStringLiteral("Sun Mar 29 02:30:00 2020"),
                         QStringLiteral("Mon Jan 5 14:03:01 2015 GMT"), QStringLiteral(" Mon Jan 5 14:03:01 2015")};
    for (int minute = 0; minute < 3 * 24 * 60; minute += 15) {
        for (const QDate& day : {QDate(2020, 3, 28), QDate(2020, 10, 24)}) {
            // The time is built in UTC only to format its fields. The text carries no zone, so it
            // is read back as local time.
            const QDateTime local(day.addDays(minute / (24 * 60)), QTime((minute / 60) % 24, minute % 60, 30),
                                  Qt::UTC);
            texts.append(local.toString(QStringLiteral("ddd MMM d hh:mm:ss yyyy")));
        }
    }
    // The periods' ends and what lies a second beside them.
    const QDateTime today(now.date(), QTime(0, 0));
    // These are each range's ends and the second before each, where an off-by-one comparison would
    // show.
    for (const QDateTime& end : {now.addSecs(-1), today, today.addSecs(-1), today.addDays(-7),
                                 QDateTime(today.date().addMonths(-1), QTime(0, 0)),
                                 QDateTime(today.date().addMonths(-1), QTime(0, 0)).addSecs(-1)})
        texts.append(trackDateText(end));
    // A fixed seed keeps the 3000 random moments the same on every run, so a failure can be
    // reproduced.
    QRandomGenerator random(7);
    for (int i = 0; i < 3000; ++i)
        texts.append(trackDateText(now.addSecs(-qint64(random.bounded(3 * 365 * 86400)))));
    QStringList paths;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QString path = QStringLiteral("/p/%1.mp3").arg(i);
        paths.append(path);
        db->m_allTracksInsert(path, trackWith(path, {{COLUMN_title, QString::number(i)},
                                                     {COLUMN_last_played, texts[i]},
                                                     {COLUMN_length, QStringLiteral("1")}}));
    }
    // The last range spans both 2020 clock switches.
    const std::pair<QDateTime, QDateTime> ranges[] = {
        {now.addYears(-100), now},                                    // Most Played
        {today, now},                                                 // Today
        {today.addDays(-7), now},                                     // Last 7 days
        {now.addYears(-100), QDateTime(today.date().addMonths(-1), QTime(0, 0))},  // Older
        {QDateTime(QDate(2020, 3, 29), QTime(0, 0)), QDateTime(QDate(2020, 10, 26), QTime(0, 0))},
    };
    for (const auto& [from, to] : ranges) {
        SCOPED_TRACE((from.toString() + QStringLiteral(" .. ") + to.toString()).toStdString());
        QSet<QString> expected;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            // Qt's TextDate parse is the reference. Invalid texts are excluded, and both ends are
            // inclusive, as SEARCH_PLAYED is.
            const QDateTime played = QDateTime::fromString(texts[i], Qt::TextDate);
            if (played.isValid() && played >= from && played <= to)
                expected.insert(QString::number(i));
        }
        // A range that selected nothing would pass trivially, so each range must select something.
        ASSERT_FALSE(expected.isEmpty());
        TrackList list;
        int total = 0;
        EXPECT_EQ(db->m_allTracksSelectAccordingToDate(list, total, from, to, SEARCH_PLAYED, {}), expected.size());
        EXPECT_EQ(described(titlesOf(list)), described(expected));
        // Every length is 1, so the total must equal the count.
        EXPECT_EQ(total, expected.size());
    }
}

// SEARCH_ALL leaves out the sample (kick.wav) and the recording (rec.wav). SEARCH_GENRE matches
// part of the genre regardless of case, so "rock" finds Hard Rock, Rockabilly and the sample.
// SEARCH_ARTIST needs the whole artist regardless of case, so "the band" skips "The Band and
// Friends" and "band" finds only "Band". Types 0 and 6 select nothing.
TEST_F(LibraryQueries, AllSongsGenreArtistAndUnknownTypes)
{
    HPlaylistDatabase* db = library();
    struct Song {
        const char* path;
        const char* genre;
        const char* artist;
        bool sample;
        bool recording;
    };
    const Song songs[] = {
        {"/s/rock.mp3", "Rock", "The Band", false, false},
        {"/s/hard.mp3", "Hard Rock", "THE BAND", false, false},
        {"/s/billy.mp3", "Rockabilly", "The Band and Friends", false, false},
        {"/s/pop.mp3", "Pop", "Band", false, false},
        {"/s/kick.wav", "Rock", "the band", true, false},
        {"/s/rec.wav", "Pop", "Other", false, true},
    };
    for (const Song& s : songs) {
        auto track = TrackPtr::create(QFileInfo(QString::fromLatin1(s.path)), s.sample, s.recording);
        track->setColumns({{COLUMN_genre, QString::fromLatin1(s.genre)},
                           {COLUMN_artist, QString::fromLatin1(s.artist)},
                           {COLUMN_length, QStringLiteral("10")}});
        db->m_allTracksInsert(QString::fromLatin1(s.path), track);
    }
    // Tracks here are told apart by file name, since titles are unset.
    const auto paths = [](const TrackList& list) {
        QSet<QString> set;
        for (const TrackPtr& track : list)
            set.insert(track->getFilename().fileName());
        return set;
    };
    const QDateTime now = QDateTime::currentDateTime();
    struct Case {
        int type;
        const char* text;
        QSet<QString> expected;
    };
    const Case cases[] = {
        {SEARCH_ALL, "", setOf({"rock.mp3", "hard.mp3", "billy.mp3", "pop.mp3"})},
        {SEARCH_GENRE, "rock", setOf({"rock.mp3", "hard.mp3", "billy.mp3", "kick.wav"})},
        {SEARCH_ARTIST, "the band", setOf({"rock.mp3", "hard.mp3", "kick.wav"})},
        {SEARCH_ARTIST, "band", setOf({"pop.mp3"})},
        {0, "rock", {}},
        {6, "rock", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TrackList list;
        // The total starts at 999 and must end at 10 per selected track. Unknown types therefore
        // reset it to 0.
        int total = 999;
        const int count = db->m_allTracksSelectAccordingToDate(list, total, now.addYears(-100), now, searchType(c.type),
                                                               QString::fromLatin1(c.text));
        EXPECT_EQ(count, c.expected.size());
        EXPECT_EQ(total, 10 * int(c.expected.size()));
        EXPECT_EQ(described(paths(list)), described(c.expected));
    }
}

TEST_F(LibraryQueries, DistinctGenresAndArtists)
{
    HPlaylistDatabase* db = library();
    // The five rows hold a case variant, an empty tag, an exact duplicate and a trailing space.
    const std::pair<const char*, const char*> tags[] = {
        {"Rock", "Abba"}, {"rock", "abba"}, {"", ""}, {"Rock", "Abba"}, {"Rock ", "Björk"},
    };
    int i = 0;
    for (const auto& [genre, artist] : tags) {
        const QString path = QStringLiteral("/g/%1.mp3").arg(i++);
        db->m_allTracksInsert(path, trackWith(path, {{COLUMN_genre, QString::fromUtf8(genre)},
                                                     {COLUMN_artist, QString::fromUtf8(artist)}}));
    }
    // Genres are added into the caller's set, so "Jazz" survives. Case and a trailing space make
    // distinct genres, the empty genre is left out, and a second call adds nothing new.
    QSet<QString> genres{QStringLiteral("Jazz")};
    db->m_allTrackGetGenres(genres);
    const QSet<QString> expected{QStringLiteral("Jazz"), QStringLiteral("Rock"), QStringLiteral("rock"),
                                 QStringLiteral("Rock ")};
    EXPECT_EQ(described(genres), described(expected));
    db->m_allTrackGetGenres(genres);
    EXPECT_EQ(described(genres), described(expected));
    // Artists come back once each, with "Abba" and "abba" kept apart and the empty artist left
    // out. The order is not fixed, hence the sort. The second call still returns 3, so no state
    // builds up between calls.
    QStringList artists = db->GetArtists();
    artists.sort();
    const QStringList expectedArtists{QStringLiteral("Abba"), QStringLiteral("Björk"), QStringLiteral("abba")};
    EXPECT_EQ(artists, expectedArtists);
    artists = db->GetArtists();
    EXPECT_EQ(artists.size(), 3);
}

// Keys must match exactly: letter case, a trailing space, backslash separators and the empty
// string all miss.
TEST_F(LibraryQueries, SizeAndExactKeys)
{
    HPlaylistDatabase* db = library();
    EXPECT_EQ(db->m_allTracksSize(), 0);
    insertFixture();
    EXPECT_EQ(db->m_allTracksSize(), int(std::size(kRows)));
    EXPECT_TRUE(db->m_allTracksContainsKey(QStringLiteral("/music/c/uber.mp3")));
    for (const QString& other : {QStringLiteral("/music/c/Uber.mp3"), QStringLiteral("/music/c/uber.mp3 "),
                                 QStringLiteral("\\music\\c\\uber.mp3"), QString()})
        EXPECT_FALSE(db->m_allTracksContainsKey(other)) << other.toStdString();
}

TEST_F(LibraryQueries, RemovableDriveIsARegisteredVolumeRoot)
{
    // Only the string form of the temporary directory is used; nothing is created under
    // media/STICK.
    QTemporaryDir dir;
    const QString volumeRoot = dir.path() + QStringLiteral("/media/STICK/");
    HPlaylistDatabase* db = library();
    // The main database is obtained before any volume is registered, as in the concurrent test
    // below.
    db->MainDatabasePtr();
    db->addDatabase(volumeRoot, 1);
    struct Case {
        QString path;
        bool removable;
    };
    // A path counts as removable when a registered root, including its trailing slash, appears
    // anywhere in it, with case counted. The root without its slash, an unregistered sibling and
    // the empty path do not count, and neither do paths under userRoot().
    const Case cases[] = {
        {userRoot() + QStringLiteral("Records/Mix/a.wav"), false},
        {volumeRoot + QStringLiteral("Music/a.mp3"), true},
        {QStringLiteral("/copy") + volumeRoot + QStringLiteral("a.mp3"), true},  // anywhere in the path
        {dir.path() + QStringLiteral("/media/OTHER/a.mp3"), false},              // not registered
        {dir.path() + QStringLiteral("/media/stick/a.mp3"), false},              // letter case counts
        {volumeRoot.chopped(1), false},
        {QString(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(db->IsPathOnRemovableDrive(c.path), c.removable) << c.path.toStdString();
}

TEST_F(LibraryQueries, RemovableDriveAskedWhileVolumesAreRegistered)
{
    QTemporaryDir dir;
    constexpr int kVolumes = 200;
    HPlaylistDatabase* db = library();
    db->MainDatabasePtr();
    const auto rootOf = [&dir](int i) { return dir.path() + QStringLiteral("/media/V%1/").arg(i); };
    db->addDatabase(rootOf(0), 1);
    std::atomic<int> registered{1};
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    const QString inMainFolder = userRoot() + QStringLiteral("a.mp3");
    QStringList inVolume;
    for (int i = 0; i < kVolumes; ++i)
        inVolume.append(rootOf(i) + QStringLiteral("a.mp3"));
    // The worker only asks about the newest root it has seen registered. Every answer is therefore
    // fixed in advance, and any wrong one is counted rather than asserted inside the thread.
    QThread* worker = QThread::create([&] {
        while (!done.load()) {
            const int known = registered.load();
            // A root registered before the question is always seen; the main
            // folder never counts.
            if (!db->IsPathOnRemovableDrive(inVolume.at(known - 1)))
                ++wrong;
            if (db->IsPathOnRemovableDrive(inMainFolder))
                ++wrong;
        }
    });
    worker->start();
    for (int i = 1; i < kVolumes; ++i) {
        db->addDatabase(rootOf(i), 1);
        // The count is published after addDatabase returns, so a root the worker reads has
        // finished registering.
        registered.store(i + 1);
        if (i % 20 == 0)
            db->addDatabase(rootOf(i), 1);  // registered again: the handle is replaced
    }
    done = true;
    // The lambda captures locals by reference, so the thread must finish before they go out of
    // scope.
    worker->wait();
    delete worker;
    EXPECT_EQ(wrong.load(), 0);
}

// The writer cycles through 50 paths, editing a track after it is in the table and removing an
// entry every third round. Meanwhile the reader runs every query 300 times. The reader's checks
// are lower bounds that hold whatever the writer has done so far.
TEST_F(LibraryQueries, QueriesWhileAnotherThreadEditsTheTable)
{
    HPlaylistDatabase* db = library();
    insertFixture();
    std::atomic<bool> done{false};
    QThread* writer = QThread::create([&] {
        int round = 0;
        while (!done.load()) {
            const QString path = QStringLiteral("/w/%1.mp3").arg(round % 50);
            auto track = trackWith(path, {{COLUMN_title, QStringLiteral("Night %1").arg(round)},
                                          {COLUMN_genre, QStringLiteral("Rock")},
                                          {COLUMN_length, QStringLiteral("1")}});
            db->m_allTracksInsert(path, track);
            // The edit lands on a track already inserted, so readers scanning the table can meet
            // it while it changes.
            track->setColumn(COLUMN_artist, QStringLiteral("Edited %1").arg(round));
            if (round % 3 == 0)
                db->m_allTracksRemove(QStringLiteral("/w/%1.mp3").arg((round + 25) % 50));
            ++round;
        }
    });
    writer->start();
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < 300; ++i) {
        TrackList found;
        const int total = db->SearchTrack(found, QStringLiteral("night"), 0x7FF);
        EXPECT_GE(found.size(), 5);  // the fixture's five at least
        EXPECT_GE(total, 266);
        TrackList rock;
        int rockTotal = 0;
        EXPECT_GE(db->m_allTracksSelectAccordingToDate(rock, rockTotal, now.addYears(-100), now, SEARCH_GENRE,
                                                       QStringLiteral("rock")),
                  4);
        TrackList played;
        // The result of this selection is not checked. It runs only so it overlaps the writer, and
        // it reuses rockTotal.
        db->m_allTracksSelectAccordingToDate(played, rockTotal, now.addYears(-100), now, SEARCH_ADDED, {});
        QSet<QString> genres;
        db->m_allTrackGetGenres(genres);
        EXPECT_TRUE(genres.contains(QStringLiteral("Rock")));
        db->GetArtists();
    }
    done = true;
    writer->wait();
    delete writer;
}

}  // namespace

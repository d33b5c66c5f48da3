// The sources of the track table: the background loads through the model's
// category worker and the library queries answered at once.
#include "library/models/search_table_model.h"

#include "library/db/playlist_database.h"
#include "library/db/search_type.h"

#include "app/vocabulary/vocabulary.h"

#include <QtCore/QTime>

#include <algorithm>
#include <utility>
#include <vector>

namespace dj::dbase {

namespace {

// Null means the system clock; setClock installs a replacement and now() calls it in place of
// QDateTime::currentDateTime.
SearchTableModel::Clock s_clock = nullptr;

const QString kAllSongs = QStringLiteral("All Songs");
const QString kAllSamples = QStringLiteral("All Samples");
const QString kMix = QStringLiteral("Mix");
const QString kSamples = QStringLiteral("Samples");
// Passed as the folder of the loads that cover the whole library rather than one folder.
const QString kAnyFolder = QStringLiteral(".");

// The "all time" queries start this many years before now().
constexpr int kYearsBack = 100;

int playCountOf(const Track& track) { return track.getPlayCount(); }
// Parsed in base 10; a Rating that is not a number reads as 0, which stays below the top-rated
// minimum of 4.
int ratingOf(const Track& track) { return track.column(COLUMN_rating).toInt(nullptr, 10); }

// The tracks whose value is at least `minimum`, greatest value first; equal
// values keep their order. Each track's value is read once.
TrackList bestFirst(const TrackList& tracks, int (*valueOf)(const Track&), int minimum)
{
    // Pairing each value with its track reads every value once, however often the sort compares
    // it.
    std::vector<std::pair<int, TrackPtr>> kept;
    kept.reserve(std::size_t(tracks.size()));
    for (const TrackPtr& track : tracks) {
        const int value = valueOf(*track);
        if (value >= minimum)
            kept.emplace_back(value, track);
    }
    // Greater value first, and stable: values 5, 3, 5 give the first 5, then the second 5, then
    // the 3.
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    TrackList result;
    result.reserve(qsizetype(kept.size()));
    for (auto& entry : kept)
        result.append(std::move(entry.second));
    return result;
}

// Days 0 gives 00:00 of today; days 7 on a Wednesday afternoon gives 00:00 of the Wednesday
// before.
QDateTime midnightDaysAgo(const QDateTime& now, int days) { return QDateTime(now.date().addDays(-days), QTime(0, 0)); }

// 00:00 of the same date one month ago (the day clamped to that month).
QDateTime midnightMonthAgo(const QDateTime& now) { return QDateTime(now.date().addMonths(-1), QTime(0, 0)); }

}  // namespace

void SearchTableModel::setClock(Clock clock) { s_clock = clock; }

QDateTime SearchTableModel::now() { return s_clock ? s_clock() : QDateTime::currentDateTime(); }

void SearchTableModel::filterDir(QString& folder)
{
    startLoad(CATEGORY_folder, folder, QString(), folder, true, false);
}

void SearchTableModel::LoadPlaylist(QString path)
{
    startLoad(CATEGORY_playlist_file, QString(), path, path, false, true);
}

void SearchTableModel::filterAllSongs() { startLoad(CATEGORY_all_songs, kAnyFolder, QString(), kAllSongs, true, true); }

void SearchTableModel::filterAllSamples()
{
    startLoad(CATEGORY_all_samples, kAnyFolder, QString(), kAllSamples, false, true);
}

void SearchTableModel::filterRecordings() { startLoad(CATEGORY_recordings, kAnyFolder, QString(), kMix, false, true); }

void SearchTableModel::filterLoopSamples()
{
    startLoad(CATEGORY_samples, kAnyFolder, QString(), kSamples, false, true);
}

// The query also fills a count, which is dropped here.
TrackList SearchTableModel::selectTracks(int kind, const QDateTime& from, const QDateTime& to, const QString& text)
{
    TrackList list;
    int total = 0;
    HPlaylistDatabase::getInstance()->m_allTracksSelectAccordingToDate(list, total, from, to, searchType(kind), text);
    return list;
}

// The background load's tag is cleared before the rows are shown, so a result that arrives later
// is not taken for this one.
void SearchTableModel::showQueryResult(TrackList list)
{
    // A background result still pending must not replace these rows.
    HPlaylistDatabase::getInstance()->m_loadRequestTag.clear();
    showList(std::move(list));
}

void SearchTableModel::filterArtists(QString artist)
{
    const QDateTime to = now();
    showQueryResult(selectTracks(SEARCH_ARTIST, to.addYears(-kYearsBack), to, artist));
    announceLayout();
}

void SearchTableModel::filterGenres(QString genre)
{
    const QDateTime to = now();
    showQueryResult(selectTracks(SEARCH_GENRE, to.addYears(-kYearsBack), to, genre));
    announceLayout();
}

// Tracks added from 00:00 five days back up to now.
void SearchTableModel::filterRecentlyAdded()
{
    const QDateTime to = now();
    showQueryResult(selectTracks(SEARCH_ADDED, midnightDaysAgo(to, 5), to, QString()));
    announceLayout();
}

void SearchTableModel::filterMostPlayed()
{
    const QDateTime to = now();
    // Only tracks played at least once, most played first.
    showQueryResult(bestFirst(selectTracks(SEARCH_PLAYED, to.addYears(-kYearsBack), to, QString()), playCountOf, 1));
    announceLayout();
}

void SearchTableModel::filterTopRated()
{
    const QDateTime to = now();
    // Every track over the past 100 years, kept when rated 4 or higher, highest first.
    showQueryResult(bestFirst(selectTracks(SEARCH_ALL, to.addYears(-kYearsBack), to, QString()), ratingOf, 4));
    announceLayout();
}

// True when a has the higher play count, so a sort that takes this as its less-than puts the most
// played first.
bool SearchTableModel::PlayCountLessThan(TrackPtr a, TrackPtr b) { return playCountOf(*a) > playCountOf(*b); }

// As PlayCountLessThan, by rating: the higher rating sorts first.
bool SearchTableModel::RatingLessThan(TrackPtr a, TrackPtr b) { return ratingOf(*a) > ratingOf(*b); }

void SearchTableModel::filterHistory(QString period)
{
    // The period's place in historyNodesNames picks the range; a name not in the list gives -1 and
    // takes the default branch.
    switch (historyNodesNames.indexOf(period)) {
    case 0: GetTodayHistory(); break;
    case 1: GetLast7DaysHistory(); break;
    case 2: GetThisMonthHistory(); break;
    case 3: GetOlderHistory(); break;
    default:
        // No period of that name: the rows stay, a pending result is given up.
        HPlaylistDatabase::getInstance()->m_loadRequestTag.clear();
        reloadList();
        break;
    }
    announceLayout();
}

void SearchTableModel::showPlayedBetween(const QDateTime& from, const QDateTime& to)
{
    showQueryResult(selectTracks(SEARCH_PLAYED, from, to, QString()));
}

void SearchTableModel::GetTodayHistory()
{
    const QDateTime to = now();
    showPlayedBetween(midnightDaysAgo(to, 0), to);
}

void SearchTableModel::GetLast7DaysHistory()
{
    const QDateTime to = now();
    showPlayedBetween(midnightDaysAgo(to, 7), to);
}

void SearchTableModel::GetThisMonthHistory()
{
    const QDateTime to = now();
    // From 00:00 of the same date one month earlier, not from the first of the month.
    showPlayedBetween(midnightMonthAgo(to), to);
}

void SearchTableModel::GetOlderHistory()
{
    const QDateTime to = now();
    // Ends at the same month-ago midnight where the "this month" range starts.
    showPlayedBetween(to.addYears(-kYearsBack), midnightMonthAgo(to));
}

void SearchTableModel::filterTracks() {}

}  // namespace dj::dbase

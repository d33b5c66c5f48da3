// The search of the track table: over the whole library (the library's own
// search) or over the main list, with the same field tests (TrackSearch).
// The local search reads the main list's folded fields (TrackSearchIndex),
// kept by the model across searches and brought up to date with the list
// and its records' edits at each search; a newly shown list's fields come
// from the preparer, which builds them off the GUI thread while the user
// types (prepareSearch).
#include "library/models/search_table_model.h"

#include "library/db/playlist_database.h"
#include "library/db/track_search.h"
#include "library/models/library_models_log.h"
#include "library/models/shown_length.h"

#include "app/base/app_settings.h"

#include <optional>
#include <utility>
#include <vector>

namespace dj::dbase {

namespace {

// The fields tried before the BPM test.
constexpr int kFieldsBeforeBpm = SEARCHBY_bpm - 1;

struct LocalResult {
    TrackList tracks;
    int totalSeconds = 0;
};

// The tracks of `source` that match, in its order, and their summed Length,
// read from each record.
LocalResult walkTracks(const TrackList& source, const QString& text, int mask)
{
    const TrackSearch search(text, mask);
    LocalResult result;
    for (const TrackPtr& track : source) {
        if (!track)
            continue;
        QString length;
        if (search.matches(*track, &length)) {
            result.tracks.append(track);
            result.totalSeconds = addShownLength(result.totalSeconds, length);
        }
    }
    return result;
}

// The same answer from the folded fields of the index, taken from the
// preparer when the index is of another list.
LocalResult matchingTracks(TrackSearchIndex& index, TrackSearchPreparer& preparer, const TrackList& source,
                           const QString& text, int mask)
{
    if (!index.holds(source)) {
        if (std::optional<TrackSearchIndex> prepared = preparer.take(source))
            index = std::move(*prepared);
    }
    index.follow(source);
    std::vector<int> rows;
    if (!index.search(text, mask, &rows))
        return walkTracks(source, text, mask);
    LocalResult result;
    result.tracks.reserve(qsizetype(rows.size()));
    for (const int row : rows) {
        result.tracks.append(index.tracks().at(row));
        result.totalSeconds = addShownSeconds(result.totalSeconds, index.lengthSeconds(row));
    }
    return result;
}

// The trace of the BPM test: one line per track it ran for (the tracks no
// earlier field matched), when the library models' debug lines are on.
void traceBpmTests(const TrackList& source, const QString& text, int mask)
{
    bool isNumber = false;
    const float wanted = text.toFloat(&isNumber);
    if (!(mask & SEARCHBY_bpm) || !isNumber || !lcLibraryModels().isDebugEnabled())
        return;
    const TrackSearch earlier(text, mask & kFieldsBeforeBpm);
    for (const TrackPtr& track : source) {
        if (track && !earlier.matches(*track))
            qCDebug(lcLibraryModels) << wanted << track->getFloatBpm() << "BPM";
    }
}

}  // namespace

void SearchTableModel::SearchTrack(QString text, int mask)
{
    LocalResult result;
    const bool ends = mask != 0 && text.isEmpty();
    if (!ends && global_settings.browser.get().global_search) {
        result.totalSeconds = HPlaylistDatabase::getInstance()->SearchTrack(result.tracks, text, mask);
    } else if (!ends) {
        const TrackList mainList = HPlaylistDatabase::getInstance()->trackList(0);
        traceBpmTests(mainList, text, mask);
        result = matchingTracks(m_searchIndex, m_searchPreparer, mainList, text, mask);
    }
    beginResetModel();
    m_searchTracks = std::move(result.tracks);
    m_searchText = ends ? QString() : text;
    m_searchTotalSeconds = result.totalSeconds;
    endResetModel();
}

void SearchTableModel::prepareLibrarySearch()
{
    if (global_settings.browser.get().global_search)
        HPlaylistDatabase::getInstance()->prepareSearch();
}

void SearchTableModel::prepareSearch()
{
    if (global_settings.browser.get().global_search)
        HPlaylistDatabase::getInstance()->prepareSearch();
    else if (!m_list.isEmpty() && !m_searchIndex.holds(m_list))
        m_searchPreparer.prepare(m_list);
}

TrackList SearchTableModel::SearchDb(QString, QString) { return TrackList(); }

}  // namespace dj::dbase

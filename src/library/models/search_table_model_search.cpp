// The search of the track table: over the whole library (the library's own
// search) or over the main list, with the same field tests (TrackSearch).
// A local search whose text continues the previous one's, over the same
// fields, the same main list and unchanged tags, walks only the previous
// result: a field that contains (or starts with) the longer text also
// contains (starts with) the shorter one. The number tests (BPM, track
// number) do not keep that rule, so a mask with them always walks the whole
// list.
#include "library/models/search_table_model.h"

#include "library/db/playlist_database.h"
#include "library/db/track_search.h"
#include "library/models/library_models_log.h"
#include "library/models/shown_length.h"

#include "app/base/app_settings.h"

#include <QtCore/QChar>

#include <utility>

namespace dj::dbase {

namespace {

constexpr int kNumberFields = SEARCHBY_bpm | SEARCHBY_track_number;
// The fields tried before the BPM test.
constexpr int kFieldsBeforeBpm = SEARCHBY_bpm - 1;

struct LocalResult {
    TrackList tracks;
    int totalSeconds = 0;
};

// The tracks of `source` that match, in its order, and their summed Length.
LocalResult matchingTracks(const TrackList& source, const QString& text, int mask)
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

const TrackList& SearchTableModel::searchSource(const QString& text, int mask, const TrackList& mainList) const
{
    const LocalSearch& last = m_lastSearch;
    const bool narrows = last.valid && !last.text.isEmpty() && mask == last.mask && !(mask & kNumberFields) &&
                         text.startsWith(last.text) && !QChar::isHighSurrogate(last.text.back().unicode()) &&
                         mainList.size() == last.mainList.size() && mainList.constData() == last.mainList.constData();
    return narrows ? last.result : mainList;
}

void SearchTableModel::SearchTrack(QString text, int mask)
{
    LocalResult result;
    LocalSearch local;
    const bool ends = mask != 0 && text.isEmpty();
    if (!ends && global_settings.browser.get().global_search) {
        result.totalSeconds = HPlaylistDatabase::getInstance()->SearchTrack(result.tracks, text, mask);
    } else if (!ends) {
        const TrackList mainList = HPlaylistDatabase::getInstance()->trackList(0);
        const TrackList& source = searchSource(text, mask, mainList);
        traceBpmTests(source, text, mask);
        result = matchingTracks(source, text, mask);
        local = {text, mask, mainList, result.tracks, true};
    }
    beginResetModel();
    m_searchTracks = std::move(result.tracks);
    m_searchText = ends ? QString() : text;
    m_searchTotalSeconds = result.totalSeconds;
    m_lastSearch = std::move(local);
    endResetModel();
}

TrackList SearchTableModel::SearchDb(QString, QString) { return TrackList(); }

}  // namespace dj::dbase

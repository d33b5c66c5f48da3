#pragma once
// The item model behind the browser's track table: a flat table of 28
// columns whose rows are the shared track records of the list under key 0
// of the library object's track lists. The model shows its own implicitly
// shared copy of that list, taken only between beginResetModel and
// endResetModel, so a view never reads past the list it was told about;
// every replacement of the list, the model's own or another writer's
// (announced by the library's trackListChanged), resets the model.
//
// Background sources (a folder, a playlist file, All Songs, All Samples,
// the recordings, the loop samples) post a request to the model's own
// category worker and tag it in the library's m_loadRequestTag; a result
// for any other tag is dropped. Library queries (an artist, a genre, Last
// Added, Most Played, Top Rated, the history periods) select at once, in
// the GUI thread, and clear the tag first, so a late background result
// never replaces them. Everything runs in the GUI thread.
//
// Cells (search_table_model_cells.cpp) are computed on demand from the shown
// tracks; the genre badge, the rating stars and the cover come as
// TrackItemPainter values. The smart advisor
// (search_table_model_advisor.cpp) scores tracks against a reference track
// (0 to 5: tempo 0-2, genre 0-1, key 0-2) into each track's Match column,
// once per track and reference, when the Match cell is asked for.
#include "library/db/track/track.h"
#include "library/db/track_search_index.h"
#include "library/db/track_search_preparer.h"
#include "library/models/types/browser_category.h"

#include "app/vocabulary/vocabulary.h"

#include <QtCore/QAbstractItemModel>
#include <QtCore/QDateTime>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <array>
#include <memory>
#include <optional>

namespace dj::dbase {

class ScanTracksFolderWorker;

class SearchTableModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // Item roles of a row: its TrackPtr, and its Absolute Path (two roles).
    static constexpr int TrackRole = Qt::UserRole;
    static constexpr int PathRole = Qt::UserRole + 1;
    static constexpr int PathRole2 = Qt::UserRole + 2;
    // The size at which the cover cells ask for their pictures.
    static constexpr QSize CoverSize = QSize(100, 20);

    // `channel` keys the list that UpdateData(TrackList) maps to rows.
    SearchTableModel(QObject* parent, int channel);
    // Deletes the worker, which stops its thread and waits for it.
    ~SearchTableModel() override;

    SearchTableModel(const SearchTableModel&) = delete;
    SearchTableModel& operator=(const SearchTableModel&) = delete;

    // A flat table: rows and columns only under the invalid parent.
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // The cell of the row's track: display and edit texts per column, the
    // genre badge (decoration of Genre), the cover size hint, left
    // alignment, yellow text for a track played since start, the row roles.
    // A Match cell is first scored against the current reference; a cover
    // cell whose picture is not cached asks the cover finder for it and has
    // no value until the answer arrives.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Column names (translated, upper case) for the sections the table view
    // has positioned, left alignment, white text; else the base answer.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Selectable, editable, drag-enabled and enabled; none for the invalid
    // index.
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Asks the views to lay the rows out again (a moved header section, a
    // drop, a repaint).
    void UpdateData();
    // Refreshes the rows of the given tracks (matched by Absolute Path, the
    // last row of a path winning) in the list of the model's channel; others
    // are ignored.
    void UpdateData(TrackList tracks);
    // clear().
    void updateTableView();
    // Empties the list under key 0; the load tag stays.
    void clear();

    // Summed Length of the shown main list, whole seconds truncated at
    // every track; recomputed when read after the list changed. A Length
    // beyond the range of int or not finite counts as 0; the sum stops at
    // the int limits.
    int GetTotalSeconds() const;
    // "N songs, m:ss" (h:mm:ss from an hour on) of the shown list; empty
    // when it has no tracks or no length.
    QString GetTotalTimeString() const;

    // Smart advisor (search_table_model_advisor.cpp).
    // Records the path as the reference of deck 1 or 2 (other channels: of
    // neither); a non-empty path becomes the current reference and the
    // Match column of every row is announced as changed.
    void SmartAdvise(QString const& path, dj::UIChannelIdEnum channel);
    // The score 0 to 5 of `track` against `reference`; 0 when either is null.
    int getMatchScore(TrackPtr track, TrackPtr reference) const;
    // The genres are alike: a word (a run of ASCII letters) of the
    // reference's genre occurs in the track's, in any case; a genre without
    // such words must occur whole.
    bool CompareGenres(QString referenceGenre, QString trackGenre) const;
    // The row of the best track to mix after the other deck's reference
    // (channel 1: deck 2's, channel 2: deck 1's, else, or when that deck has
    // none, the current reference): among the tracks other than the
    // reference that were picked least often, the first of the best score,
    // its last row. -1 for an empty table, an unknown reference or no other
    // track; 0 without a reference. Raises the reference's pick count, and
    // the answer's when its file is missing.
    int getBestTrackForMix(dj::UIChannelIdEnum channel);

    // Background sources (search_table_model_sources.cpp).
    // A folder: the table is emptied; the worker's own notice.
    void filterDir(QString& folder);
    // A playlist file: the rows stay until its tracks arrive.
    void LoadPlaylist(QString path);
    // The table is emptied at once.
    void filterAllSongs();
    // The rows stay until the result arrives.
    void filterAllSamples();
    void filterRecordings();
    void filterLoopSamples();

    // Library queries: the list is put in place before they return.
    void filterArtists(QString artist);
    void filterGenres(QString genre);
    // First seen since midnight five days ago, newest first.
    void filterRecentlyAdded();
    // Play count above 0, most played first.
    void filterMostPlayed();
    // Rating of at least 4, best first.
    void filterTopRated();
    // "Today", "Last 7 days", "This month" or "Older" (exact text); another
    // name leaves the rows as they are.
    void filterHistory(QString period);
    void GetTodayHistory();
    void GetLast7DaysHistory();
    void GetThisMonthHistory();
    void GetOlderHistory();
    // The orders of Most Played and Top Rated (descending, despite the
    // names): a's play count (Rating) is greater than b's, each column read
    // as a base-10 integer, 0 when it is not one. Equal values keep their
    // selection order.
    static bool PlayCountLessThan(TrackPtr a, TrackPtr b);
    static bool RatingLessThan(TrackPtr a, TrackPtr b);
    // Does nothing.
    void filterTracks();

    // Sorting (search_table_model_sort.cpp). Sorts the shown list by a
    // column (1 to 27), and the main list with it while a search is shown;
    // tracks without a key in that column keep their order at the end. A
    // column of 0, or the column and order of the last sort, change nothing.
    // A reset follows, then a layout change.
    void SortTable(int column, Qt::SortOrder order);

    // Search (search_table_model_search.cpp). Shows the tracks whose fields
    // of the mask (SearchField bits) contain the text: those of the whole
    // library when the browser's "global-search" is on, else those of the
    // main list, in its order. An empty text with a mask ends the search.
    // Resets the model.
    void SearchTrack(QString text, int mask);
    // A search is coming (the user is typing): the folded fields the next
    // search reads (the whole library's, or the main list's) are built off
    // the GUI thread unless they are up to date.
    void prepareSearch();
    // An empty list; touches nothing.
    TrackList SearchDb(QString, QString);

    // Playlist operations (search_table_model_playlist.cpp).
    // Saves the library's tracks of the given rows (audio files only, in the
    // given order) as the new playlist `name` in format 0 M3U, 1 PLS or 2
    // XSPF; the table then shows those tracks. Returns the file written.
    QString createPlaylist(QString name, int format, QList<QModelIndex> rows);
    // Shows a ready track list (an iTunes playlist): tracks the library holds
    // are shown as its records, the others enter its table; new tracks and
    // tracks whose file changed since their tags were read are queued for
    // tag reading. Null tracks and tracks without a path are skipped. A
    // background load still pending is given up.
    void ReplaceTracks(QList<QSharedPointer<dj::dbase::Track> >& tracks);
    // Empties the table; automix follows.
    void clearPlaylist();
    // Shows the tracks of the database playlist `id` that exist and that the
    // library holds; a failed query leaves the rows as they were.
    void filterPlaylist(QString& id);
    void renamePlaylist(QString oldName, QString newName);
    // Empties the table and deletes the playlist; automix follows.
    void deletePlaylist(QString name);

    // Row editing (search_table_model_editing.cpp); automix follows each.
    // Removes the tracks at the listed rows of the shown list, each row
    // counted at its position before the removal; rows outside the list are
    // ignored. With a search shown, the listed search rows go and every
    // entry of their tracks leaves the main list. `controlKey` (the table
    // view's Control flag) changes nothing.
    void RemoveItem(QList<int> rows, bool controlKey);
    // Keeps the first entry of each track record of the main list, in order.
    void RemoveDuplicateItems();
    // Puts the main list in a random order.
    void shuffle();
    // A random int from the lower to the higher bound, both included.
    int randomize(int low, int high);
    // Tests: shuffle seeds its generator with `seed` in place of the clock's
    // milliseconds; no value restores the clock.
    static void setShuffleSeed(std::optional<quint32> seed);
    // Tests: shows `tracks` as the search result of `text`.
    void showSearchResult(TrackList tracks, QString text);

    // "Now" of the library queries (tests); null restores the system clock.
    using Clock = QDateTime (*)();
    static void setClock(Clock clock);

signals:
    // A background result was put in place.
    void updateTable();
    // The loading notice; empty once the result has arrived.
    void sendLoadingMessage(QString text);

private slots:
    void updateTrackFiles(dj::dbase::TrackList tracks, QString selectedDir);
    void filterDirThreadFinished();
    void sendLoadingNotif(QString selectedDir);
    void updateCoverForTrack(QString track, QSize resolution, QVariant data);
    // Another writer replaced a track list of the library.
    void trackListReplaced(int key);
    // The key notation may have changed.
    void settingsChanged(dj::SettingsCategory_enum category);

private:
    // The list the rows come from: the search list while there is a search,
    // else the main list.
    const TrackList& shownList() const;
    bool searching() const { return !m_searchTracks.isEmpty() || !m_searchText.isEmpty(); }
    // The load procedure of every background source.
    void startLoad(CATEGORY category, const QString& folder, const QString& playlist, const QString& tag,
                   bool emptyTable, bool noticeNow);
    // Replaces the list under key 0 and the model's copy within one reset.
    void showList(TrackList list);
    // After a new main list: with the whole library searched, its folded
    // fields are built off the GUI thread unless they are up to date, so
    // that the first search of a newly loaded or changed library finds them.
    void prepareLibrarySearch();
    // A reset that takes the copy of key 0 again.
    void reloadList();
    // Replaces the main list and the search list within one reset.
    void showLists(TrackList main, TrackList search);
    // Shows the library's records of a playlist at once (a pending
    // background load is given up), then queues `reread` for tag reading.
    void showRecords(TrackList records, const QStringList& reread);
    // Library queries: the load tag cleared, then the list shown.
    void showQueryResult(TrackList list);
    void announceLayout();
    // The tracks of one selection of the library.
    static TrackList selectTracks(int kind, const QDateTime& from, const QDateTime& to, const QString& text);
    void showPlayedBetween(const QDateTime& from, const QDateTime& to);
    static QDateTime now();
    // Cells.
    QVariant displayText(const TrackPtr& track, int row, int column) const;
    QVariant keyText(const QString& text) const;
    QVariant coverCell(const TrackPtr& track, int row) const;
    // Scores the track into its Match column when it was scored against
    // another reference.
    void refreshMatch(const TrackPtr& track) const;
    // Announces column `column` of every row as changed (no rows: nothing).
    void announceColumn(int column);
    // Sorts the main list under key 0 and shows it (one reset).
    void SortChannelTracks(int column, Qt::SortOrder order);

    TrackList m_searchTracks;
    int m_sortColumn = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    mutable int m_totalSeconds = 0;
    int m_searchTotalSeconds = 0;
    int m_channel = 0;
    QString m_searchText;
    // The folded fields of the main list for the local search, following
    // the list and its records' edits; a newly shown list's fields are
    // built by the preparer while the user types the first search.
    TrackSearchIndex m_searchIndex;
    TrackSearchPreparer m_searchPreparer;
    std::unique_ptr<ScanTracksFolderWorker> m_scanWorker;
    QString m_referencePath;
    std::array<QString, 2> m_deckReferencePaths;

    // The model's copy of the list under key 0, taken inside a reset.
    TrackList m_list;
    mutable bool m_totalStale = true;  // m_totalSeconds is to be recomputed
    bool m_writing = false;            // the model itself writes key 0
    // "tonality-standard-notation": key names, else Open Key codes; read
    // once and again when the general settings change.
    bool m_keyNames = false;
};

}  // namespace dj::dbase

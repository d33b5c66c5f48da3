#pragma once
// The item model of the temporary playlist panel: a scratch list of the
// library's shared track records that the user fills by dropping files,
// reorders by dragging rows, sorts, shuffles, thins out, marks as played and
// finally saves as a playlist file recorded in the main database. The model
// owns its list (unlike the track table, whose rows live in the library
// object); what it changes in a record (the played flag) is seen by every
// other holder of that record. GUI thread only.
//
// Every change of the list happens inside a model reset; the operations that
// also lay the rows out again announce a layout change after it, and
// AutoRemoveTrack announces its one row as removed.
//
// Saving (playlist_table_model_saving.cpp) writes the list as an M3U, PLS or
// XSPF file under "My Documents/ORVANE/Playlist" of the home folder and
// records it in the playlistdesc and playlists tables of the main database,
// each track as the id of the tracks row bearing its title (-1 for none).
#include "library/db/track/track.h"

#include <QtCore/QAbstractItemModel>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <memory>

namespace dj::dbase {

class PlaylistFile;

class PlaylistTableModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // The row's Absolute Path, by which the panel's drag picks up its file
    // (the track table's path role).
    static constexpr int PathRole = Qt::UserRole + 1;

    explicit PlaylistTableModel(QObject* parent = nullptr);

    // A flat table of 28 columns; rows and columns only under the invalid
    // parent. Row -1 with a column of 0 or more gives the (invalid) index of
    // row -1 that keeps the column.
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // Display and edit: the column text, Bpm with one decimal, Length as
    // m:ss or h:mm:ss, File Size in bytes, KB, MB or GB; PathRole: the
    // Absolute Path; nothing else.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The untranslated column names of the horizontal header; else the base
    // answer.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // An empty text.
    virtual QString selectStatement() const;

    // The panel's list, row r being element r.
    const TrackList& tracks() const { return m_tracks; }

    // Does nothing.
    void filterTempTracks();
    // Files dropped on the panel. Each URL that is a local file with an
    // audio suffix becomes the library's record of that file; a file the
    // library does not know yet gets a record and its tags are queued for
    // reading. Without `move` the records are appended. With `move` (rows
    // dragged inside the panel) the first entry of each record is taken out
    // and the record put back at `row` + its place i among the URLs, the
    // list as it then stands (past the end: appended); a drop where there
    // is no row (`row` below 0) appends.
    void AddTempTrack(QList<QUrl> urls, bool move, int row);
    // Removes exactly the listed rows, each counted at its position before
    // the removal; rows outside the list are ignored. `oneByOne` (the panel's
    // Control flag) changes nothing.
    void RemoveItem(QList<int> rows, bool oneByOne);
    // Clears the played flag of every track of the list, then sets it on the
    // track of `row` (none outside the list). No notice.
    void ManagePlayedTracks(int row);
    // Removes the row (nothing outside the list).
    void AutoRemoveTrack(int row);
    // Keeps, in order, the tracks whose played flag is clear.
    void RemovePlayedTracks();
    // Sorts the list by a column, stable: tracks with equal values keep
    // their order. Text columns by UTF-16 code units (case-sensitive),
    // numeric columns as numbers (0 for a text that is not one; a Bpm or
    // Length that is not a number goes last in both orders), date columns
    // chronologically (a date that does not parse before every other).
    // Id, Match, Key, Coverimage and columns outside the table leave the
    // list and the views untouched.
    void SortTable(int column, Qt::SortOrder order);
    // Puts the list in a random order.
    void shuffle();
    // Empties the list.
    void clear();
    // Keeps the first entry of each track record, in order.
    void RemoveDuplicateItems();

    // Saving (playlist_table_model_saving.cpp).
    // Writes the list as "<name>.m3u", ".pls" or ".xspf" (format 0, 1, 2)
    // into playlistFolder() and records the file once it is written. In the
    // name every "/" and "\" becomes "_"; an empty name, ".", "..", or
    // another format save nothing.
    void SavePlaylist(int format, QString name);
    // Records a written playlist file: its playlistdesc row (unless one has
    // its url), then the playlists rows of that row replaced by the ids of
    // its tracks. The row's id becomes the model's playlist id.
    void AddPlaylist(PlaylistFile* playlist);
    // A playlistdesc row has this url.
    bool CheckDbForPlaylist(QString url);
    // The id of the tracks row bearing each track's title, as decimal text
    // ("-1" for none), in list order.
    QStringList GetTracksIds(QList<QSharedPointer<Track> > tracks);
    // Of the rows of the playlist last recorded from the panel that list the
    // track stored under `path`, keeps one.
    void RemoveDuplicatesFromPlaylistsTable(QString path);
    // New records of the rows of the table tblPlaylist of the main database;
    // empty when the table has no rows or does not exist.
    std::unique_ptr<TrackList> GetPlaylistTracks();

    // The id (decimal text) of the playlistdesc row last recorded; empty
    // before the first.
    QString playlistId() const { return m_playlistId; }
    // The folder the panel saves into: the home folder followed by
    // "/My Documents/ORVANE/Playlist/".
    static QString playlistFolder();

private:
    // Replaces the list within a reset; with `layout` a layout change follows.
    void replaceTracks(TrackList tracks, bool layout);
    // The library's record of a dropped URL; null when the URL is no local
    // audio file. A file the library did not know gets a record, and its
    // path goes to `unread`.
    static TrackPtr droppedRecord(const QUrl& url, QStringList& unread);

    TrackList m_tracks;
    QString m_playlistId;
};

}  // namespace dj::dbase

// The temporary playlist panel's rows, cells and list edits.
#include "library/models/playlist_table_model.h"

#include "library/db/playlist_database.h"
#include "library/models/track_cell_texts.h"
#include "library/models/track_list_rows.h"
#include "library/models/types/supported_files.h"

#include "app/base/universal_separators.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>

#include <utility>

namespace dj::dbase {

namespace {

// An empty Bpm stays empty rather than "0.0". Otherwise the text is rounded to one decimal: "128"
// gives "128.0" and "127.96" gives "128.0". A text that is not a number gives "0.0".
QString bpmCellText(const QString& text)
{
    if (text.isEmpty())
        return QString();
    return QString::asprintf("%.1f", double(text.toFloat()));
}

// Only Bpm, Length and File Size get a display form; every other column shows the stored text
// unchanged.
QString cellText(const Track& track, int column)
{
    const QString text = track.column(column);
    switch (column) {
    case COLUMN_bpm: return bpmCellText(text);
    case COLUMN_length: return lengthCellText(text);
    case COLUMN_file_size: return fileSizeCellText(text);
    default: return text;
    }
}

// The position of the first entry holding `record` (the same object); -1
// when there is none.
qsizetype firstEntryOf(const TrackList& list, const Track* record)
{
    // Compares record addresses, not contents, so two distinct records with equal fields never
    // match.
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).data() == record)
            return i;
    }
    return -1;
}

}  // namespace

PlaylistTableModel::PlaylistTableModel(QObject* parent) : QAbstractItemModel(parent) {}

QModelIndex PlaylistTableModel::index(int row, int column, const QModelIndex& parent) const
{
    // Built directly because hasIndex rejects row -1. Its internal id -1 sets it apart from the
    // real rows, whose id is 0.
    if (row == -1 && column >= 0)
        return createIndex(-1, column, quintptr(-1));
    if (!hasIndex(row, column, parent) || row >= rowCount())
        return QModelIndex();
    return createIndex(row, column, quintptr(0));
}

QModelIndex PlaylistTableModel::parent(const QModelIndex&) const { return QModelIndex(); }

int PlaylistTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_tracks.size());
}

int PlaylistTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant PlaylistTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_tracks.size() || index.column() >= ColumnCount)
        return QVariant();
    const TrackPtr& track = m_tracks.at(index.row());
    // A null entry gives no data in any role.
    if (!track)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return cellText(*track, index.column());
    // The path comes back whatever the column of the index.
    case PathRole: return track->column(COLUMN_absolute_path);
    default: return QVariant();
    }
}

QVariant PlaylistTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columnNames.size())
        return columnNames.at(section);
    return QAbstractItemModel::headerData(section, orientation, role);
}

QString PlaylistTableModel::selectStatement() const { return QString(); }

void PlaylistTableModel::filterTempTracks() {}

void PlaylistTableModel::replaceTracks(TrackList tracks, bool layout)
{
    // Every edit swaps the whole list in one reset, so views drop their indexes and selections.
    beginResetModel();
    m_tracks = std::move(tracks);
    endResetModel();
    // The layout pair changes no rows; it only tells the views to lay out again.
    if (layout) {
        emit layoutAboutToBeChanged();
        emit layoutChanged();
    }
}

TrackPtr PlaylistTableModel::droppedRecord(const QUrl& url, QStringList& unread)
{
    if (!url.isLocalFile())
        return TrackPtr();
    const QString local = url.toLocalFile();
    if (!isTrack(local))
        return TrackPtr();
    const QFileInfo file(local);
    // The path is normalised (absolute, cleaned, "/" separators) before being used as the lookup
    // key of the library's records.
    const QString path = toUniversalSeparators(QDir::cleanPath(file.absoluteFilePath()));
    HPlaylistDatabase* library = HPlaylistDatabase::getInstance();
    // A known record is returned unchanged, so the panel shares it with the library and its played
    // flag is seen everywhere.
    if (TrackPtr known = library->m_allTracksValue(path))
        return known;
    // A file the library does not know: only a regular file becomes a
    // record (a folder named like an audio file does not).
    if (!file.isFile())
        return TrackPtr();
    bool inserted = false;
    // The returned record is used either way; only a record that was really added has its path
    // queued for tag reading.
    TrackPtr record = library->m_allTracksInsertNew(TrackPtr::create(QFileInfo(path), false, false), &inserted);
    if (inserted)
        unread.append(path);
    return record;
}

void PlaylistTableModel::AddTempTrack(QList<QUrl> urls, bool move, int row)
{
    // The edits go to a copy, so the model changes once, in one reset, after every URL is handled.
    TrackList list = m_tracks;
    QStringList unread;
    for (qsizetype i = 0; i < urls.size(); ++i) {
        TrackPtr record = droppedRecord(urls.at(i), unread);
        if (!record)
            continue;
        if (move) {
            // Only the first entry of the record is taken out; later copies stay.
            const qsizetype held = firstEntryOf(list, record.data());
            if (held >= 0)
                list.removeAt(held);
        }
        // For example, with [A,B,C,D], moving D to row 1 first removes D, giving [A,B,C]; at 1
        // then gives [A,D,B,C].
        const qsizetype at = qsizetype(row) + i;
        // A URL that yields no record still uses up its i, so the next record lands one place
        // further on.
        if (!move || row < 0 || at >= list.size())
            list.append(std::move(record));
        else
            list.insert(at, std::move(record));
    }
    replaceTracks(std::move(list), true);
    // Tag reading is queued only after the panel already shows the new rows.
    if (!unread.isEmpty())
        HPlaylistDatabase::getInstance()->ProcessTracks(unread, false);
}

void PlaylistTableModel::RemoveItem(QList<int> rows, bool)
{
    replaceTracks(withoutRows(m_tracks, rows), true);
}

void PlaylistTableModel::ManagePlayedTracks(int row)
{
    // The flags live on the shared records, so this also clears flags that other holders of the
    // same records see.
    for (const TrackPtr& track : std::as_const(m_tracks)) {
        if (track)
            track->setPlayedSinceStart(false);
    }
    if (row >= 0 && row < m_tracks.size() && m_tracks.at(row))
        m_tracks.at(row)->setPlayedSinceStart(true);
}

void PlaylistTableModel::AutoRemoveTrack(int row)
{
    if (row < 0 || row >= m_tracks.size())
        return;
    // Only this edit removes a single row through begin/endRemoveRows rather than a reset.
    beginRemoveRows(QModelIndex(), row, row);
    m_tracks.removeAt(row);
    endRemoveRows();
    emit layoutAboutToBeChanged();
    emit layoutChanged();
}

void PlaylistTableModel::RemovePlayedTracks()
{
    TrackList kept;
    kept.reserve(m_tracks.size());
    for (const TrackPtr& track : std::as_const(m_tracks)) {
        // Null entries are kept, since they carry no flag.
        if (!track || !track->playedSinceStart())
            kept.append(track);
    }
    replaceTracks(std::move(kept), true);
}

void PlaylistTableModel::shuffle()
{
    // Each next track is drawn uniformly from those left. For example, from [A,B,C], draw 1 takes
    // B, leaving [A,C]; draw 0 takes A; then C.
    TrackList pool = m_tracks;
    TrackList shuffled;
    shuffled.reserve(pool.size());
    QRandomGenerator* random = QRandomGenerator::global();
    while (!pool.isEmpty()) {
        const int at = random->bounded(int(pool.size()));
        shuffled.append(pool.takeAt(at));
    }
    replaceTracks(std::move(shuffled), true);
}

// Unlike the other edits, no layout change follows the reset.
void PlaylistTableModel::clear() { replaceTracks(TrackList(), false); }

void PlaylistTableModel::RemoveDuplicateItems() { replaceTracks(firstOfEachRecord(m_tracks), true); }

}  // namespace dj::dbase

#include "moc_playlist_table_model.cpp"

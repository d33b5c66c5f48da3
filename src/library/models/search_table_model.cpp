/*
 * The browser's track table model at its core: construction and wiring to the library, the flat
 * index scheme, replacing the shown list inside resets, the cached total length and the background
 * load path. A background load runs from startLoad through the category worker to
 * updateTrackFiles, which accepts a result only when its folder matches the library's
 * m_loadRequestTag. showList writes key 0 itself while m_writing is raised; reloadList takes the
 * list again when another writer replaced it. Both mark the total stale, so GetTotalSeconds sums
 * again on its next read.
 */
#include "library/models/search_table_model.h"

#include "library/db/playlist_database.h"
#include "library/db/scan_tracks_folder_worker.h"
#include "library/db/track_search.h"
#include "library/models/library_models_log.h"
#include "library/models/shown_length.h"
#include "library/models/track_item_painter.h"

#include "app/base/app_settings.h"

#include "app/vocabulary/vocabulary.h"

#include <QtCore/QDir>
#include <QtCore/QHash>
#include <QtCore/QScopedValueRollback>

#include <cmath>
#include <limits>

namespace dj::dbase {

namespace {

constexpr int kCoverColumn = COLUMN_coverimage;

HPlaylistDatabase* library() { return HPlaylistDatabase::getInstance(); }

// Each Length is read under the track's read lock and folded in with addShownLength; null entries
// add nothing.
int summedLength(const TrackList& tracks)
{
    int total = 0;
    for (const TrackPtr& track : tracks) {
        if (!track)
            continue;
        total = addShownLength(
            total, track->readLocked([](const auto& columns, bool, bool) { return columns[COLUMN_length]; }));
    }
    return total;
}

}  // namespace

// The model starts from the library's list under key 0 and the current key notation; the three
// connections keep the cover cells, the list and the Key column current.
SearchTableModel::SearchTableModel(QObject* parent, int channel) : QAbstractItemModel(parent), m_channel(channel)
{
    registerTrackMetaTypes();
    registerTrackItemPainter();
    HPlaylistDatabase* db = library();
    m_list = db->trackList(0);
    m_keyNames = global_settings.general.get().tonality_standard_notation;
    connect(db, &HPlaylistDatabase::updateCoverForTrack, this, &SearchTableModel::updateCoverForTrack);
    connect(db, &HPlaylistDatabase::trackListChanged, this, &SearchTableModel::trackListReplaced);
    connect(&global_settings, &app_settings::settings_changed, this, &SearchTableModel::settingsChanged);
}

SearchTableModel::~SearchTableModel() = default;

QModelIndex SearchTableModel::index(int row, int column, const QModelIndex& parent) const
{
    // No index carries a pointer: a cell is found by its row in shownList() alone.
    if (!hasIndex(row, column, parent) || row >= rowCount())
        return QModelIndex();
    return createIndex(row, column, nullptr);
}

QModelIndex SearchTableModel::parent(const QModelIndex&) const { return QModelIndex(); }

int SearchTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(shownList().size());
}

int SearchTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

Qt::ItemFlags SearchTableModel::flags(const QModelIndex& index) const
{
    // The invalid index is the table's root, no cell: Qt's item views and its
    // model checker take flags there as drop-enabled or none at all.
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;
}

void SearchTableModel::UpdateData() { announceLayout(); }

void SearchTableModel::UpdateData(TrackList tracks)
{
    // Channel 0 maps against the model's own copy, so rows match what the views were told; other
    // channels read the library's list for that channel.
    const TrackList rows = m_channel == 0 ? m_list : library()->trackList(m_channel);
    QHash<QString, int> rowOfPath;
    rowOfPath.reserve(rows.size());
    // Example: paths A, B, A give A→2 and B→1, the later row of a path overwriting the earlier
    // one, so a track with path A refreshes row 2 only.
    for (int row = 0; row < rows.size(); ++row) {
        if (rows.at(row))
            rowOfPath.insert(rows.at(row)->column(COLUMN_absolute_path), row);
    }
    for (const TrackPtr& track : tracks) {
        if (!track)
            continue;
        const auto found = rowOfPath.constFind(track->column(COLUMN_absolute_path));
        if (found == rowOfPath.cend())
            continue;
        m_totalStale = true;
        const QModelIndex first = index(*found, 0);
        const QModelIndex last = index(*found, ColumnCount - 1);
        // index() is invalid past the shown rows, so a matched row that the views do not have is
        // never announced.
        if (first.isValid() && last.isValid())
            emit dataChanged(first, last);
    }
}

void SearchTableModel::updateTableView() { clear(); }

void SearchTableModel::clear() { showList(TrackList()); }

int SearchTableModel::GetTotalSeconds() const
{
    // The sum covers m_list, the main list, even while a search is shown.
    if (m_totalStale) {
        m_totalSeconds = summedLength(m_list);
        m_totalStale = false;
    }
    return m_totalSeconds;
}

const TrackList& SearchTableModel::shownList() const { return searching() ? m_searchTracks : m_list; }

void SearchTableModel::showList(TrackList list)
{
    beginResetModel();
    {
        // With m_writing raised, a trackListChanged for key 0 that comes during this write does
        // not run reloadList inside the reset; the rollback lowers the flag when the block ends.
        const QScopedValueRollback writing(m_writing, true);
        library()->setTrackList(0, list);
    }
    m_list = std::move(list);
    m_totalStale = true;
    endResetModel();
    prepareLibrarySearch();
}

void SearchTableModel::reloadList()
{
    beginResetModel();
    m_list = library()->trackList(0);
    m_totalStale = true;
    endResetModel();
    prepareLibrarySearch();
}

void SearchTableModel::announceLayout()
{
    // No persistent index moves: the views only read the rows again and repaint.
    emit layoutAboutToBeChanged();
    emit layoutChanged();
}

void SearchTableModel::settingsChanged(SettingsCategory_enum category)
{
    if (category != SETTINGS_general)
        return;
    const bool keyNames = global_settings.general.get().tonality_standard_notation;
    // An unchanged notation leaves the Key cells as they are, so nothing is announced.
    if (keyNames == m_keyNames)
        return;
    m_keyNames = keyNames;
    announceColumn(COLUMN_key);
}

void SearchTableModel::announceColumn(int column)
{
    const int rows = rowCount();
    if (rows > 0)
        emit dataChanged(index(0, column), index(rows - 1, column));
}

void SearchTableModel::trackListReplaced(int key)
{
    // Only key 0 is shown, and the model's own write through showList is skipped.
    if (key == 0 && !m_writing)
        reloadList();
}

void SearchTableModel::startLoad(CATEGORY category, const QString& folder, const QString& playlist, const QString& tag,
                                 bool emptyTable, bool noticeNow)
{
    // Without emptyTable the rows stay, taken again from key 0, until the result arrives.
    if (emptyTable)
        showList(TrackList());
    else
        reloadList();
    // updateTrackFiles and sendLoadingNotif compare each result's folder against this tag.
    library()->m_loadRequestTag = tag;
    // The worker is created and started on the first load only; later loads hand the same worker
    // the new request through init.
    if (!m_scanWorker) {
        m_scanWorker = std::make_unique<ScanTracksFolderWorker>();
        m_scanWorker->init(category, folder, playlist);
        registerTrackMetaTypes();
        connect(m_scanWorker.get(), &ScanTracksFolderWorker::updateTracksTable, this,
                &SearchTableModel::updateTrackFiles);
        connect(m_scanWorker.get(), &ScanTracksFolderWorker::notifyLoadingMessage, this,
                &SearchTableModel::sendLoadingNotif);
        connect(m_scanWorker.get(), &QThread::finished, this, &SearchTableModel::filterDirThreadFinished);
        m_scanWorker->StartThreadQueued();
    } else {
        m_scanWorker->init(category, folder, playlist);
    }
    if (noticeNow)
        emit sendLoadingMessage(tr("Loading files.Please wait..."));
}

void SearchTableModel::updateTrackFiles(TrackList tracks, QString selectedDir)
{
    // A cleared tag gives every request up (an empty path would name the
    // current folder).
    const QString tag = library()->m_loadRequestTag;
    // The folders are compared as directories, not as raw text, so a trailing separator does not
    // reject a result.
    if (tag.isEmpty() || QDir(tag) != QDir(selectedDir))
        return;
    emit sendLoadingMessage(QString());
    showList(std::move(tracks));
    announceLayout();
    emit updateTable();
}

void SearchTableModel::filterDirThreadFinished() { qCDebug(lcLibraryModels) << "filter dir thread finished"; }

void SearchTableModel::sendLoadingNotif(QString selectedDir)
{
    if (library()->m_loadRequestTag == selectedDir)
        emit sendLoadingMessage(tr("Loading files.Please wait..."));
}

void SearchTableModel::updateCoverForTrack(QString, QSize resolution, QVariant data)
{
    if (resolution != CoverSize)
        return;
    bool isRow = false;
    // The row travels in the cover request's data; a value that is not an int names no row.
    const int row = data.toInt(&isRow);
    if (!isRow)
        return;
    // A row past the current shown list gives an invalid index and is dropped.
    const QModelIndex cell = index(row, kCoverColumn);
    if (cell.isValid())
        emit dataChanged(cell, cell);
}

}  // namespace dj::dbase

#include "moc_search_table_model.cpp"

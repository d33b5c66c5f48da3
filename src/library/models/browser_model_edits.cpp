// The browser tree's drag and drop, and the edits of its playlist-file and
// favourite-folder nodes.
#include "library/models/browser_model.h"

#include "app/base/folders.h"
#include "app/base/universal_separators.h"
#include "library/db/playlist_database.h"
#include "library/models/browser_tree_item.h"
#include "library/models/types/browser_category.h"
#include "library/models/types/playlist_formats.h"
#include "library/models/types/supported_files.h"

#include <QtCore/QMimeData>

namespace dj::dbase {

namespace {

HPlaylistDatabase* libraryObject() { return HPlaylistDatabase::getInstance(); }

QString absolutePathOf(const BrowserTreeItem* node)
{
    return toUniversalSeparators(node->fileInfo.absoluteFilePath());
}

// The row of the root node that `index` lies under.
int rootRowOf(QModelIndex index)
{
    while (index.parent().isValid())
        index = index.parent();
    return index.row();
}

}  // namespace

// text/plain carries a dragged favourite's row (see mimeData) and text/uri-list carries dropped
// files; dropMimeData checks for URLs first.
QStringList BrowserModel::mimeTypes() const
{
    return {QStringLiteral("text/plain"), QStringLiteral("text/uri-list")};
}

QMimeData* BrowserModel::mimeData(const QModelIndexList& indexes) const
{
    // Only the last index in column 0 counts, so a selection of several rows drags just its last
    // row; with none in column 0 the text is "-1", which moveFavourite rejects as out of range.
    int row = -1;
    for (const QModelIndex& index : indexes) {
        if (index.column() == 0)
            row = index.row();
    }
    auto* data = new QMimeData;
    data->setText(QString::number(row));
    return data;
}

// Only moves are offered, and dropMimeData refuses any other action.
Qt::DropActions BrowserModel::supportedDropActions() const { return Qt::MoveAction; }

bool BrowserModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int, const QModelIndex& parent)
{
    // URLs win over text when both are present. Either way relayout runs and true is returned,
    // even when the drop changed nothing. The column argument is not used.
    if (!data || !parent.isValid() || action != Qt::MoveAction)
        return false;
    if (data->hasUrls())
        DropOnPlaylist(parent, data->urls());
    else if (!data->text().isEmpty())
        moveFavourite(data->text(), row, parent);
    relayout();
    return true;
}

// A dragged favourite folder moves among the favourite folders only: a text
// that is not the row of one moves nothing, and a drop on a fixed node puts
// it at the first favourite row.
void BrowserModel::moveFavourite(const QString& text, int row, const QModelIndex& parent)
{
    const QList<BrowserTreeItem*> nodes = m_rootItem->getChildren();
    bool number = false;
    const int source = text.toInt(&number, 10);
    if (!number || source < 0 || source >= nodes.size() || nodes.at(source)->category != CATEGORY_favourite_folder)
        return;
    // Walks back from the source to the first row of the favourite block that follows the fixed
    // nodes: with seven fixed rows and a source of 9, it steps 9, 8, 7 and stops because row 6
    // ("History") is not a favourite.
    int firstFavourite = source;
    while (firstFavourite > 0 && nodes.at(firstFavourite - 1)->category == CATEGORY_favourite_folder)
        --firstFavourite;
    // A drop on a nested node counts as a drop on its root row. On a root node, a position between
    // rows (row >= 0) wins over the target's own row.
    int destination = parent.parent().isValid() ? rootRowOf(parent) : (row >= 0 ? row : parent.row());
    // Clamped into the favourite block: with favourites at rows 7 to 9, a drop on "Playlists" (row
    // 3) becomes 7.
    destination = qBound(firstFavourite, destination, int(nodes.size()) - 1);
    if (destination != source) {
        // beginMoveRows takes the row the item lands before, in the old numbering, so a downward
        // move adds one: moving row 7 to row 9 passes 10.
        beginMoveRows(QModelIndex(), source, source, QModelIndex(), destination > source ? destination + 1 : destination);
        BrowserTreeItem* moved = nodes.at(source);
        m_rootItem->removeItem(source);
        m_rootItem->insertItem(destination, moved);
        // The record of shown children is refreshed inside the move, so it already matches what
        // endMoveRows announces.
        m_shown.insert(m_rootItem, m_rootItem->getChildren());
        endMoveRows();
    }
    // When nothing moved, destination equals source, so the favourite's unchanged row is selected.
    emit selectIndex(index(destination, 0), false);
}

QString BrowserModel::dropTargetPath(const QModelIndex& target) const
{
    // "My Party" has no file of its own in the tree; its playlist lives at the party playlist
    // path.
    return nodeOf(target)->category == CATEGORY_my_party ? get_party_playlist_path() : filePath(target);
}

void BrowserModel::DropOnPlaylist(const QModelIndex& target, const QList<QUrl>& urls)
{
    if (!target.isValid())
        return;
    const BrowserTreeItem* node = nodeOf(target);
    const int kind = node->category;
    if (kind != CATEGORY_playlist_file && kind != CATEGORY_playlists && kind != CATEGORY_my_party)
        return;
    // The track table lists an XSPF playlist through its file object, which
    // gives no entry paths: the dropped tracks would never show there.
    if (kind == CATEGORY_playlist_file && getFormat(node->fileInfo) == PLAYLIST_XSPF) {
        emit selectIndex(target, false);
        return;
    }
    HPlaylistDatabase* db = libraryObject();
    // The channel's list is emptied first, so a new playlist holds only the dropped tracks and an
    // existing one holds its stored tracks followed by them.
    db->setTrackList(m_channel, {});
    const bool party = kind == CATEGORY_my_party;
    const bool underPlaylists = node->parent() && node->parent()->category == CATEGORY_playlists;
    // Only a node directly under "Playlists", or "My Party" itself, saves into an existing file;
    // the "Playlists" node and any playlist file not directly under it ask for a new playlist.
    const bool newPlaylist = !party && !underPlaylists;
    if (newPlaylist) {
        // Cleared first, so a slot that sets nothing reads as a cancel.
        m_dropPlaylistName.clear();
        emit showSavePlaylistDlg();
    } else {
        const QString path = dropTargetPath(target);
        // Loads the playlist's stored tracks into the channel's list; the dropped tracks are
        // appended after them.
        db->FillPlaylistTracks(path, m_channel);
        m_dropPlaylistName = node->fileInfo.completeBaseName();
        m_dropPlaylistFormat = getFormat(QFileInfo(path));
    }
    if (m_dropPlaylistName.isEmpty()) {
        emit selectIndex(target, false);
        return;
    }
    TrackList tracks = db->trackList(m_channel);
    // Remote URLs, non-track files and paths the library has no track for are skipped without
    // notice; a file dropped twice is appended twice.
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString path = toUniversalSeparators(url.toLocalFile());
        if (!isTrack(path))
            continue;
        if (const TrackPtr track = db->m_allTracksValue(path))
            tracks.append(track);
    }
    db->setTrackList(m_channel, tracks);
    // The returned path names the saved file, and a new playlist's node is made to point at it.
    const QString saved = db->SavePlaylist(m_dropPlaylistFormat, m_dropPlaylistName, m_channel, party);
    // An existing playlist already has its node, so only the target is selected again.
    if (!newPlaylist) {
        emit selectIndex(target, false);
        return;
    }
    // The new node goes under the drop target ("Playlists"); an empty saved path gives an invalid
    // index, and then nothing is expanded or selected.
    const QModelIndex added = AppendNewPlaylistFile(saved, target);
    if (added.isValid()) {
        emit expandIndex(target);
        emit selectIndex(added, true);
    }
}

QModelIndex BrowserModel::AppendNewPlaylistFile(const QString& path, const QModelIndex& parent)
{
    if (!parent.isValid() || path.isEmpty())
        return QModelIndex();
    BrowserTreeItem* parentNode = nodeOf(parent);
    rowCount(parent);  // a first fill-in happens before the addition
    // The id is one third of the entries GetPlayLists returns, taken before the addition: 12
    // entries give "4".
    const QString idText = QString::number(libraryObject()->GetPlayLists().size() / 3);
    // A path already shown under the parent is not added twice; the row of the existing node is
    // returned instead.
    if (const BrowserTreeItem* existing = parentNode->GetChildWithPath(toUniversalSeparators(path))) {
        relayout();
        return index(existing->Row(), 0, parent);
    }
    auto* node = new BrowserTreeItem(parentNode);
    node->category = CATEGORY_playlist_file;
    node->idText = idText;
    node->fileInfo = QFileInfo(path);
    node->fileInfo.setCaching(true);
    insertChild(parentNode, node);
    relayout();
    return index(node->Row(), 0, parent);
}

void BrowserModel::DeletePlaylistFile(const QModelIndex& parent, const QModelIndex& item)
{
    // The item must be a direct child of parent; otherwise nothing happens.
    if (!parent.isValid() || !item.isValid() || item.parent() != parent)
        return;
    removeChild(nodeOf(parent), item.row());
    relayout();
    // A full reset follows the removal, so every view drops its indexes and selection.
    beginResetModel();
    endResetModel();
}

void BrowserModel::ClearPlaylistFiles(const QString& path)
{
    BrowserTreeItem* playlists = rootChildOfCategory(CATEGORY_playlists);
    if (!playlists)
        return;
    const QString wanted = toUniversalSeparators(path);
    // Walks the rows from the end, so a removal does not shift the rows still to be visited.
    for (int row = playlists->ChildrenCount() - 1; row >= 0; --row) {
        if (wanted.isEmpty() || absolutePathOf(playlists->child(row)) == wanted)
            removeChild(playlists, row);
    }
}

void BrowserModel::RenamePlaylistFile(const QModelIndex& parent, const QModelIndex& item, const QString& newName)
{
    BrowserTreeItem* parentNode = nodeOf(parent);
    const int row = item.row();
    if (!parent.isValid() || row < 0 || row >= parentNode->ChildrenCount())
        return;
    BrowserTreeItem* node = parentNode->child(row);
    const QString folder = node->fileInfo.absolutePath();
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    // Keeps the old folder in its canonical form; canonicalFilePath is empty for a missing folder,
    // and then the folder as stored is used. For example, folder /a/b and x.m3u give /a/b/x.m3u.
    node->fileInfo = QFileInfo((canonical.isEmpty() ? folder : canonical) + QLatin1Char('/') + newName);
    const QModelIndex changed = index(row, 0, parent);
    emit dataChanged(changed, changed);
    relayout();
}

void BrowserModel::AppendFavoriteFolder(const QString& path)
{
    const QString folder = toUniversalSeparators(path);
    auto* node = new BrowserTreeItem(m_rootItem);
    node->category = CATEGORY_favourite_folder;
    node->expandable = true;
    node->fileInfo = QFileInfo(folder);
    node->fileInfo.setCaching(true);
    node->displayName = QDir(folder).dirName();

    // Always appended after the last root row, which keeps the favourites one block at the end.
    const int row = m_rootItem->ChildrenCount();
    beginInsertRows(QModelIndex(), row, row);
    m_rootItem->AppendChild(node);
    m_shown.insert(m_rootItem, m_rootItem->getChildren());
    const QStringList stored = libraryObject()->GetFavoriteFolderList();
    QString id;
    bool known = false;
    // The stored list is read in triples of id, path and name, and a trailing incomplete triple is
    // skipped. A stored entry with the same path lends its id; otherwise the folder is added and
    // the returned id is kept.
    for (qsizetype k = 0; k + 2 < stored.size() && !known; k += 3) {
        if (stored.at(k + 1) == folder) {
            id = stored.at(k);
            known = true;
        }
    }
    node->idText = known ? id : libraryObject()->AddFavoriteFolder(folder, node->displayName);
    endInsertRows();
    relayout();
}

void BrowserModel::RemoveFavoriteFolder(const QModelIndex& index)
{
    // index.row() is read as a row of the root, whatever the index's parent is.
    const int row = index.row();
    if (!index.isValid() || row >= m_rootItem->ChildrenCount())
        return;
    const BrowserTreeItem* node = m_rootItem->child(row);
    if (node->category != CATEGORY_favourite_folder)
        return;
    // The database entry is removed by path and id while the node is still in the tree.
    libraryObject()->RemoveFavoriteFolder(absolutePathOf(node), node->idText);
    removeChild(m_rootItem, row);
    relayout();
}

void BrowserModel::ClearFavoriteFolders()
{
    for (int row = m_rootItem->ChildrenCount() - 1; row >= 0; --row) {
        if (m_rootItem->child(row)->category == CATEGORY_favourite_folder)
            removeChild(m_rootItem, row);
    }
}

void BrowserModel::RenameFavoriteFolder(const QString& newName, const QModelIndex& index, bool treeOnly)
{
    const int row = index.row();
    if (!index.isValid() || row >= m_rootItem->ChildrenCount())
        return;
    BrowserTreeItem* node = m_rootItem->child(row);
    if (node->category != CATEGORY_favourite_folder)
        return;
    if (!treeOnly)
        libraryObject()->RenameFavoriteFolder(absolutePathOf(node), newName);
    node->displayName = newName;
    // this->index is needed because the parameter named index hides the member function.
    const QModelIndex changed = this->index(row, 0);
    emit dataChanged(changed, changed);
    relayout();
}

}  // namespace dj::dbase

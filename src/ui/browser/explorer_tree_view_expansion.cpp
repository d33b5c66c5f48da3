// The source tree's expansions: the queue of expansions waiting for a
// node's children, the folder checks in the pool, the artist and genre
// nodes of an empty library, and mounted or unmounted volumes.
#include "ui/browser/explorer_tree_view.h"

#include "library/db/genres_loader.h"
#include "library/db/playlist_database.h"
#include "library/models/browser_model.h"
#include "library/models/browser_tree_item.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QDebug>
#include <QtCore/QFileInfo>
#include <QtCore/QFileSystemWatcher>
#include <QtCore/QThreadPool>

#include <atomic>

namespace dj::view {

namespace {

using dbase::BrowserModel;
using dbase::BrowserTreeItem;

// Function pointer read on a pool thread by concurentCheckToPopulate and set from
// setFolderCheckHook on another thread, hence atomic. When non-null it is called with each folder
// path before that folder is examined.
std::atomic<ExplorerTreeView::FolderCheckHook> g_checkHook{nullptr};

// The kinds whose folder the library's folder watcher follows while open.
bool watchedKind(int kind)
{
    // itemExpanded and itemCollapsed both ask this, so the watcher's addPath and removePath stay
    // paired for the same kinds of node.
    return kind == dbase::CATEGORY_folder || kind == dbase::CATEGORY_favourite_folder || kind == 13;
}

// `index` is the row first..last under `parent`, or lies below one of them.
bool liesIn(QModelIndex index, const QModelIndex& parent, int first, int last)
{
    // Walks up from `index` through its parents. For example, a node at row 4 under row 2 of
    // `parent`, with first 1 and last 3, matches at its row-2 ancestor. The loop ends at the
    // invalid root index and then answers false.
    for (; index.isValid(); index = index.parent()) {
        if (index.parent() == parent && index.row() >= first && index.row() <= last)
            return true;
    }
    return false;
}

}  // namespace

// Every handler here goes through this. Invalid indexes and indexes of another model give null, so
// internalPointer is only cast when the index belongs to m_model.
BrowserTreeItem* ExplorerTreeView::nodeOf(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != m_model)
        return nullptr;
    return static_cast<BrowserTreeItem*>(index.internalPointer());
}

// ---- Expansion requests ----------------------------------------------------

void ExplorerTreeView::addIndexToBeExpanded(const QModelIndex& index)
{
    // Called on a branch-arrow press or a double-click before the base class expands. A node that
    // is not ours or is already open needs nothing.
    BrowserTreeItem* node = nodeOf(index);
    if (!node || isExpanded(index))
        return;
    // A node still loading its children is queued with a persistent index. Its
    // expandItemAfterPopulating signal then calls expandIndexofItem. UniqueConnection keeps
    // repeated clicks from connecting twice.
    if (node->populating) {
        node->expandPending = true;
        connect(node, &BrowserTreeItem::expandItemAfterPopulating, this, &ExplorerTreeView::expandIndexofItem,
                Qt::UniqueConnection);
        m_expansionQueue.insert(node, QPersistentModelIndex(index));
        m_model->UpdateLayout();
        qDebug() << "Added item to expand queue";
    }
    // A node with a path also gets a background check of whether its folder changed since
    // lastModified. result_ready may then mark its children stale.
    if (!node->path.isEmpty())
        startFolderCheck(node->path, node->lastModified, index);
    // The static repopulate flags are used up by the first artist or genre node opened after they
    // were set. Clearing childrenReady makes the model load that node's children again once.
    if (node->category == dbase::CATEGORY_artist && BrowserTreeItem::repopulate_artists) {
        node->childrenReady = false;
        BrowserTreeItem::repopulate_artists = false;
    } else if (node->category == dbase::CATEGORY_genre && BrowserTreeItem::repopulate_genres) {
        node->childrenReady = false;
        BrowserTreeItem::repopulate_genres = false;
    }
}

void ExplorerTreeView::expandIndexofItem(BrowserTreeItem* itemToExpand)
{
    // Disconnected first, so a later emission does not call back for a node already handled. A
    // node no longer in the queue, for example one dropped by dropRemovedEntries, is ignored.
    disconnect(itemToExpand, &BrowserTreeItem::expandItemAfterPopulating, this, &ExplorerTreeView::expandIndexofItem);
    const auto queued = m_expansionQueue.constFind(itemToExpand);
    if (queued == m_expansionQueue.cend())
        return;
    const QPersistentModelIndex index = queued.value();
    // A node at a reused address is not the queued one.
    if (nodeOf(index) == itemToExpand)
        expand(index);
    // The entry goes whether or not the expansion happened, so a node at a reused address never
    // meets an old entry.
    m_expansionQueue.remove(itemToExpand);
    m_model->UpdateLayout();
    qDebug() << "Removed item from expand queue";
}

void ExplorerTreeView::expandIndex(QModelIndex index) { expand(index); }

void ExplorerTreeView::itemExpanded(QModelIndex index)
{
    BrowserTreeItem* node = nodeOf(index);
    if (!node)
        return;
    // Open folders are added to the library's folder watcher, so changes on disk are seen while
    // the node is shown.
    if (watchedKind(node->category)) {
        const QString path = index.data(BrowserModel::FilePathRole).toString();
        qDebug() << "add path" << path;
        if (!path.isEmpty())
            dbase::HPlaylistDatabase::getInstance()->folderWatcher()->addPath(path);
    }
    // A node opened by any route no longer needs its queued expansion.
    if (m_expansionQueue.contains(node))
        leaveExpansionQueue(node);
}

void ExplorerTreeView::itemCollapsed(QModelIndex index)
{
    BrowserTreeItem* node = nodeOf(index);
    if (!node || !watchedKind(node->category))
        return;
    // The same FilePathRole is read as on expand, so the path removed is the one that was added.
    const QString path = index.data(BrowserModel::FilePathRole).toString();
    qDebug() << "remove path" << path;
    if (!path.isEmpty())
        dbase::HPlaylistDatabase::getInstance()->folderWatcher()->removePath(path);
}

void ExplorerTreeView::leaveExpansionQueue(BrowserTreeItem* node)
{
    // Leaves the queue without expanding, unlike expandIndexofItem.
    disconnect(node, &BrowserTreeItem::expandItemAfterPopulating, this, &ExplorerTreeView::expandIndexofItem);
    m_expansionQueue.remove(node);
    qDebug() << "Removed item from expand queue";
}

// ---- Entries of nodes the model deletes --------------------------------------

void ExplorerTreeView::dropRemovedEntries(const QModelIndex& parent, int first, int last)
{
    // Erases entries whose index is already invalid or lies in rows first..last under `parent`, so
    // neither map later reaches a node the model deletes. erase returns the next iterator, so
    // nothing is skipped.
    for (auto it = m_expansionQueue.begin(); it != m_expansionQueue.end();) {
        if (!it.value().isValid() || liesIn(it.value(), parent, first, last))
            it = m_expansionQueue.erase(it);
        else
            ++it;
    }
    for (auto it = m_pendingChecks.begin(); it != m_pendingChecks.end();) {
        if (!it.value().isValid() || liesIn(it.value(), parent, first, last))
            it = m_pendingChecks.erase(it);
        else
            ++it;
    }
}

// After a layout change an index may have moved off its node (a rebuilt
// list) or become invalid: the entry goes, its node may be deleted next.
void ExplorerTreeView::dropStaleEntries()
{
    for (auto it = m_expansionQueue.begin(); it != m_expansionQueue.end();) {
        // Expansion entries are keyed by node pointer, so an index that now points at another node
        // also goes. Pending checks are keyed by path, so only their validity is tested.
        if (nodeOf(it.value()) != it.key())
            it = m_expansionQueue.erase(it);
        else
            ++it;
    }
    for (auto it = m_pendingChecks.begin(); it != m_pendingChecks.end();) {
        if (!it.value().isValid())
            it = m_pendingChecks.erase(it);
        else
            ++it;
    }
}

void ExplorerTreeView::dropAllEntries()
{
    m_expansionQueue.clear();
    m_pendingChecks.clear();
}

// ---- Folder checks -------------------------------------------------------------

void ExplorerTreeView::setFolderCheckHook(FolderCheckHook hook) { g_checkHook = hook; }

// Runs on a pool thread. It reports a change only when the path is still a directory and its
// modification time differs from the stored one; a folder deleted meanwhile gives false.
FutureResult ExplorerTreeView::concurentCheckToPopulate(QString path, QDateTime time)
{
    if (const FolderCheckHook hook = g_checkHook.load())
        hook(path);
    const QFileInfo folder(path);
    return {path, folder.isDir() && folder.lastModified() != time};
}

// The watcher follows one future at a time, and setFuture drops the previous one. The previous
// path's entry would never get a result, so it is removed. Restarting the same path only replaces
// its index.
void ExplorerTreeView::startFolderCheck(const QString& path, const QDateTime& time, const QModelIndex& index)
{
    // The check followed so far is dropped with its entry.
    if (!m_followedCheck.isEmpty() && m_followedCheck != path)
        m_pendingChecks.remove(m_followedCheck);
    m_followedCheck = path;
    m_pendingChecks.insert(path, QPersistentModelIndex(index));
    m_checkWatcher.setFuture(
        QtConcurrent::run(QThreadPool::globalInstance(), &ExplorerTreeView::concurentCheckToPopulate, path, time));
}

void ExplorerTreeView::result_ready(int index)
{
    // `index` is the position of the result in the watcher's current future. The entry is found by
    // the result's path.
    const FutureResult result = m_checkWatcher.resultAt(index);
    const auto pending = m_pendingChecks.constFind(result.path);
    if (pending == m_pendingChecks.cend())
        return;
    BrowserTreeItem* node = nodeOf(pending.value());
    // The entry is erased before the node is tested, so a check whose node vanished leaves nothing
    // behind.
    m_pendingChecks.erase(pending);
    if (result.path == m_followedCheck)
        m_followedCheck.clear();
    if (!node)
        return;
    // A node still loading is not reset mid-load. A changed folder has its children marked for
    // reload, and UpdateLayout shows it.
    if (result.changed && !node->populating)
        node->childrenReady = false;
    m_model->UpdateLayout();
}

// ---- Artist and genre nodes ------------------------------------------------------

void ExplorerTreeView::updateGenresArtists()
{
    dbase::HPlaylistDatabase* db = dbase::HPlaylistDatabase::getInstance();
    const QStringList genres = db->genresLoader()->GetGenres();
    const QStringList artists = db->GetArtists();
    QModelIndex soundLibraries;
    // The sound-libraries root is found by category, not by row. Its row 0 is taken as the artist
    // node and row 1 as the genre node.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QModelIndex root = m_model->index(row, 0);
        if (root.data(BrowserModel::CategoryRole).toInt() == dbase::CATEGORY_sound_libraries) {
            soundLibraries = root;
            break;
        }
    }
    if (soundLibraries.isValid()) {
        // An empty list marks that node's children not ready and clears its repopulate flag, so
        // the node reloads when next shown.
        if (artists.isEmpty()) {
            if (BrowserTreeItem* artist = nodeOf(m_model->index(0, 0, soundLibraries)))
                artist->childrenReady = false;
            BrowserTreeItem::repopulate_artists = false;
        }
        if (genres.isEmpty()) {
            if (BrowserTreeItem* genre = nodeOf(m_model->index(1, 0, soundLibraries)))
                genre->childrenReady = false;
            BrowserTreeItem::repopulate_genres = false;
        }
    }
    // The timer is stopped only once both lists have entries; while either is empty, it keeps
    // calling here.
    if (!artists.isEmpty() && !genres.isEmpty() && m_listTimer)
        m_listTimer->stop();
}

// ---- Volumes -----------------------------------------------------------------------

void ExplorerTreeView::MacVolumesChanged(QString)
{
    // The database map is refreshed before the model rebuilds its drive nodes, which read it.
    dbase::HPlaylistDatabase::getInstance()->UpdateDataBaseMap();
    m_model->UpdateDrives(false);
}

}  // namespace dj::view

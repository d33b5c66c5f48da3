/*
 * Presents a tree of BrowserTreeItem nodes as a one-column Qt item model whose top-level rows are
 * the root's children. m_shown holds, for each node whose children a view has counted, the child
 * list the views were last told of. announceChildren compares that list with the node's current
 * children and sends removals and insertions. rebuild instead moves persistent indexes by file
 * path inside a layout change. Children a node detaches are deleted through reclaim or forget once
 * no view shows them. m_busy marks the nodes whose updateItemView the model itself caused.
 */
#include "library/models/browser_model.h"

#include "app/base/universal_separators.h"
#include "library/db/playlist_database.h"
#include "library/models/browser_tree_item.h"
#include "library/models/listing/dir_thread.h"
#include "library/models/types/browser_category.h"
#include "library/models/types/playlist_formats.h"

#include <QtCore/QDebug>
#include <QtCore/QMetaObject>
#include <QtCore/QSet>
#include <QtGui/QBrush>

#include <utility>

namespace dj::dbase {

namespace {

// A function-local static, default-constructed; ReloadItunesDatabse calls it only when it tests
// true.
BrowserModel::Notice& notImplementedNotice()
{
    static BrowserModel::Notice notice;
    return notice;
}

// The library lists whose fill-in replaces the children at once.
bool rebuildsAtOnce(int category)
{
    // In countChildren these categories go through queueRebuild, not through populate.
    switch (category) {
    case CATEGORY_history:
    case CATEGORY_playlists:
    case CATEGORY_genre:
    case CATEGORY_sound_libraries:
    case CATEGORY_recordings:
    case CATEGORY_artist: return true;
    default: return false;
    }
}

// The final target of a symbolic link; empty for a link loop.
QFileInfo resolvedInfo(QFileInfo info)
{
    // Paths already followed; meeting one again means a loop, answered with an empty QFileInfo.
    QSet<QString> seen;
    while (info.isSymLink()) {
        const QString link = info.absoluteFilePath();
        if (seen.contains(link))
            return QFileInfo();
        seen.insert(link);
        const QString target = info.symLinkTarget();
        // A link whose target cannot be read also ends with an empty QFileInfo.
        if (target.isEmpty())
            return QFileInfo();
        info = QFileInfo(target);
    }
    return info;
}

}  // namespace

void BrowserModel::setNotImplementedNotice(Notice notice) { notImplementedNotice() = std::move(notice); }

void qt_setDirModelShouldNotStat(BrowserModel* model)
{
    if (model)
        model->m_shouldNotStat = true;
}

BrowserModel::BrowserModel(QObject* parent, int channel) : QAbstractItemModel(parent), m_channel(channel)
{
    init();
}

BrowserModel::BrowserModel(const QStringList& nameFilters, QFlags<QDir::Filter>, QFlags<QDir::SortFlag>,
                           QObject* parent)
    : QAbstractItemModel(parent)
{
    init();
    // Replaces the format filters init appended; an empty list becomes "*".
    m_nameFilters = nameFilters.isEmpty() ? QStringList{QStringLiteral("*")} : nameFilters;
}

BrowserModel::BrowserModel(BrowserModel&, QObject* parent) : QAbstractItemModel(parent) { init(); }

BrowserModel::~BrowserModel() { delete m_rootItem; }

void BrowserModel::init()
{
    // The root is filled in at once and its children recorded in m_shown, so the top-level rows
    // count as already announced.
    m_rootItem = new BrowserTreeItem(nullptr);
    m_rootItem->isRoot = true;
    m_rootItem->populate(true);
    // Children detached while filling in the root are deleted directly, since no view knows of
    // them.
    qDeleteAll(m_rootItem->takeDetached());
    m_shown.insert(m_rootItem, m_rootItem->getChildren());

    m_dirFilters = QDir::Dirs | QDir::Files | QDir::Drives | QDir::AllDirs | QDir::NoDotAndDotDot;
    m_dirSort = QDir::Name;
    for (const QString& format : getFormatStringList())
        m_nameFilters.append(QStringLiteral("*.") + format);

    qRegisterMetaType<BrowserTreeInfoPtr>("BrowserTreeInfoPtr");
    // Without the database's DirThread, no listing result reaches DirReady.
    if (DirThread* lister = HPlaylistDatabase::getInstance()->dirThread())
        connect(lister, &DirThread::itemReady, this, &BrowserModel::DirReady);
}

BrowserTreeItem* BrowserModel::nodeOf(const QModelIndex& index) const
{
    // An invalid index stands for the root; every valid index carries its node as the internal
    // pointer.
    return index.isValid() ? static_cast<BrowserTreeItem*>(index.internalPointer()) : m_rootItem;
}

QModelIndex BrowserModel::indexOfNode(BrowserTreeItem* node) const
{
    // Null and the root both map to the invalid index, the parent of the top-level rows.
    if (!node || node == m_rootItem)
        return QModelIndex();
    return createIndex(node->Row(), 0, node);
}

BrowserTreeItem* BrowserModel::rootChildOfCategory(int category) const
{
    for (BrowserTreeItem* node : m_rootItem->getChildren()) {
        if (node->category == category)
            return node;
    }
    return nullptr;
}

QModelIndex BrowserModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    BrowserTreeItem* node = nodeOf(parent);
    // hasIndex already calls rowCount, which may fill in the node; the row is checked once more
    // against the node itself.
    if (row >= node->ChildrenCount())
        return QModelIndex();
    return createIndex(row, column, node->child(row));
}

QModelIndex BrowserModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return QModelIndex();
    BrowserTreeItem* up = nodeOf(child)->parent();
    // A top-level node's parent is the root, which has no index.
    if (!up || up == m_rootItem)
        return QModelIndex();
    return createIndex(up->Row(), 0, up);
}

int BrowserModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    if (!parent.isValid())
        return m_rootItem->ChildrenCount();
    // rowCount is const in Qt's interface, but counting may fill in the node and record its
    // children, hence the cast.
    return const_cast<BrowserModel*>(this)->countChildren(nodeOf(parent));
}

int BrowserModel::countChildren(BrowserTreeItem* node)
{
    // The first count connects the node's updateItemView and takes its children as the starting
    // snapshot, without row signals, because the view has seen no rows of it yet.
    if (!m_shown.contains(node)) {
        // No view has counted these children yet: fill in at once.
        connect(node, &BrowserTreeItem::updateItemView, this, &BrowserModel::UpdateItemView);
        if (!node->childrenReady)
            node->populate(true);
        reclaim(node);
        m_shown.insert(node, node->getChildren());
    } else if (!node->childrenReady) {
        if (rebuildsAtOnce(node->category))
            queueRebuild(node);
        else
            node->populate(true);  // queues a listing at most
    }
    return node->ChildrenCount();
}

int BrowserModel::columnCount(const QModelIndex& parent) const
{
    // One column at the top level and under column 0; none elsewhere.
    return !parent.isValid() || parent.column() == 0 ? 1 : 0;
}

QVariant BrowserModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const BrowserTreeItem* node = nodeOf(index);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        if (index.column() != 0) {
            qWarning("data: invalid display value column %d", index.column());
            return QVariant();
        }
        QString text = name(index);
        // The loading mark shows only while a listing runs for a node whose expansion is still
        // pending.
        if (node->populating && node->expandPending)
            text += tr("(Loading)");
        return text;
    }
    case FilePathRole: return filePath(index);
    case FileNameRole: return fileName(index);
    case IdTextRole: return node->idText;
    case CategoryRole: return node->category;
    default: return QVariant();
    }
}

QVariant BrowserModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QAbstractItemModel::headerData(section, orientation, role);
    if (section != 0)
        return QVariant();
    if (role == Qt::DisplayRole)
        return tr("FOLDERS");
    if (role == Qt::ForegroundRole)
        return QBrush(Qt::white);
    return QVariant();
}

Qt::ItemFlags BrowserModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags result = QAbstractItemModel::flags(index);
    if (!index.isValid())
        return result;
    result |= Qt::ItemIsDropEnabled;
    if (nodeOf(index)->category == CATEGORY_favourite_folder)
        result |= Qt::ItemIsDragEnabled;
    return result;
}

QString BrowserModel::name(const QModelIndex& index) const
{
    if (!index.isValid())
        return QString();
    const BrowserTreeItem* node = nodeOf(index);
    // A file-system root such as "/" has an empty fileName, so its absolute path is shown instead.
    if (node->fileInfo.isRoot())
        return node->fileInfo.absoluteFilePath();
    if (!node->displayName.isEmpty())
        return node->displayName;
    return node->fileInfo.fileName();
}

QString BrowserModel::fileName(const QModelIndex& index) const
{
    if (!index.isValid())
        return QString();
    const QFileInfo& file = nodeOf(index)->fileInfo;
    // With symlink resolution on, the final target's name is used; a link loop gives an empty
    // name.
    if (m_resolveSymlinks && file.isSymLink())
        return resolvedInfo(file).fileName();
    return name(index);
}

QString BrowserModel::filePath(const QModelIndex& index) const
{
    if (!index.isValid())
        return QString();
    QFileInfo file = nodeOf(index)->fileInfo;
    if (m_resolveSymlinks && file.isSymLink())
        file = resolvedInfo(file);
    // An empty path, as a link loop gives, answers an empty string instead of being made absolute.
    if (file.filePath().isEmpty())
        return QString();
    return toUniversalSeparators(QDir::cleanPath(file.absoluteFilePath()));
}

int BrowserModel::GetRowForNodeName(const QString& nodeName) const
{
    const QList<BrowserTreeItem*> nodes = m_rootItem->getChildren();
    for (int row = 0; row < nodes.size(); ++row) {
        // Compares file names, not display names; the first match wins, and -1 means none.
        if (nodes.at(row)->fileInfo.fileName() == nodeName)
            return row;
    }
    return -1;
}

void BrowserModel::GetCurrentItunesTrackList(const QModelIndex& index, TrackList& tracks) const
{
    if (index.isValid())
        tracks.append(nodeOf(index)->getItunesTracks());
}

void BrowserModel::UpdateDrives(bool)
{
    // An unready explorer node is filled in again at its next count.
    if (BrowserTreeItem* explorer = rootChildOfCategory(CATEGORY_explorer))
        explorer->childrenReady = false;
    relayout();
}

void BrowserModel::RemoveDrive(char drive)
{
    BrowserTreeItem* explorer = rootChildOfCategory(CATEGORY_explorer);
    if (explorer) {
        // removeItem by drive letter does not tell which row left, so the row is the first
        // position where the lists differ: before {C,D,E} and after {C,E} give row 1.
        const QList<BrowserTreeItem*> before = explorer->getChildren();
        explorer->removeItem(drive);
        const QList<BrowserTreeItem*> after = explorer->getChildren();
        if (after.size() < before.size()) {
            int row = 0;
            while (row < after.size() && after.at(row) == before.at(row))
                ++row;
            // Putting the node back lets removeChild bracket its removal with the views' row
            // signals and then forget and delete it.
            explorer->insertItem(row, before.at(row));  // back, to announce its removal
            removeChild(explorer, row);
        }
    }
    relayout();
    emit updateTracksTable();
}

void BrowserModel::UpdateLayout() { relayout(); }

QFileInfo BrowserModel::fileInfo(const QModelIndex& index) const { return nodeOf(index)->fileInfo; }

QIcon BrowserModel::fileIcon(const QModelIndex&) const { return QIcon(); }

QStringList BrowserModel::entryList(const QString& path) const
{
    return QDir(path).entryList(m_nameFilters, m_dirFilters, m_dirSort);
}

QDir::Filters BrowserModel::filter() const { return m_dirFilters; }

QDir::SortFlags BrowserModel::sorting() const { return m_dirSort; }

void BrowserModel::setResolveSymlinks(bool enable) { m_resolveSymlinks = enable; }

bool BrowserModel::resolveSymlinks() const { return m_resolveSymlinks; }

void BrowserModel::setIconProvider(QAbstractFileIconProvider*) {}

void BrowserModel::loadPlaylists() {}

void BrowserModel::ReloadItunesDatabse()
{
    qCritical() << "NOT-IMPLEMENTED: " << "void dj::dbase::BrowserModel::ReloadItunesDatabse()";
    if (notImplementedNotice())
        notImplementedNotice()(QStringLiteral("Not implemented"));
}

void BrowserModel::relayout()
{
    // An empty layout change: views query rows and data again, and no persistent index moves.
    emit layoutAboutToBeChanged();
    emit layoutChanged();
}

// ---- Children that change after the first count ---------------------------

void BrowserModel::UpdateItemView()
{
    auto* node = qobject_cast<BrowserTreeItem*>(sender());
    // Changes the model causes itself, in DirReady and rebuild, are announced there, so this
    // signal is ignored for them.
    if (node && m_busy.contains(node))
        return;  // the model's own call announces it
    // A node no view has counted needs no row signals; the layout change below still makes views
    // query again.
    if (node && m_shown.contains(node))
        announceChildren(node);
    relayout();
}

void BrowserModel::DirReady(BrowserTreeInfoPtr info)
{
    if (!info)
        return;
    // Takes a copy of the nodes waiting on this path, since an announcement may delete nodes and
    // change the hash.
    const QList<BrowserTreeItem*> waiting = BrowserTreeItem::treeItemHash.value(info->path);
    for (BrowserTreeItem* node : waiting) {
        // An earlier node's announcement may have deleted this one.
        if (!BrowserTreeItem::treeItemHash.value(info->path).contains(node))
            continue;
        // The view expands the node only after it learnt of the children.
        const bool expansionWanted = std::exchange(node->expandPending, false);
        // The node's own updateItemView during DirReady is ignored; its announcement follows here
        // instead.
        m_busy.append(node);
        node->DirReady(info);
        m_busy.removeOne(node);
        if (m_shown.contains(node))
            announceChildren(node);
        else
            reclaim(node);
        if (expansionWanted && node->populating)
            node->expandPending = true;  // the listing was not this node's
        else if (expansionWanted && node->childrenReady)
            emit node->expandItemAfterPopulating(node);
    }
}

void BrowserModel::announceChildren(BrowserTreeItem* node)
{
    const QList<BrowserTreeItem*> before = m_shown.value(node);
    const QList<BrowserTreeItem*> after = node->getChildren();
    if (before != after) {
        const QModelIndex parentIndex = indexOfNode(node);
        // The views still see the old children until their removal ends.
        node->clearChildren();
        for (BrowserTreeItem* old : before)
            node->AppendChild(old);
        if (!before.isEmpty()) {
            beginRemoveRows(parentIndex, 0, int(before.size()) - 1);
            node->clearChildren();
            m_shown.insert(node, {});
            endRemoveRows();
        }
        node->clearChildren();
        if (!after.isEmpty()) {
            beginInsertRows(parentIndex, 0, int(after.size()) - 1);
            for (BrowserTreeItem* fresh : after)
                node->AppendChild(fresh);
            m_shown.insert(node, after);
            endInsertRows();
        }
    }
    // Recorded even when nothing changed; detached children are deleted only now that no view
    // shows them.
    m_shown.insert(node, after);
    reclaim(node);
}

void BrowserModel::queueRebuild(BrowserTreeItem* node)
{
    // m_pendingRebuilds holds QPointers, so a node deleted before the queued call is skipped in
    // runRebuilds.
    for (const QPointer<BrowserTreeItem>& pending : std::as_const(m_pendingRebuilds)) {
        if (pending == node)
            return;
    }
    m_pendingRebuilds.append(node);
    // Only one queued runRebuilds is pending at a time; later requests just join the list.
    if (m_rebuildQueued)
        return;
    m_rebuildQueued = true;
    // Queued because countChildren runs inside rowCount, where changing rows would disturb the
    // view's query.
    QMetaObject::invokeMethod(this, &BrowserModel::runRebuilds, Qt::QueuedConnection);
}

void BrowserModel::runRebuilds()
{
    m_rebuildQueued = false;
    const QList<QPointer<BrowserTreeItem>> nodes = std::exchange(m_pendingRebuilds, {});
    for (const QPointer<BrowserTreeItem>& node : nodes) {
        // A node that is no longer shown, or became ready meanwhile, is left alone.
        if (node && m_shown.contains(node) && !node->childrenReady)
            rebuild(node);
    }
}

void BrowserModel::rebuild(BrowserTreeItem* node)
{
    // Persistent, so the parent index given to both layout signals stays the same across the
    // rebuild.
    const QPersistentModelIndex parentIndex(indexOfNode(node));
    emit layoutAboutToBeChanged({parentIndex});
    m_busy.append(node);
    node->populate(true);
    m_busy.removeOne(node);
    const QList<BrowserTreeItem*> fresh = node->getChildren();

    // Fresh children are matched to the old ones by file path.
    QHash<QString, int> rowOfPath;
    rowOfPath.reserve(fresh.size());
    for (int row = 0; row < fresh.size(); ++row)
        rowOfPath.insert(fresh.at(row)->fileInfo.filePath(), row);  // the last of equal paths
    QModelIndexList from;
    QModelIndexList to;
    // For each persistent index below the node, a direct child moves to the fresh child with the
    // same path. A deeper descendant, or a child whose path is gone, becomes invalid.
    for (const QModelIndex& held : persistentIndexList()) {
        auto* item = static_cast<BrowserTreeItem*>(held.internalPointer());
        BrowserTreeItem* child = item;
        while (child && child->parent() != node)
            child = child->parent();
        if (!child || child == node)
            continue;  // not below the rebuilt node
        QModelIndex moved;
        if (child == item) {
            const int row = rowOfPath.value(item->fileInfo.filePath(), -1);
            if (row >= 0)
                moved = createIndex(row, held.column(), fresh.at(row));
        }
        from.append(held);
        to.append(moved);
    }
    changePersistentIndexList(from, to);
    m_shown.insert(node, fresh);
    emit layoutChanged({parentIndex});
    // Children detached by populate are deleted only after the persistent indexes stopped pointing
    // at them.
    reclaim(node);
}

void BrowserModel::reclaim(BrowserTreeItem* node)
{
    // Each detached child is forgotten with its whole subtree before it is deleted, so m_shown
    // keeps no key of a deleted node.
    const QList<BrowserTreeItem*> gone = node->takeDetached();
    for (BrowserTreeItem* old : gone) {
        forget(old);
        delete old;
    }
}

void BrowserModel::forget(BrowserTreeItem* node)
{
    // Recursion removes the snapshot of every descendant, and deletes their detached children as
    // well.
    m_shown.remove(node);
    for (BrowserTreeItem* child : node->getChildren())
        forget(child);
    for (BrowserTreeItem* detached : node->takeDetached()) {
        forget(detached);
        delete detached;
    }
}

void BrowserModel::insertChild(BrowserTreeItem* parentNode, BrowserTreeItem* child)
{
    const int row = parentNode->ChildrenCount();
    // A node no view has counted takes the child without row signals; its first count will record
    // it.
    if (!m_shown.contains(parentNode)) {
        parentNode->AppendChild(child);
        return;
    }
    beginInsertRows(indexOfNode(parentNode), row, row);
    parentNode->AppendChild(child);
    m_shown.insert(parentNode, parentNode->getChildren());
    endInsertRows();
}

void BrowserModel::removeChild(BrowserTreeItem* parentNode, int row)
{
    BrowserTreeItem* gone = parentNode->child(row);
    if (m_shown.contains(parentNode)) {
        beginRemoveRows(indexOfNode(parentNode), row, row);
        parentNode->removeItem(row);
        m_shown.insert(parentNode, parentNode->getChildren());
        endRemoveRows();
    } else {
        parentNode->removeItem(row);
    }
    // The removed node's subtree leaves m_shown before deletion, whether or not views knew of it.
    forget(gone);
    delete gone;
}

}  // namespace dj::dbase

#include "moc_browser_model.cpp"

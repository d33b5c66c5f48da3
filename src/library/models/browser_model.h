#pragma once
// The item model behind the browser's source tree (one column, "FOLDERS"):
// "My Party", "Explorer", "Sound Libraries", "Playlists", "Recordings",
// "iTunes", "History", then the favourite folders. The nodes are
// BrowserTreeItems that fill in their own children; the model wraps them for
// the views. Everything runs in the GUI thread.
//
// How the views learn of changes:
// - A node's first fill-in happens inside rowCount (no view has counted its
//   children yet).
// - A library list that a later rowCount would rebuild at once (History,
//   Playlists, Genre, Artist, ...) is not rebuilt there: rowCount answers the
//   present count and queues the rebuild, which runs inside a layout change
//   and moves every persistent index to the new node of the same file path
//   (or to an invalid index when there is none).
// - Children that arrive later (folder listings, the iTunes import) and the
//   edits of playlist files and favourite folders are announced as rows
//   removed, inserted or moved.
// - Nodes taken out of the tree are deleted once the announcement has moved
//   every persistent index off them.
//
// Drag and drop: tracks (file URLs) dropped on a playlist, "Playlists" or
// "My Party" are written into that playlist through the library's playlist
// storage, using the track list under the model's channel as scratch (the
// browser's track table shows that list and resets when it is replaced). A
// favourite folder dragged within the tree carries its row as text and moves
// among the favourite folders.
#include "library/db/track/track.h"
#include "library/models/listing/browser_tree_info.h"

#include <QtCore/QAbstractItemModel>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtGui/QIcon>

#include <functional>

class QAbstractFileIconProvider;

namespace dj::dbase {

class BrowserTreeItem;
class BrowserModel;

// Sets a flag of the model that nothing reads.
void qt_setDirModelShouldNotStat(BrowserModel* model);

class BrowserModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // Item roles of a node.
    static constexpr int FilePathRole = 33;
    static constexpr int FileNameRole = 34;
    static constexpr int IdTextRole = 36;
    static constexpr int CategoryRole = 39;

    // Shows a text to the user in a modal box (installed by the program at
    // start-up; this library has no widgets).
    using Notice = std::function<void(const QString& text)>;
    static void setNotImplementedNotice(Notice notice);

    // The browser's tree: the root and its nodes built, folder listings
    // connected; `channel` keys the track list that drops work on.
    BrowserModel(QObject* parent, int channel);
    // Unused: the given name filters ("*" when none); filters and sort are
    // ignored.
    BrowserModel(const QStringList& nameFilters, QFlags<QDir::Filter> filters, QFlags<QDir::SortFlag> sort,
                 QObject* parent);
    // Unused: copies nothing.
    BrowserModel(BrowserModel& other, QObject* parent);
    // Deletes the whole tree.
    ~BrowserModel() override;

    BrowserModel(const BrowserModel&) = delete;
    BrowserModel& operator=(const BrowserModel&) = delete;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    // Fills in a node's children on demand (see above).
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // Display and edit: the name, with "(Loading)" while an asked-for
    // expansion waits for the children; roles 33, 34, 36 and 39.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // "FOLDERS", in white.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QStringList mimeTypes() const override;
    // The row of the last index in column 0, as text.
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    Qt::DropActions supportedDropActions() const override;
    // Every node takes drops; favourite folders can also be dragged.
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The texts behind the display role, role 34 and role 33.
    QString name(const QModelIndex& index) const;
    QString fileName(const QModelIndex& index) const;
    QString filePath(const QModelIndex& index) const;
    // The row of the first root node of this file name, or -1.
    int GetRowForNodeName(const QString& nodeName) const;

    // Appends the tracks of the iTunes playlist node at `index`.
    void GetCurrentItunesTrackList(const QModelIndex& index, TrackList& tracks) const;
    // After a volume was mounted or unmounted: "Explorer" lists its home
    // folder and volumes again when it is next counted.
    void UpdateDrives(bool changed);
    // Unused: takes one volume's entry out of "Explorer".
    void RemoveDrive(char drive);
    void UpdateLayout();

    // Unused by the program.
    QFileInfo fileInfo(const QModelIndex& index) const;
    QIcon fileIcon(const QModelIndex& index) const;
    QStringList entryList(const QString& path) const;
    QDir::Filters filter() const;
    QDir::SortFlags sorting() const;
    void setResolveSymlinks(bool enable);
    bool resolveSymlinks() const;
    void setIconProvider(QAbstractFileIconProvider* provider);
    void loadPlaylists();

    // Adds the dropped tracks to the playlist of `target` (a playlist file,
    // "Playlists" for a new one, or "My Party").
    void DropOnPlaylist(const QModelIndex& target, const QList<QUrl>& urls);
    // The node of a playlist file under `parent`, added unless there is one.
    QModelIndex AppendNewPlaylistFile(const QString& path, const QModelIndex& parent);
    // Removes the node of a deleted playlist file, then resets the model.
    void DeletePlaylistFile(const QModelIndex& parent, const QModelIndex& item);
    // Removes the playlist-file nodes of this path under "Playlists" (all of
    // them for "").
    void ClearPlaylistFiles(const QString& path);
    // Points the node at the renamed file `newName` in the same folder.
    void RenamePlaylistFile(const QModelIndex& parent, const QModelIndex& item, const QString& newName);
    // Adds a favourite folder node, storing the folder unless it is stored.
    void AppendFavoriteFolder(const QString& path);
    // Deletes the favourite folder at the index's root row from its
    // database and from the tree.
    void RemoveFavoriteFolder(const QModelIndex& index);
    // Removes every favourite folder node; the database is not touched.
    void ClearFavoriteFolders();
    // Renames the favourite folder at the index's root row (in the database
    // too unless `treeOnly`).
    void RenameFavoriteFolder(const QString& newName, const QModelIndex& index, bool treeOnly);

    // The playlist a drop saves into: set by a drop on an existing playlist,
    // or by the answer to showSavePlaylistDlg (empty: cancelled).
    QString m_dropPlaylistName;
    int m_dropPlaylistFormat = 0;

signals:
    // Asks for a new playlist's name and format; answered at once (direct
    // connection) through m_dropPlaylistName and m_dropPlaylistFormat.
    void showSavePlaylistDlg();
    void selectIndex(QModelIndex index, bool created);
    void expandIndex(QModelIndex index);
    void updateBrowserPlaylist(QString path);
    void updateTracksTable();

public slots:
    // A node's children changed: announced, then a layout change.
    void UpdateItemView();
    // A finished folder listing for the nodes waiting for its path.
    void DirReady(dj::dbase::BrowserTreeInfoPtr info);
    void ReloadItunesDatabse();

private:
    friend void qt_setDirModelShouldNotStat(BrowserModel* model);

    void init();
    BrowserTreeItem* nodeOf(const QModelIndex& index) const;
    QModelIndex indexOfNode(BrowserTreeItem* node) const;
    BrowserTreeItem* rootChildOfCategory(int category) const;
    int countChildren(BrowserTreeItem* node);
    void queueRebuild(BrowserTreeItem* node);
    void runRebuilds();
    void rebuild(BrowserTreeItem* node);
    void announceChildren(BrowserTreeItem* node);
    void reclaim(BrowserTreeItem* node);
    void forget(BrowserTreeItem* node);
    void insertChild(BrowserTreeItem* parentNode, BrowserTreeItem* child);
    void removeChild(BrowserTreeItem* parentNode, int row);
    void relayout();
    void moveFavourite(const QString& text, int row, const QModelIndex& parent);
    QString dropTargetPath(const QModelIndex& target) const;

    BrowserTreeItem* m_rootItem = nullptr;
    bool m_resolveSymlinks = false;
    QDir::Filters m_dirFilters;
    QDir::SortFlags m_dirSort;
    QStringList m_nameFilters;
    int m_channel = 0;
    bool m_shouldNotStat = false;
    // The children the views were told of, per counted node.
    QHash<const BrowserTreeItem*, QList<BrowserTreeItem*>> m_shown;
    // Nodes whose own calls announce what they change.
    QList<const BrowserTreeItem*> m_busy;
    QList<QPointer<BrowserTreeItem>> m_pendingRebuilds;
    bool m_rebuildQueued = false;
};

}  // namespace dj::dbase

#pragma once
// The library browser's source tree: the nodes of a BrowserModel that the
// tree creates and owns ("My Party", "Explorer", "Sound Libraries",
// "Playlists", "Recordings", "iTunes", "History", the favourite folders).
//
// - Folder contents are listed by the model in the background. An expansion
//   asked for (branch-arrow press, double click, addIndexToBeExpanded) while
//   a node's children are still being listed waits in the expansion queue;
//   the node reads "(Loading)" until they arrive, then it opens.
// - Each expansion request of a node with a folder starts a check, in a pool
//   thread, of whether the folder changed on disk since it was listed; a
//   changed folder is listed again. Only the latest check is followed.
// - The six root switches of the browser settings hide or show root rows;
//   "My Party" and the favourite folders always show.
// - Every selection tells the library at once which playlist is selected and
//   re-arms a 250 ms single-shot timer; when it fires, updateTracksTable
//   carries the last selected node's source, so fast browsing loads the
//   table once.
// - Drops are handed to the model as the Move it takes; the drag's source
//   hears Copy whenever the drag offers it, so no file manager deletes
//   dropped files.
//
// The expansion queue and the pending checks hold persistent indexes: rows
// the model removes, and a model reset, drop their entries, and a node is
// always taken from a live index, so late listings and check results never
// reach a deleted node. GUI thread only, except the folder check.
#include "app/vocabulary/control_value.h"
#include "app/vocabulary/vocabulary.h"
#include "library/models/types/browser_category.h"

#include <QtCore/QDateTime>
#include <QtCore/QFutureWatcher>
#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QPersistentModelIndex>
#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtCore/QVariant>
#include <QtGui/QFont>
#include <QtWidgets/QTreeView>

namespace dj::dbase {
class BrowserModel;
class BrowserTreeItem;
class VolumeWatcher;
}  // namespace dj::dbase

namespace dj::view {

class NoFocusDelegate;

// The result of one folder check.
struct FutureResult {
    QString path;          // the folder examined
    bool changed = false;  // its modification time differs from the listed one
};

class ExplorerTreeView : public QTreeView {
    Q_OBJECT
public:
    static constexpr int kUpdateDelayMs = 250;
    static constexpr int kListIntervalMs = 1000;

    // `look` true gives the grey look, false the black one of the live
    // browser; a channel other than 0 draws no background colours.
    ExplorerTreeView(QFont font, QWidget* parent, dj::UIChannelIdEnum channel, bool look);
    ~ExplorerTreeView() override;

    ExplorerTreeView(const ExplorerTreeView&) = delete;
    ExplorerTreeView& operator=(const ExplorerTreeView&) = delete;

    dj::dbase::BrowserModel* browserModel() const { return m_model; }
    dj::UIChannelIdEnum channel() const { return m_channel; }
    dj::dbase::VolumeWatcher* volumeWatcher() const { return m_volumeWatcher; }
    // The single-shot table update timer and the repeating artist/genre
    // list timer (null once deleted).
    QTimer* updateTimer() { return &m_updateTimer; }
    QTimer* listTimer() const { return m_listTimer; }
    // The node under the last right-button press (invalid on empty space).
    QModelIndex rightClickIndex() const { return m_rightClickIndex; }
    // The nodes whose expansion waits for their children.
    int queuedExpansions() const { return int(m_expansionQueue.size()); }
    // The folders whose check is followed and has not delivered yet.
    QStringList pendingCheckPaths() const { return m_pendingChecks.keys(); }
    // Root row to "visible".
    const QMap<int, bool>& rootVisibility() const { return m_rootVisibility; }

    // Asks for the expansion of a node (see the class comment).
    void addIndexToBeExpanded(const QModelIndex& index);
    // Hides or shows the root rows from the browser settings' six switches.
    void UpdateSettings();
    // Browsing the root rows: the next visible root row below (above) `row`,
    // -1 when none. Rows without an entry, or that the model does not have,
    // count as hidden.
    int GetNextVisibleIndex(int row, bool up) const;
    QModelIndex GetIndexForRow(int row) const;
    // The current node's kind (0 without one) and table argument for `kind`.
    int GetCurrentCategory() const;
    QString GetCurrentInfo(dj::dbase::CATEGORY kind) const;
    // The current source's path; the party playlist for "My Party".
    QString GetItemPath() const;

    // Editing of the tree (explorer_tree_view_favourites.cpp,
    // explorer_tree_view_playlists.cpp). `mirror` true repeats in this tree a
    // change another browser made: no dialog but the delete question, and
    // the library is left alone.
    void AddFavoriteFolder(const QModelIndex& index);
    void SelectFavoriteFolder();
    void ClearFavoriteFolders();
    void RenameFavoriteFolder(const QModelIndex& index, bool mirror);
    void DeleteFavoriteFolder(const QModelIndex& index);
    void AddPlaylist(QString path, bool mirror);
    void RenamePlaylist(const QModelIndex& index, bool mirror);
    void DeletePlaylist(const QModelIndex& index, bool mirror);
    void ClearPlaylistFiles();
    void AddImportedPlaylistFile(QString path);
    // The modal warning box in the dialogs' look; true unless the reject
    // button (or Escape, or closing) ended it.
    bool ShowWarningMessageBox(QString text, QString title, QString acceptText, QString rejectText);

    // The folder check of the pool thread: changed is true when `path` is a
    // folder whose modification time differs from `time`. Touches no tree.
    static FutureResult concurentCheckToPopulate(QString path, QDateTime time);
    // Tests: called in the pool thread with the path before each check; null
    // for none.
    using FolderCheckHook = void (*)(const QString& path);
    static void setFolderCheckHook(FolderCheckHook hook);

signals:
    void updateTracksTable(QString info, dj::dbase::CATEGORY category, QVariant val);
    void deleteTreeItem(QModelIndex index, bool isPlaylist);
    void do_action(dj::UIActionEnum en, int ch, dj::control_value val);

public slots:
    void SelectIndex(QModelIndex index, bool bCreated);
    void expandIndex(QModelIndex index);
    void SelectBrowserRow(QModelIndex current, QModelIndex previous);
    void SelectBrowserRow(QModelIndex idx);
    void SelectBrowserRowOnCollapse(QModelIndex collapsedIdx);
    void itemExpanded(QModelIndex index);
    void itemCollapsed(QModelIndex index);
    void expandIndexofItem(dj::dbase::BrowserTreeItem* itemToExpand);
    void result_ready(int index);
    void updateGenresArtists();
    void timerUpdateTrackList();
    void MacVolumesChanged(QString path);
    // The context menu and its entries (explorer_tree_view_menu.cpp).
    void treeContextMenu(QPoint point);
    void importFiles();
    void AnalyzeFolder();
    void GetAllFilesInPath(QString path);
    // Writes the play history as an M3U file of the user folder, named in a
    // dialog; a failure is shown in a box naming the file.
    void ExportHistoryM3U();
    // Names the playlist that tracks dropped on "Playlists" make (the
    // model's question); a cancel leaves the name empty: nothing is saved.
    void SavePlaylist();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void delayUpdateTracksTable(QString info, dj::dbase::CATEGORY category, QVariant val);
    void startFolderCheck(const QString& path, const QDateTime& time, const QModelIndex& index);
    // The node of a live index of the model, else null.
    dj::dbase::BrowserTreeItem* nodeOf(const QModelIndex& index) const;
    void leaveExpansionQueue(dj::dbase::BrowserTreeItem* node);
    void dropRemovedEntries(const QModelIndex& parent, int first, int last);
    void dropStaleEntries();
    void dropAllEntries();

    dj::dbase::BrowserModel* m_model = nullptr;
    dj::UIChannelIdEnum m_channel;
    dj::dbase::VolumeWatcher* m_volumeWatcher = nullptr;
    QTimer m_updateTimer;
    QString m_pendingInfo;
    dj::dbase::CATEGORY m_pendingCategory = dj::dbase::CATEGORY_none;
    QVariant m_pendingValue;
    QFutureWatcher<FutureResult> m_checkWatcher;
    bool m_look = false;
    QPersistentModelIndex m_rightClickIndex;
    QMap<int, bool> m_rootVisibility;
    QMap<dj::dbase::BrowserTreeItem*, QPersistentModelIndex> m_expansionQueue;
    QHash<QString, QPersistentModelIndex> m_pendingChecks;
    QString m_followedCheck;
    NoFocusDelegate* m_delegate = nullptr;
    QTimer* m_listTimer = nullptr;
};

}  // namespace dj::view

#pragma once
// One node of the library browser's source tree: the fixed sources, the
// favourite folders, real folders and the virtual entries below the sources.
// A node fills in its children on demand (populate): folders through the
// library's folder lister (DirReady), library lists at once, the iTunes
// playlists when the import ends. All nodes live in the GUI thread.
//
// Ownership: a node owns its children and its importer. Children taken out
// by a rebuild stay alive (views may still hold indexes to them) in the
// node's detached list until the tree model takes them (takeDetached) or the
// node is deleted; children taken out by removeItem, replaceItem or
// clearChildren belong to the caller.
#include "library/db/track/track.h"
#include "library/models/listing/browser_tree_info.h"
#include "library/models/types/browser_category.h"
#include "library/models/types/browser_tree_artists.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QVariant>

namespace dj::dbase {

class ITunesImporter;

// The order of genre texts: lower-cased, locale-aware.
bool caseInsensitiveCompare(const QString& first, const QString& second);

class BrowserTreeItem : public QObject, public BrowserTreeArtists {
    Q_OBJECT
public:
    explicit BrowserTreeItem(BrowserTreeItem* parent);
    ~BrowserTreeItem() override;

    void AppendChild(BrowserTreeItem* child);
    void insertItem(int row, BrowserTreeItem* child);
    void replaceItem(int row, BrowserTreeItem* child);
    void removeItem(int row);
    // On the Explorer node only: takes out the first child whose folder is
    // the drive root "<letter>:".
    void removeItem(char drive);
    BrowserTreeItem* child(int row) const;
    BrowserTreeItem* parent() const;
    int ChildrenCount() const;
    // 0 without parent; else the index in the parent's children, -1 when
    // not there.
    int Row() const;
    QList<BrowserTreeItem*> getChildren() const;
    // The first child whose absolute file path ("/" separators) is `path`.
    BrowserTreeItem* GetChildWithPath(const QString& path) const;
    QVariant data() const;
    void setItemData(const QVariant& value);
    void clearChildren();
    void deleteChildren();
    // The children that rebuilds took out since the last call; the caller
    // owns them from now on.
    QList<BrowserTreeItem*> takeDetached();
    QFileInfoList entryInfoList(const QString& dirPath) const;

    void populate(bool force);
    void AddItemToDirThreadQueue();
    // The tracks of an iTunes playlist node, in playlist order.
    TrackList getItunesTracks() const;

    static bool DirNodeLessThan(const BrowserTreeItem* a, const BrowserTreeItem* b);

    // Folder path to the nodes waiting for or showing its listing; a node
    // stands once per listing it queued. GUI thread only.
    static QHash<QString, QList<BrowserTreeItem*>> treeItemHash;

    QFileInfo fileInfo;
    QString idText;
    QString displayName;
    bool expandable = false;
    int category = CATEGORY_none;
    bool childrenReady = false;
    bool populating = false;
    bool expandPending = false;
    bool isRoot = false;
    QDateTime lastModified;
    QString path;
    ITunesImporter* importer = nullptr;
    QDir::Filters dirFilters = QDir::Dirs | QDir::Drives | QDir::AllDirs | QDir::NoDotAndDotDot;
    QDir::SortFlags dirSort = QDir::Name | QDir::IgnoreCase | QDir::LocaleAware;
    QStringList nameFilters;

signals:
    void updateItemView();
    void expandItemAfterPopulating(dj::dbase::BrowserTreeItem* itemToExpand);

public slots:
    void DirReady(dj::dbase::BrowserTreeInfoPtr treeInfo);

private slots:
    void iTunesLibLoaded();
    void directoriesChanged(QString path);

private:
    // A child standing for a name, not a file-system entry: it never lists
    // a folder, whatever folder its name happens to resolve to.
    BrowserTreeItem* appendNamed(const QString& name, int kind, bool canExpand, const QString& shown);
    BrowserTreeItem* appendEntry(const QFileInfo& entry, int kind, bool canExpand);
    bool isFolder() const;
    void registerUnder(const QString& key);
    void detachChildren();
    void populateCategory();
    void populateRoot();
    void populateArtists();
    void populateGenres();
    void startItunesImport();
    void finishFilling();

    QList<BrowserTreeItem*> children;
    QList<BrowserTreeItem*> m_detached;
    QSet<QString> m_registeredKeys;
    QVariant itemData;
    BrowserTreeItem* parentItem = nullptr;
    bool m_named = false;
};

}  // namespace dj::dbase

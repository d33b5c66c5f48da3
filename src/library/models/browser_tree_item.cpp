/*
 * Builds the browser's tree nodes, each of which fills in its own children when populate is
 * called. Depending on its kind, a node takes a fixed list (root sources, history periods,
 * sound-library lists, recordings), a list read from the playlist database (playlists, genres,
 * artists, favourite folders), a folder listing queued on the database's directory thread, or an
 * iTunes import. Fixed and database lists finish inside populate. Folder listings finish later in
 * DirReady and the import in iTunesLibLoaded; both emit updateItemView and, if an expansion was
 * asked for, expandItemAfterPopulating. Replaced children are detached rather than deleted and are
 * handed out by takeDetached. Nodes that wait for a listing register in the static treeItemHash
 * under its path and leave it on destruction.
 */
#include "library/models/browser_tree_item.h"

#include "app/base/file_utils.h"
#include "app/base/universal_separators.h"
#include "library/db/genres_loader.h"
#include "library/db/playlist_database.h"
#include "library/models/library_models_log.h"
#include "library/models/listing/dir_thread.h"
#include "library/playlists/itunes_importer.h"

#include <QtCore/QDebug>
#include <QtCore/QMutexLocker>
#include <QtCore/QStandardPaths>

#include <algorithm>
#include <utility>

namespace dj::dbase {

// Maps a listing path to the nodes registered under it. A node registered twice under one key
// appears twice, and the removeAll in the destructor takes out both.
QHash<QString, QList<BrowserTreeItem*>> BrowserTreeItem::treeItemHash;

namespace {

// One fixed child: its name (also used as its file name), its kind and whether it can expand.
struct NamedSource {
    const char* name;
    int category;
    bool expandable;
};

// The root's fixed nodes in display order; the favourite folders follow them. "My Party" is the
// only one that cannot expand.
constexpr NamedSource kRootSources[] = {
    {"My Party", CATEGORY_my_party, false},
    {"Explorer", CATEGORY_explorer, true},
    {"Sound Libraries", CATEGORY_sound_libraries, true},
    {"Playlists", CATEGORY_playlists, true},
    {"Recordings", CATEGORY_recordings, true},
    {"iTunes", CATEGORY_itunes, true},
    {"History", CATEGORY_history, true},
};

constexpr const char* kHistoryPeriods[] = {"Today", "Last 7 days", "This month", "Older"};

// Sound Libraries' smart lists after Artist and Genre.
constexpr NamedSource kSmartLists[] = {
    {"Last Added", CATEGORY_last_added, false},   {"Most Played", CATEGORY_most_played, false},
    {"Top Rated", CATEGORY_top_rated, false},     {"All Songs", CATEGORY_all_songs, false},
    {"All Samples", CATEGORY_all_samples, false},
};

// The kinds whose fill-in ends within populate.
bool fillsInAtOnce(int category)
{
    // The kinds not listed (folders, Explorer, Desktop, iTunes, ...) keep populating set until
    // DirReady or iTunesLibLoaded clears it, so a repeat call to populate returns early in the
    // meantime.
    switch (category) {
    case CATEGORY_history:
    case CATEGORY_itunes_playlist:
    case CATEGORY_playlist_file:
    case CATEGORY_playlists:
    case CATEGORY_most_played:
    case CATEGORY_last_added:
    case CATEGORY_favourite_folder:
    case CATEGORY_genre:
    case CATEGORY_one_genre:
    case CATEGORY_history_period:
    case CATEGORY_sound_libraries:
    case CATEGORY_recordings:
    case CATEGORY_artist:
    case CATEGORY_all_songs:
    case CATEGORY_all_samples:
    case CATEGORY_one_artist:
    case CATEGORY_mix:
    case CATEGORY_samples:
    case CATEGORY_top_rated: return true;
    default: return false;
    }
}

// Empty when the platform has no desktop location.
QString desktopFolder() { return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation); }

}  // namespace

bool caseInsensitiveCompare(const QString& first, const QString& second)
{
    // Lower-cases both sides, then compares by locale; populateGenres sorts with it.
    return first.toLower().localeAwareCompare(second.toLower()) < 0;
}

// The node has no QObject parent; its tree parent deletes it in its own destructor.
BrowserTreeItem::BrowserTreeItem(BrowserTreeItem* parent)
    : QObject(nullptr), lastModified(QDate(1900, 1, 1), QTime(0, 0)), parentItem(parent)
{}

BrowserTreeItem::~BrowserTreeItem()
{
    // Deletes the current and the detached children, takes this node out of every hash list it
    // registered in, drops keys left empty, and then deletes the importer.
    qDeleteAll(children);
    qDeleteAll(m_detached);
    for (const QString& key : std::as_const(m_registeredKeys)) {
        const auto found = treeItemHash.find(key);
        if (found == treeItemHash.end())
            continue;
        found->removeAll(this);
        if (found->isEmpty())
            treeItemHash.erase(found);
    }
    delete importer;
}

void BrowserTreeItem::AppendChild(BrowserTreeItem* child) { children.append(child); }

void BrowserTreeItem::insertItem(int row, BrowserTreeItem* child) { children.insert(row, child); }

void BrowserTreeItem::replaceItem(int row, BrowserTreeItem* child) { children.replace(row, child); }

void BrowserTreeItem::removeItem(int row) { children.removeAt(row); }

void BrowserTreeItem::removeItem(char drive)
{
    if (category != CATEGORY_explorer)
        return;
    // The first Explorer child whose absolutePath is the drive text, such as "C:" for 'C', is
    // unlinked from children but not deleted.
    const QString root = QString(QLatin1Char(drive)) + QLatin1Char(':');
    for (int row = 0; row < children.size(); ++row) {
        if (children.at(row)->fileInfo.absolutePath() == root) {
            children.removeAt(row);
            return;
        }
    }
}

BrowserTreeItem* BrowserTreeItem::child(int row) const { return children.at(row); }

BrowserTreeItem* BrowserTreeItem::parent() const { return parentItem; }

int BrowserTreeItem::ChildrenCount() const { return int(children.size()); }

int BrowserTreeItem::Row() const
{
    // A root node answers 0; any other node gives its position in the parent's list, found by a
    // linear search.
    if (!parentItem)
        return 0;
    return int(parentItem->children.indexOf(const_cast<BrowserTreeItem*>(this)));
}

QList<BrowserTreeItem*> BrowserTreeItem::getChildren() const { return children; }

// wanted must already use universal separators; each child's path is converted before an exact,
// case-sensitive comparison.
BrowserTreeItem* BrowserTreeItem::GetChildWithPath(const QString& wanted) const
{
    for (BrowserTreeItem* node : children) {
        const QString childPath = toUniversalSeparators(node->fileInfo.absoluteFilePath());
        qCDebug(lcLibraryModels) << '"' + childPath + '"';
        if (childPath == wanted)
            return node;
    }
    return nullptr;
}

QVariant BrowserTreeItem::data() const { return itemData; }

void BrowserTreeItem::setItemData(const QVariant& value) { itemData = value; }

// Unlinks the children without deleting them.
void BrowserTreeItem::clearChildren() { children.clear(); }

void BrowserTreeItem::deleteChildren() { qDeleteAll(children); }

// Hands the detached children to the caller, who then owns them, and leaves the list empty.
QList<BrowserTreeItem*> BrowserTreeItem::takeDetached() { return std::exchange(m_detached, {}); }

QFileInfoList BrowserTreeItem::entryInfoList(const QString& dirPath) const
{
    return QDir(dirPath).entryInfoList(nameFilters, dirFilters, dirSort);
}

// Named fixed nodes never count as folders, even when their name happens to match an existing
// directory.
bool BrowserTreeItem::isFolder() const { return !m_named && fileInfo.isDir(); }

void BrowserTreeItem::registerUnder(const QString& key)
{
    treeItemHash[key].append(this);
    m_registeredKeys.insert(key);
}

void BrowserTreeItem::detachChildren()
{
    // Old children move to m_detached rather than being deleted, so pointers to them stay valid
    // until they are taken or this node is destroyed.
    m_detached.append(children);
    children.clear();
}

BrowserTreeItem* BrowserTreeItem::appendNamed(const QString& name, int kind, bool canExpand, const QString& shown)
{
    auto* node = new BrowserTreeItem(this);
    // The name also becomes the file info, as a relative path; shown may be empty.
    node->fileInfo = QFileInfo(name);
    node->m_named = true;
    node->category = kind;
    node->expandable = canExpand;
    node->displayName = shown;
    children.append(node);
    return node;
}

BrowserTreeItem* BrowserTreeItem::appendEntry(const QFileInfo& entry, int kind, bool canExpand)
{
    auto* node = new BrowserTreeItem(this);
    node->fileInfo = entry;
    node->category = kind;
    node->expandable = canExpand;
    children.append(node);
    return node;
}

void BrowserTreeItem::populate(bool /*force*/)
{
    // The force argument is ignored. The populating flag blocks re-entry until it is cleared: here
    // for kinds that finish at once, or later when an asynchronous fill ends.
    if (populating)
        return;
    populating = true;
    if (isRoot) {
        populateRoot();
    } else if (isFolder()) {
        // A plain folder records and registers its path before queuing, so DirReady can match the
        // finished listing; without a directory thread nothing is queued.
        path = fileInfo.absoluteFilePath();
        registerUnder(path);
        if (DirThread* lister = HPlaylistDatabase::getInstance()->dirThread())
            lister->AddItemToQueue(fileInfo.absoluteFilePath(), dirFilters, dirSort, nameFilters);
    } else if (expandable) {
        qCDebug(lcLibraryModels) << "Init folder category" << category;
        populateCategory();
    }
    if (fillsInAtOnce(category))
        populating = false;
}

void BrowserTreeItem::populateRoot()
{
    qDebug() << "Init root children";
    // Each rebuild detaches the earlier children, so a second call does not double the root.
    detachChildren();
    for (const NamedSource& source : kRootSources)
        appendNamed(QString::fromLatin1(source.name), source.category, source.expandable, QString());
    const QStringList favourites = HPlaylistDatabase::getInstance()->GetFavoriteFolderList();
    // Favourites come in triples of id, path and display name: 7 entries give two favourites, and
    // the last string is ignored.
    for (qsizetype k = 0; k < favourites.size() / 3; ++k) {
        BrowserTreeItem* node = appendEntry(QFileInfo(favourites.at(3 * k + 1)), CATEGORY_favourite_folder, true);
        node->idText = favourites.at(3 * k);
        node->displayName = favourites.at(3 * k + 2);
    }
    childrenReady = true;
}

void BrowserTreeItem::populateCategory()
{
    switch (category) {
    case CATEGORY_computer:
    case CATEGORY_desktop:
    case CATEGORY_explorer:
    case CATEGORY_home_folder: AddItemToDirThreadQueue(); break;
    case CATEGORY_history:
        detachChildren();
        for (const char* period : kHistoryPeriods)
            appendNamed(QString::fromLatin1(period), CATEGORY_history_period, false, QString::fromLatin1(period));
        childrenReady = true;
        break;
    case CATEGORY_itunes:
        // The import runs once; once it has finished, a later populate starts none.
        if (!childrenReady)
            startItunesImport();
        break;
    case CATEGORY_playlists:
        detachChildren();
        // Each file of the database's playlist folder becomes a non-expandable child, in the order
        // returned.
        for (const QFileInfo& file : HPlaylistDatabase::getInstance()->GetPlaylistsFromFolder())
            appendEntry(file, CATEGORY_playlist_file, false);
        childrenReady = true;
        break;
    case CATEGORY_genre: populateGenres(); break;
    case CATEGORY_sound_libraries:
        detachChildren();
        appendNamed(QStringLiteral("Artist"), CATEGORY_artist, true, QString());
        appendNamed(QStringLiteral("Genre"), CATEGORY_genre, true, QStringLiteral("Genre"));
        for (const NamedSource& list : kSmartLists)
            appendNamed(QString::fromLatin1(list.name), list.category, false, QString::fromLatin1(list.name));
        childrenReady = true;
        break;
    case CATEGORY_recordings:
        detachChildren();
        appendNamed(QStringLiteral("Mix"), CATEGORY_mix, false, QString());
        appendNamed(QStringLiteral("Samples"), CATEGORY_samples, false, QStringLiteral("Samples"));
        childrenReady = true;
        break;
    case CATEGORY_artist: populateArtists(); break;
    case CATEGORY_itunes_playlist:
    case CATEGORY_most_played:
    case CATEGORY_last_added:
    case CATEGORY_favourite_folder:
    // These kinds are marked ready with no children.
    case CATEGORY_top_rated: childrenReady = true; break;
    default: break;
    }
}

void BrowserTreeItem::populateGenres()
{
    detachChildren();
    QStringList genres = HPlaylistDatabase::getInstance()->genresLoader()->GetGenres();
    std::sort(genres.begin(), genres.end(), caseInsensitiveCompare);
    for (const QString& genre : std::as_const(genres))
        appendNamed(genre, CATEGORY_one_genre, false, genre);
    childrenReady = true;
}

void BrowserTreeItem::populateArtists()
{
    detachChildren();
    QStringList artists = HPlaylistDatabase::getInstance()->GetArtists();
    // Artists sort by plain QString ordering, so they are case-sensitive, unlike the genres.
    std::sort(artists.begin(), artists.end());
    QSet<QString> shown;
    shown.reserve(artists.size());
    for (const QString& artist : std::as_const(artists)) {
        appendNamed(artist, CATEGORY_one_artist, false, artist);
        shown.insert(artist);
    }
    {
        // The sorted names also replace the shared artist_set, swapped under artist_mutex, so a
        // reader holding the mutex sees either the whole old set or the whole new one.
        const QMutexLocker lock(&artist_mutex);
        artist_set.swap(shown);
    }
    childrenReady = true;
}

void BrowserTreeItem::startItunesImport()
{
    // Any earlier importer is deleted before a new one starts; success and failure both end in
    // iTunesLibLoaded.
    delete importer;
    importer = new ITunesImporter(nullptr);
    connect(importer, &ITunesImporter::importSucceeded, this, &BrowserTreeItem::iTunesLibLoaded);
    connect(importer, &ITunesImporter::importFailed, this, &BrowserTreeItem::iTunesLibLoaded);
    importer->startImporting();
}

void BrowserTreeItem::AddItemToDirThreadQueue()
{
    // Picks the path to list: the folder's own path, the volumes path for Explorer, the desktop
    // for Desktop, or the text "Drives" for Computer; other kinds list an empty path.
    QString listing;
    if (isFolder())
        listing = fileInfo.absoluteFilePath();
    else if (category == CATEGORY_explorer)
        listing = DirThread::volumesPath();
    else if (category == CATEGORY_desktop)
        listing = desktopFolder();
    else if (category == CATEGORY_computer)
        listing = QStringLiteral("Drives");
    lastModified = QFileInfo(listing).lastModified();
    path = listing;
    registerUnder(path);
    if (DirThread* lister = HPlaylistDatabase::getInstance()->dirThread())
        lister->AddItemToQueue(path, dirFilters, dirSort, nameFilters);
}

void BrowserTreeItem::DirReady(BrowserTreeInfoPtr treeInfo)
{
    // Listings for any other path are ignored.
    if (!treeInfo || treeInfo->path != path)
        return;
    // A folder that already has children and whose listing carries its last modification time
    // keeps those children. Named nodes such as Explorer are not folders, so they always rebuild.
    if (lastModified == treeInfo->lastModified && isFolder() && childrenReady) {
        populating = false;
        return;  // unchanged: the children stay
    }
    detachChildren();
    // Desktop gets Computer and My Documents first, sorted by base name, ahead of the listed
    // entries; Explorer gets the home folder first.
    if (category == CATEGORY_desktop) {
        appendNamed(QStringLiteral("Computer"), CATEGORY_computer, true, QString());
        appendEntry(QFileInfo(FileUtils::getMyDocumentsDir()), CATEGORY_my_documents, true);
        std::sort(children.begin(), children.end(), DirNodeLessThan);
    } else if (category == CATEGORY_explorer) {
        appendEntry(QFileInfo(QDir::homePath()), CATEGORY_home_folder, true);
    }
    children.reserve(children.size() + treeInfo->entries.size());
    for (const QFileInfo& entry : std::as_const(treeInfo->entries))
        appendEntry(entry, CATEGORY_folder, false)->lastModified = entry.lastModified();
    childrenReady = true;
    lastModified = treeInfo->lastModified;
    populating = false;
    // An empty listing emits no update, but a pending expansion is still finished.
    if (!children.isEmpty())
        emit updateItemView();
    finishFilling();
}

void BrowserTreeItem::finishFilling()
{
    if (!expandPending)
        return;
    // Cleared before emitting, so each request to expand is answered once.
    expandPending = false;
    emit expandItemAfterPopulating(this);
}

void BrowserTreeItem::iTunesLibLoaded()
{
    detachChildren();
    if (!importer)
        return;
    // Each imported playlist becomes an expandable child named and shown by its playlist name;
    // getItunesTracks finds it again by that display name.
    for (const QString& name : std::as_const(importer->playlistNames))
        appendNamed(name, CATEGORY_itunes_playlist, true, name);
    emit updateItemView();
    childrenReady = true;
    populating = false;
    finishFilling();
}

TrackList BrowserTreeItem::getItunesTracks() const
{
    TrackList tracks;
    // Called on an iTunes playlist node: the tracks come from its parent's importer, looked up by
    // display name. Ids without a track are skipped, and a missing importer or playlist gives an
    // empty list.
    const ITunesImporter* source = parentItem ? parentItem->importer : nullptr;
    if (!source)
        return tracks;
    const TrackIdListPtr playlist = source->playlists.value(displayName);
    if (!playlist)
        return tracks;
    for (const int id : std::as_const(playlist->trackIds)) {
        const TrackPtr track = source->tracks.value(id);
        if (track)
            tracks.append(track);
    }
    return tracks;
}

bool BrowserTreeItem::DirNodeLessThan(const BrowserTreeItem* a, const BrowserTreeItem* b)
{
    // A null node is never less than another; otherwise base names are compared
    // case-insensitively.
    if (!a || !b)
        return false;
    return QString::compare(a->fileInfo.baseName(), b->fileInfo.baseName(), Qt::CaseInsensitive) < 0;
}

void BrowserTreeItem::directoriesChanged(QString changed)
{
    qDebug() << "dir changed" << changed << "me:" << fileInfo.absolutePath();
    qDebug() << "file " << fileInfo.filePath();
    // Only a change to this node's own file path clears childrenReady, so its next listing
    // rebuilds the children; updateItemView is emitted for any path.
    if (fileInfo.filePath() == changed) {
        qDebug() << "in dir changed" << fileInfo.absolutePath();
        childrenReady = false;
    }
    emit updateItemView();
}

}  // namespace dj::dbase

#include "moc_browser_tree_item.cpp"

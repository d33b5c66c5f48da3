#pragma once
// The browser tree's nodes over the real library object in the test's HOME:
// a fixture with the main database, a fake volume lister on the library's
// folder lister, tracks put into the library's all-tracks table and the
// delivery of folder listings to the waiting nodes, as the tree model does.
#include "library/db/library_db_test_support.h"
#include "library/models/browser_tree_item.h"
#include "library/models/listing/dir_thread.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <functional>

namespace browser_tree_test {

using dj::dbase::BrowserTreeInfoPtr;
using dj::dbase::BrowserTreeItem;
using dj::dbase::DirThread;
using dj::dbase::HPlaylistDatabase;

// What the fake volume lister answers.
inline QStringList& fakeVolumes()
{
    static QStringList volumes;
    return volumes;
}

// The Artist node's shown set and the two rebuild requests as at start.
inline void resetArtistState()
{
    {
        const QMutexLocker lock(&BrowserTreeItem::artist_mutex);
        BrowserTreeItem::artist_set.clear();
    }
    BrowserTreeItem::repopulate_artists = false;
    BrowserTreeItem::repopulate_genres = false;
}

// A library track with these texts.
inline void addLibraryTrack(const QString& path, const QString& artist, const QString& genre = QString())
{
    dj::dbase::TrackPtr track(new dj::dbase::Track(QFileInfo(path), false, false));
    track->setColumn(dj::dbase::COLUMN_artist, artist);
    track->setColumn(dj::dbase::COLUMN_genre, genre);
    HPlaylistDatabase::getInstance()->m_allTracksInsert(path, track);
}

class BrowserTree : public library_db_test::LibraryDatabase {
protected:
    void SetUp() override
    {
        LibraryDatabase::SetUp();
        library()->CheckDatabase(library_db_test::mainFile());
        fakeVolumes().clear();
        library()->dirThread()->setVolumeFolderLister([] { return fakeVolumes(); });
        // Every listing goes to every node waiting under its path.
        QObject::connect(library()->dirThread(), &DirThread::itemReady, &m_receiver, [this](BrowserTreeInfoPtr info) {
            ++m_delivered;
            for (BrowserTreeItem* node : BrowserTreeItem::treeItemHash.value(info->path))
                node->DirReady(info);
        });
        resetArtists();
    }
    void TearDown() override
    {
        resetArtists();
        LibraryDatabase::TearDown();
    }
    static void resetArtists() { resetArtistState(); }
    static void addTrack(const QString& path, const QString& artist, const QString& genre)
    {
        addLibraryTrack(path, artist, genre);
    }

    // Runs the event loop until `done` holds (a minute at most).
    static bool waitUntil(const std::function<bool()>& done)
    {
        const QDeadlineTimer deadline(120000);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }
    // Runs the event loop until `count` more listings have been delivered.
    bool waitForListings(int count)
    {
        const int wanted = m_delivered + count;
        return waitUntil([&] { return m_delivered >= wanted; });
    }

    static QStringList shownNames(const BrowserTreeItem* node)
    {
        QStringList names;
        for (const BrowserTreeItem* child : node->getChildren())
            names.append(child->displayName.isEmpty() ? child->fileInfo.fileName() : child->displayName);
        return names;
    }
    static QList<int> categories(const BrowserTreeItem* node)
    {
        QList<int> kinds;
        for (const BrowserTreeItem* child : node->getChildren())
            kinds.append(child->category);
        return kinds;
    }
    // The child shown under this name.
    static BrowserTreeItem* childNamed(const BrowserTreeItem* node, const QString& name)
    {
        for (BrowserTreeItem* child : node->getChildren()) {
            if ((child->displayName.isEmpty() ? child->fileInfo.fileName() : child->displayName) == name)
                return child;
        }
        return nullptr;
    }
    static std::unique_ptr<BrowserTreeItem> makeRoot()
    {
        auto root = std::make_unique<BrowserTreeItem>(nullptr);
        root->isRoot = true;
        root->populate(true);
        return root;
    }

    QObject m_receiver;
    int m_delivered = 0;
    QTemporaryDir m_folders;
};

}  // namespace browser_tree_test

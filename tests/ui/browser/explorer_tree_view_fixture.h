#pragma once
// The browser's source tree over the real library object in the test's
// HOME: a fake volume lister on the library's folder lister, folders
// "Crates/House", "Crates/Techno" and "Sets" in HOME, Qt's model checker on
// the tree's model, the debug lines of the test collected, folder listings
// that a test can hold back per path, and folder checks that a test can
// hold in their pool thread.
#include "ui/browser/explorer_tree_view.h"

#include "library/db/library_db_test_support.h"
#include "library/models/browser_model.h"
#include "library/models/browser_tree_item.h"
#include "library/models/browser_tree_test_support.h"
#include "library/models/listing/dir_thread.h"

#include "app/base/folders.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QHash>
#include <QtCore/QThreadPool>
#include <QtGui/QFont>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>

namespace explorer_tree_test {

using namespace library_db_test;
using dj::dbase::BrowserModel;
using dj::dbase::BrowserTreeInfoPtr;
using dj::dbase::BrowserTreeItem;
using dj::dbase::DirThread;
using dj::view::ExplorerTreeView;

// Every message of the test, from any thread; the model checker's failures
// apart.
struct Messages {
    std::mutex mutex;
    QStringList lines;
    QStringList checkerFailures;
    QtMessageHandler previous = nullptr;
};
inline Messages& messages()
{
    static Messages all;
    return all;
}
inline void recordMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    const std::lock_guard lock(messages().mutex);
    if (context.category && std::strcmp(context.category, "qt.modeltest") == 0 && type != QtDebugMsg)
        messages().checkerFailures.append(text);
    else
        messages().lines.append(text);
}

// Folder checks of the held paths wait in their pool thread until released.
struct HeldChecks {
    std::mutex mutex;
    std::condition_variable changed;
    std::set<std::string> held;
    std::set<std::string> entered;
};
inline HeldChecks& heldChecks()
{
    static HeldChecks checks;
    return checks;
}
inline void holdCheck(const QString& path)
{
    HeldChecks& checks = heldChecks();
    std::unique_lock lock(checks.mutex);
    checks.entered.insert(path.toStdString());
    checks.changed.notify_all();
    checks.changed.wait(lock, [&] { return !checks.held.count(path.toStdString()); });
}

// Sets a file's or folder's modification time (seconds since the epoch).
inline bool setModified(const QString& path, qint64 seconds)
{
    struct timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

class ExplorerTreeViewTest : public LibraryDatabase {
protected:
    void SetUp() override
    {
        LibraryDatabase::SetUp();
        library()->CheckDatabase(mainFile());
        {
            const std::lock_guard lock(messages().mutex);
            messages().lines.clear();
            messages().checkerFailures.clear();
        }
        messages().previous = qInstallMessageHandler(&recordMessage);
        browser_tree_test::fakeVolumes().clear();
        library()->dirThread()->setVolumeFolderLister([] { return browser_tree_test::fakeVolumes(); });
        browser_tree_test::resetArtistState();
        home = QDir::homePath();
        for (const char* folder : {"Crates/House", "Crates/Techno", "Sets"})
            QDir(home).mkpath(QString::fromLatin1(folder));
        QDir().mkpath(playlistFolder());
        // A check held in its pool thread leaves room for the next one.
        QThreadPool* pool = QThreadPool::globalInstance();
        pool->setMaxThreadCount(std::max(pool->maxThreadCount(), 4));
        ExplorerTreeView::setFolderCheckHook(&holdCheck);
    }
    void TearDown() override
    {
        releaseChecks();
        deleteTree();
        QThreadPool::globalInstance()->waitForDone();
        ExplorerTreeView::setFolderCheckHook(nullptr);
        qInstallMessageHandler(messages().previous);
        {
            const std::lock_guard lock(messages().mutex);
            EXPECT_TRUE(messages().checkerFailures.isEmpty())
                << messages().checkerFailures.join(QLatin1Char('\n')).toStdString();
        }
        QDir(home + QStringLiteral("/Crates")).removeRecursively();
        QDir(home + QStringLiteral("/Sets")).removeRecursively();
        QDir(playlistFolder()).removeRecursively();
        QFile::remove(dj::get_party_playlist_path());
        browser_tree_test::resetArtistState();
        LibraryDatabase::TearDown();
    }
    static QString playlistFolder() { return dj::get_user_directory() + QStringLiteral("/Playlist"); }

    // The tree as the live browser makes it (channel 0, black look), shown;
    // its listings reach the model through the test (see relayListings).
    ExplorerTreeView* makeTree()
    {
        tree = std::make_unique<ExplorerTreeView>(QFont(), nullptr, dj::UIChannelIdEnum(0), false);
        relayListings();
        tester = std::make_unique<QAbstractItemModelTester>(model(),
                                                            QAbstractItemModelTester::FailureReportingMode::Warning);
        QObject::connect(library()->dirThread(), &DirThread::itemReady, &relay,
                         [this](BrowserTreeInfoPtr info) { ++listings[info->path]; });
        tree->resize(400, 900);
        tree->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(tree.get()));
        return tree.get();
    }
    void deleteTree()
    {
        QObject::disconnect(library()->dirThread(), nullptr, &relay, nullptr);
        tester.reset();
        tree.reset();
    }
    BrowserModel* model() const { return tree->browserModel(); }

    // Listings reach the model through the test, which keeps back those of
    // the paths in heldPaths until release(). Set up before anything asks
    // for a listing; the relay is connected before the model's own
    // connection goes, so that a listing reported in between is not lost.
    void relayListings()
    {
        DirThread* lister = library()->dirThread();
        QObject::connect(lister, &DirThread::itemReady, &relay, [this](BrowserTreeInfoPtr info) {
            if (!tree)
                return;  // reported before the tree went, delivered after
            if (heldPaths.contains(info->path))
                held.append(info);
            else
                model()->DirReady(info);
        });
        QObject::disconnect(lister, &DirThread::itemReady, model(), &BrowserModel::DirReady);
    }
    void release()
    {
        ASSERT_TRUE(waitUntil([this] { return held.size() >= heldPaths.size(); }));
        heldPaths.clear();
        for (const BrowserTreeInfoPtr& info : std::exchange(held, {}))
            model()->DirReady(info);
    }

    // Checks of `path` wait in the pool from now on.
    static void holdChecksOf(const QString& path)
    {
        const std::lock_guard lock(heldChecks().mutex);
        heldChecks().held.insert(path.toStdString());
    }
    // Waits until a check of `path` waits in the pool.
    static bool checkEntered(const QString& path)
    {
        std::unique_lock lock(heldChecks().mutex);
        return heldChecks().changed.wait_for(lock, std::chrono::seconds(30),
                                             [&] { return heldChecks().entered.count(path.toStdString()) > 0; });
    }
    static void releaseChecks()
    {
        const std::lock_guard lock(heldChecks().mutex);
        heldChecks().held.clear();
        heldChecks().entered.clear();
        heldChecks().changed.notify_all();
    }

    static bool waitUntil(const std::function<bool()>& done, int ms = 120000)
    {
        const QDeadlineTimer deadline(ms);
        while (!done() && !deadline.hasExpired())
            QTest::qWait(5);
        return done();
    }

    QModelIndex rootRow(const QString& name) const { return model()->index(model()->GetRowForNodeName(name), 0); }
    // The child shown under this name (without "(Loading)"), or an invalid index.
    QModelIndex childNamed(const QModelIndex& parent, const QString& name) const
    {
        for (int row = 0; row < model()->rowCount(parent); ++row) {
            const QModelIndex child = model()->index(row, 0, parent);
            if (model()->name(child) == name)
                return child;
        }
        return QModelIndex();
    }
    static BrowserTreeItem* nodeAt(const QModelIndex& index)
    {
        return static_cast<BrowserTreeItem*>(index.internalPointer());
    }
    // Opens Explorer and the home folder; the home folder's index.
    QModelIndex openHome()
    {
        const QModelIndex explorer = rootRow(QStringLiteral("Explorer"));
        tree->expand(explorer);
        const QString name = QDir(home).dirName();
        EXPECT_TRUE(waitUntil([&] { return childNamed(explorer, name).isValid(); }));
        const QModelIndex homeNode = childNamed(explorer, name);
        tree->expand(homeNode);
        return homeNode;
    }
    // The child of the open home folder named `name`, once its own listing
    // has been asked for by the view.
    QPersistentModelIndex homeChild(const QModelIndex& homeNode, const QString& name)
    {
        EXPECT_TRUE(waitUntil([&] {
            const QModelIndex child = childNamed(homeNode, name);
            return child.isValid() && !nodeAt(child)->path.isEmpty();
        }));
        return childNamed(homeNode, name);
    }
    // A mouse press `dx` pixels right of a node's left edge (negative: left
    // of it), then the release.
    void pressAt(const QModelIndex& index, int dx, Qt::MouseButton button = Qt::LeftButton)
    {
        const QRect rect = tree->visualRect(index);
        const QPoint at(rect.left() + dx, rect.center().y());
        QTest::mousePress(tree->viewport(), button, Qt::NoModifier, at);
        QTest::mouseRelease(tree->viewport(), button, Qt::NoModifier, at);
    }
    static void forgetDebugLines()
    {
        const std::lock_guard lock(messages().mutex);
        messages().lines.clear();
    }
    bool debugLineSeen(const QString& text) const
    {
        const std::lock_guard lock(messages().mutex);
        for (const QString& line : std::as_const(messages().lines)) {
            if (line.contains(text))
                return true;
        }
        return false;
    }

    QString home;
    std::unique_ptr<ExplorerTreeView> tree;
    std::unique_ptr<QAbstractItemModelTester> tester;
    QObject relay;
    QStringList heldPaths;
    QList<BrowserTreeInfoPtr> held;
    QHash<QString, int> listings;  // delivered listings per path
};

}  // namespace explorer_tree_test

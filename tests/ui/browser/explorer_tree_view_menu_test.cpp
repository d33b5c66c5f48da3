// The source tree's context menu: which nodes offer which entries, and the
// two folder imports run from their menu entries over real audio files.
#include "explorer_tree_view_fixture.h"

#include "ui/support/views_bench.h"

#include "library/db/file_info_thread.h"
#include "library/db/playlist_database.h"
#include "library/db/system_dirs_thread.h"
#include "library/models/tags/tag_test_files.h"

#include <QtCore/QMutex>
#include <QtCore/QTimer>
#include <QtGui/QContextMenuEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

namespace explorer_tree_test {
namespace {

using orvane::test::views::answerNextModal;
using orvane::test::views::pressButton;

// Adds helpers for right clicks, test audio folders and waiting out an import; TearDown first
// clears the analysis hooks, which a test may have set.
class ExplorerTreeMenu : public ExplorerTreeViewTest {
protected:
    void TearDown() override
    {
        // The hook set by the import test captures that test's locals by reference, so it must not
        // outlive the test.
        HPlaylistDatabase::setAnalyzeHooks({}, {});
        ExplorerTreeViewTest::TearDown();
    }
    // A right-button press on `node` (or on empty space below the last
    // row), then the context menu request the press makes.
    void rightClick(const QModelIndex& node)
    {
        QPoint at;
        if (node.isValid()) {
            tree->scrollTo(node);
            at = tree->visualRect(node).center();
        } else {
            // Ten pixels in from the left and five above the bottom of the viewport; the assertion
            // makes sure no row lies there.
            at = QPoint(10, tree->viewport()->height() - 5);
            ASSERT_FALSE(tree->indexAt(at).isValid());
        }
        QTest::mousePress(tree->viewport(), Qt::RightButton, Qt::NoModifier, at);
        QTest::mouseRelease(tree->viewport(), Qt::RightButton, Qt::NoModifier, at);
        // The right-button press and release alone send the view no context menu request, so the
        // test sends one itself.
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree->viewport(), &request);
    }
    // The entries of the menu a right click on `node` opens (closed
    // unanswered); empty when none opens.
    QStringList menuEntries(const QModelIndex& node)
    {
        QStringList entries;
        QTimer watch;
        // The timer fires inside the menu's own event loop, reads the entries and closes the menu,
        // which lets rightClick return.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* action : menu->actions())
                    entries.append(action->text());
                menu->close();
            }
        });
        // If no menu opens, no event loop runs during rightClick, so the timer never fires and the
        // list stays empty; stopping it keeps it from firing later.
        watch.start(0);
        rightClick(node);
        watch.stop();
        return entries;
    }
    // A folder of `count` small WAV files under HOME.
    QStringList audioFolder(const QString& name, int count) const
    {
        QStringList paths;
        for (int n = 0; n < count; ++n) {
            const QString path = home + QLatin1Char('/') + name + QStringLiteral("/track%1.wav").arg(n);
            QDir().mkpath(QFileInfo(path).absolutePath());
            // The folder is created first, since writing a WAV file does not create its folder.
            tags_test::writeToneWav(path, 44100, 0.2);
            paths.append(path);
        }
        return paths;
    }
    // Lets the import end and delivers its reports.
    static void finishImport()
    {
        // Each round waits for the folder walk and then the file-info thread, handling events
        // after each; the second round catches work that the first round's events started.
        for (int round = 0; round < 2; ++round) {
            if (dj::dbase::SystemDirsThread* thread = library()->sysDirsThread())
                thread->wait();
            QCoreApplication::processEvents();
            if (dj::dbase::FileInfoThread* thread = library()->fileInfoThread())
                thread->wait();
            QCoreApplication::processEvents();
        }
    }
};

TEST_F(ExplorerTreeMenu, EntriesFollowTheKindOfTheClickedNode)
{
    makeTree();
    const QModelIndex homeNode = openHome();
    const QPersistentModelIndex folder = homeChild(homeNode, QStringLiteral("Sets"));
    const QStringList imports{QStringLiteral("Import to Song Library"), QStringLiteral("Import to Library and Analyze")};
    const QStringList history{QStringLiteral("Export to M3U file")};

    // Real nodes.
    EXPECT_EQ(menuEntries(folder), imports);
    EXPECT_EQ(menuEntries(rootRow(QStringLiteral("History"))), history);
    // The home folder, Sound Libraries, Playlists and empty space each open no menu.
    EXPECT_EQ(menuEntries(homeNode), QStringList());
    EXPECT_EQ(menuEntries(rootRow(QStringLiteral("Sound Libraries"))), QStringList());
    EXPECT_EQ(menuEntries(rootRow(QStringLiteral("Playlists"))), QStringList());
    EXPECT_EQ(menuEntries(QModelIndex()), QStringList());

    // Kinds no node of this machine's tree carries, given to the folder node.
    struct Case {
        int kind;
        QStringList entries;
    };
    const Case cases[] = {
        {dj::dbase::CATEGORY_computer, imports},         {dj::dbase::CATEGORY_desktop, imports},
        {dj::dbase::CATEGORY_folder, imports},           {dj::dbase::CATEGORY_history, history},
        {dj::dbase::CATEGORY_favourite_folder, {}},      {dj::dbase::CATEGORY_playlist_file, {}},
        {dj::dbase::CATEGORY_history_period, {}},        {dj::dbase::CATEGORY_my_documents, {}},
        {dj::dbase::CATEGORY_home_folder, {}},
    };
    // The folder's own category is restored after the loop; meanwhile each kind is written into
    // the node to show that the menu follows the category field alone.
    const int kind = nodeAt(folder)->category;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        nodeAt(folder)->category = c.kind;
        EXPECT_EQ(menuEntries(folder), c.entries);
    }
    nodeAt(folder)->category = kind;
}

TEST_F(ExplorerTreeMenu, ImportEntriesImportTheFolderWithAndWithoutAnalysis)
{
    QStringList analysed;
    // The hook may run off the main thread, so the list it fills is guarded.
    QMutex analysedLock;
    HPlaylistDatabase::setAnalyzeHooks(
        [&](const QString& path, float, int, dj::enAnalyzePriority) {
            const QMutexLocker locker(&analysedLock);
            analysed.append(path);
        },
        {});
    // Importing Sets covers the three plain files and importing Crates covers the two fresh ones,
    // each folder nested inside the folder that is clicked.
    const QStringList plain = audioFolder(QStringLiteral("Sets/plain"), 3);
    const QStringList toAnalyse = audioFolder(QStringLiteral("Crates/House/fresh"), 2);
    makeTree();
    const QModelIndex homeNode = openHome();

    struct Case {
        const char* entry;
        QString folder;
        QStringList files;
        bool analysis;
    };
    const Case cases[] = {
        {"Import to Song Library", QStringLiteral("Sets"), plain, false},
        {"Import to Library and Analyze", QStringLiteral("Crates"), toAnalyse, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const QPersistentModelIndex folder = homeChild(homeNode, c.folder);
        // The entry's button is pressed in the next modal to open, which is the menu the right
        // click shows.
        answerNextModal([&c](QWidget* menu) { EXPECT_TRUE(pressButton(menu, QString::fromLatin1(c.entry))); });
        rightClick(folder);
        finishImport();
        for (const QString& file : c.files)
            EXPECT_TRUE(library()->m_allTracksContains(file)) << file.toStdString();
        QStringList queued;
        for (const auto& request : library()->pendingAnalysis())
            queued.append(request.path);
        const QMutexLocker locker(&analysedLock);
        for (const QString& file : c.files) {
            // With analysis, each file both reached the hook and is queued for analysis; without
            // it, it did neither.
            EXPECT_EQ(analysed.contains(file), c.analysis) << file.toStdString();
            EXPECT_EQ(queued.contains(file), c.analysis) << file.toStdString();
        }
        if (!c.analysis) {
            EXPECT_TRUE(queued.isEmpty());
        }
    }
    // Stops the analysis that the second case queued before the fixture tears down.
    library()->StopAnalyze();
}

}  // namespace
}  // namespace explorer_tree_test

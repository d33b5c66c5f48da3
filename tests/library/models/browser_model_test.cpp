// The browser tree model through its item-model interface and under an
// offscreen tree view: the root order and the roles, lazy folders that arrive
// while the view waits for them, a volume that appears, and an artist list
// rebuilt under a view that keeps its selection and expansion.
#include "browser_model_test_support.h"

#include "library/models/types/browser_category.h"
#include "support/debug_lines.h"

#include <QtGui/QBrush>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QTreeView>

namespace browser_model_test {

namespace {

// Makes indexes of any column, as a view could be handed.
struct ColumnProbe : BrowserModel {
    using BrowserModel::BrowserModel;
    QModelIndex anyColumn(const QModelIndex& of, int column) const
    {
        // The row and node are kept but any column is allowed; the model's index() gives an
        // invalid index for column 1, so this is how data() is handed one.
        return createIndex(of.row(), column, of.internalPointer());
    }
};

// The root's rows in order, before any favourites.
const QStringList kFixedNodes = {"My Party", "Explorer", "Sound Libraries", "Playlists",
                                 "Recordings", "iTunes", "History"};

// The browser view's part in expanding a node still being filled in: the
// node is marked, and expanded again once its children are there.
void actAsBrowserView(QTreeView& view, BrowserModel& model)
{
    // The slot stands in for the browser view. A node that is expanded with no rows while still
    // populating is marked expandPending and is expanded again when it signals that its children
    // are in.
    QObject::connect(&view, &QTreeView::expanded, &view, [&view, &model](const QModelIndex& index) {
        BrowserTreeItem* node = nodeAt(index);
        // Nodes that already have rows, or are not being filled, need nothing more.
        if (model.rowCount(index) > 0 || !node->populating)
            return;
        node->expandPending = true;
        // A persistent index still names the node if rows are inserted before it while it waits.
        const QPersistentModelIndex held(index);
        QObject::connect(node, &BrowserTreeItem::expandItemAfterPopulating, &view,
                         [&view, held] { view.expand(held); });
    });
}

}  // namespace

TEST_F(BrowserModelTest, RootOrderRolesTextsAndFlags)
{
    const QString sets = home + QStringLiteral("/Sets");
    const QString loop = home + QStringLiteral("/Crates/loop");
    // A link pointing at itself cannot be resolved.
    ASSERT_TRUE(QFile::link(loop, loop));  // a link to itself
    const QString id1 = library()->AddFavoriteFolder(sets, QStringLiteral("My sets"));
    const QString id2 = library()->AddFavoriteFolder(loop, QStringLiteral("Loop"));
    // A ColumnProbe replaces makeModel's plain model so that anyColumn can be used. The relay and
    // then the checker follow, as in makeModel.
    model = std::make_unique<ColumnProbe>(nullptr, 0);
    relayListings();
    tester = std::make_unique<QAbstractItemModelTester>(model.get(),
                                                        QAbstractItemModelTester::FailureReportingMode::Warning);

    EXPECT_EQ(shownNames(QModelIndex()), (kFixedNodes + QStringList{"My sets", "Loop"}));
    // These are the category values expected for the seven fixed rows and the two favourites,
    // which share one value.
    const QList<int> kinds = {29, 23, 17, 7, 18, 4, 3, 11, 11};
    for (int row = 0; row < kinds.size(); ++row)
        EXPECT_EQ(model->index(row, 0).data(BrowserModel::CategoryRole).toInt(), kinds.at(row)) << row;
    EXPECT_EQ(model->GetRowForNodeName(QStringLiteral("Playlists")), 3);
    EXPECT_EQ(model->GetRowForNodeName(QStringLiteral("Nothing")), -1);
    // Only fixed node names are matched; a favourite's shown name gives -1.
    EXPECT_EQ(model->GetRowForNodeName(QStringLiteral("My sets")), -1);  // file names only

    const QModelIndex favourite = model->index(7, 0);
    EXPECT_EQ(favourite.data(BrowserModel::FilePathRole).toString(), sets);
    EXPECT_EQ(favourite.data(BrowserModel::FileNameRole).toString(), QStringLiteral("My sets"));
    EXPECT_EQ(favourite.data(BrowserModel::IdTextRole).toString(), id1);
    EXPECT_EQ(model->index(8, 0).data(BrowserModel::IdTextRole).toString(), id2);
    EXPECT_FALSE(favourite.data(Qt::DecorationRole).isValid());
    // The invisible root has no display data.
    EXPECT_FALSE(model->data(QModelIndex(), Qt::DisplayRole).isValid());

    // The link loop: its own path unless links are followed.
    const QModelIndex looped = model->index(8, 0);
    EXPECT_EQ(looped.data(BrowserModel::FilePathRole).toString(), loop);
    model->setResolveSymlinks(true);
    // With links resolved, the looped link's path is empty, while the ordinary favourite keeps its
    // path.
    EXPECT_EQ(looped.data(BrowserModel::FilePathRole).toString(), QString());
    EXPECT_EQ(favourite.data(BrowserModel::FilePathRole).toString(), sets);

    // One column; column 1 is answered with a warning.
    EXPECT_EQ(model->columnCount(QModelIndex()), 1);
    EXPECT_FALSE(model->index(0, 1).isValid());
    {
        // The library's workers (the iTunes reader) write lines of their own.
        const orvane::test::DebugLines lines(orvane::test::DebugLines::Threads::ThisOne);
        const QModelIndex second = static_cast<ColumnProbe*>(model.get())->anyColumn(favourite, 1);
        EXPECT_FALSE(model->data(second, Qt::DisplayRole).isValid());
        EXPECT_EQ(orvane::test::DebugLines::lines(), QStringList{"data: invalid display value column 1"});
    }

    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("FOLDERS"));
    EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::ForegroundRole).value<QBrush>(), QBrush(Qt::white));
    EXPECT_FALSE(model->headerData(1, Qt::Horizontal).isValid());

    // Favourites can be dragged and dropped on; Playlists takes drops only; the root has no flags.
    const Qt::ItemFlags base = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    EXPECT_EQ(model->flags(favourite), base | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
    EXPECT_EQ(model->flags(model->index(3, 0)), base | Qt::ItemIsDropEnabled);
    EXPECT_EQ(model->flags(QModelIndex()), Qt::NoItemFlags);
    EXPECT_EQ(model->supportedDropActions(), Qt::MoveAction);
    EXPECT_EQ(model->mimeTypes(), (QStringList{"text/plain", "text/uri-list"}));

    // "(Loading)" while a wanted expansion waits for a folder's listing.
    heldPaths = {home + QStringLiteral("/Crates")};
    const QModelIndex explorer = rootRow(QStringLiteral("Explorer"));
    ASSERT_TRUE(waitUntil([&] { return childNamed(childNamed(explorer, QDir(home).dirName()), "Crates").isValid(); }));
    const QModelIndex crates = childNamed(childNamed(explorer, QDir(home).dirName()), "Crates");
    EXPECT_EQ(model->rowCount(crates), 0);
    ASSERT_TRUE(nodeAt(crates)->populating);
    // Setting expandPending by hand does what an expansion by the view would, and turns on the
    // "(Loading)" suffix.
    nodeAt(crates)->expandPending = true;
    EXPECT_EQ(crates.data().toString(), QStringLiteral("Crates(Loading)"));
    // release() waits for the held listing, then hands it to the model.
    release();
    EXPECT_EQ(shownNames(crates), (QStringList{"House", "Techno"}));
    EXPECT_EQ(crates.data().toString(), QStringLiteral("Crates"));
    QFile::remove(loop);
}

TEST_F(BrowserModelTest, AFolderBelowExplorerShowsLoadingThenItsSubFolders)
{
    makeModel();
    heldPaths = {home + QStringLiteral("/Crates")};
    QTreeView view;
    // The handler is connected before the model is set, so it sees every expansion.
    actAsBrowserView(view, *model);
    view.setModel(model.get());
    view.resize(400, 600);
    view.show();

    const QModelIndex explorer = rootRow(QStringLiteral("Explorer"));
    view.expand(explorer);
    EXPECT_TRUE(QTest::qWaitFor([&] { return childNamed(explorer, QDir(home).dirName()).isValid(); }, 120000));
    const QModelIndex homeNode = childNamed(explorer, QDir(home).dirName());
    EXPECT_EQ(homeNode.row(), 0);
    EXPECT_EQ(homeNode.data(BrowserModel::CategoryRole).toInt(), dj::dbase::CATEGORY_home_folder);
    view.expand(homeNode);
    EXPECT_TRUE(QTest::qWaitFor([&] { return childNamed(homeNode, "Crates").isValid(); }, 120000));
    const QPersistentModelIndex crates = childNamed(homeNode, "Crates");

    // Crates has no rows yet, so the handler marks it pending and the text gains "(Loading)".
    view.expand(crates);
    EXPECT_EQ(crates.data().toString(), QStringLiteral("Crates(Loading)"));
    release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownNames(crates) == (QStringList{"House", "Techno"}); }, 120000));
    EXPECT_EQ(shownNames(crates), (QStringList{"House", "Techno"}));
    EXPECT_EQ(crates.data().toString(), QStringLiteral("Crates"));
    // The re-expansion after populating leaves Crates open, so its new children have on-screen
    // rectangles.
    EXPECT_TRUE(view.isExpanded(crates));
    EXPECT_TRUE(view.visualRect(childNamed(crates, "Techno")).isValid());
}

TEST_F(BrowserModelTest, AVolumeThatAppearsIsListedAtTheNextExpansion)
{
    QTemporaryDir volumes;
    const QString stick = volumes.path() + QStringLiteral("/Stick");
    QDir().mkpath(stick + QStringLiteral("/Music"));
    makeModel();
    QTreeView view;
    view.setModel(model.get());
    view.show();
    // Persistent, because the volume's row is inserted and later removed under Explorer.
    const QPersistentModelIndex explorer = rootRow(QStringLiteral("Explorer"));
    view.expand(explorer);
    // Only HOME at first: the fake volume list was cleared in the base SetUp.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownNames(explorer) == QStringList{QDir(home).dirName()}; }, 120000));
    EXPECT_EQ(shownNames(explorer), QStringList{QDir(home).dirName()});

    // The volume lister now reports the stick. After a collapse, UpdateDrives and a new expansion,
    // it is listed after HOME.
    fakeVolumes() = {stick};
    view.collapse(explorer);
    model->UpdateDrives(true);
    view.expand(explorer);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return shownNames(explorer) == (QStringList{QDir(home).dirName(), "Stick"});
        },
        120000));
    EXPECT_EQ(shownNames(explorer), (QStringList{QDir(home).dirName(), "Stick"}));
    const QModelIndex volume = childNamed(explorer, "Stick");
    EXPECT_EQ(volume.data(BrowserModel::FilePathRole).toString(), stick);
    EXPECT_EQ(volume.data(BrowserModel::CategoryRole).toInt(), dj::dbase::CATEGORY_folder);
    // The volume's own folders are listed too, so Music shows under it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownNames(volume) == QStringList{"Music"}; }, 120000));
    EXPECT_EQ(shownNames(volume), QStringList{"Music"});

    // Unplugged: gone after the next listing.
    fakeVolumes().clear();
    // With the volume gone from the lister, UpdateDrives alone removes its row; no re-expansion is
    // needed.
    model->UpdateDrives(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownNames(explorer) == QStringList{QDir(home).dirName()}; }, 120000));
    EXPECT_EQ(shownNames(explorer), QStringList{QDir(home).dirName()});
}

TEST_F(BrowserModelTest, AnArtistRebuildKeepsSelectionAndExpansion)
{
    addTrack(QStringLiteral("/music/a.mp3"), QStringLiteral("Blues Man"));
    addTrack(QStringLiteral("/music/b.mp3"), QStringLiteral("Zed"));
    addTrack(QStringLiteral("/music/c.mp3"), QStringLiteral("Mono"));
    makeModel();
    QTreeView view;
    view.setModel(model.get());
    view.show();
    const QPersistentModelIndex sound = rootRow(QStringLiteral("Sound Libraries"));
    view.expand(sound);
    // The first child of Sound Libraries is the Artist node, sorted by name below.
    const QPersistentModelIndex artists = model->index(0, 0, sound);
    ASSERT_EQ(artists.data().toString(), QStringLiteral("Artist"));
    view.expand(artists);
    ASSERT_EQ(shownNames(artists), (QStringList{"Blues Man", "Mono", "Zed"}));
    const QModelIndex zed = model->index(2, 0, artists);
    view.setCurrentIndex(zed);
    // These persistent indexes show where Zed moves to and that Mono's row is removed.
    const QPersistentModelIndex heldZed = zed;
    const QPersistentModelIndex heldMono = model->index(1, 0, artists);
    QSignalSpy layout(model.get(), &QAbstractItemModel::layoutChanged);

    // Adele and Kid are added and Mono's only track is removed. These library changes set
    // repopulate_artists, which is checked next.
    addTrack(QStringLiteral("/music/d.mp3"), QStringLiteral("Adele"));
    addTrack(QStringLiteral("/music/e.mp3"), QStringLiteral("Kid"));
    library()->m_allTracksRemove(QStringLiteral("/music/c.mp3"));
    ASSERT_TRUE(BrowserTreeItem::repopulate_artists);
    // The browser view's part: the next count rebuilds the Artist node.
    nodeAt(artists)->childrenReady = false;
    EXPECT_EQ(model->rowCount(artists), 3);  // the rebuild waits for the event loop
    EXPECT_EQ(layout.count(), 0);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return shownNames(artists) == (QStringList{"Adele", "Blues Man", "Kid", "Zed"});
        },
        120000));
    EXPECT_EQ(shownNames(artists), (QStringList{"Adele", "Blues Man", "Kid", "Zed"}));
    // One of the layout changes must name exactly the Artist node as the parent being rebuilt.
    bool rebuiltInLayoutChange = false;
    for (const QList<QVariant>& emitted : std::as_const(layout))
        rebuiltInLayoutChange |= emitted.at(0).value<QList<QPersistentModelIndex>>() == QList{artists};
    EXPECT_TRUE(rebuiltInLayoutChange);
    EXPECT_TRUE(view.isExpanded(sound));
    EXPECT_TRUE(view.isExpanded(artists));
    EXPECT_EQ(view.currentIndex().data().toString(), QStringLiteral("Zed"));
    ASSERT_EQ(view.selectionModel()->selectedIndexes().size(), 1);
    // In {Adele, Blues Man, Kid, Zed}, Zed moved from row 2 to row 3 and stays the current,
    // selected index. Mono's index is invalid because its row is gone.
    EXPECT_EQ(view.selectionModel()->selectedIndexes().first().row(), 3);
    EXPECT_EQ(heldZed.row(), 3);
    EXPECT_FALSE(heldMono.isValid());
    view.grab();  // paints the rebuilt rows
}

}  // namespace browser_model_test

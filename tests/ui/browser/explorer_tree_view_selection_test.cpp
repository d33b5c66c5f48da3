// Selections to the track table: the library hears of every selection at
// once, the table of the last one only, 250 ms later; what each node kind
// sends; the questions about the current node.
#include "explorer_tree_view_fixture.h"

#include "library/db/playlist_database.h"
#include "library/playlists/itunes_library_xml.h"

#include "app/base/file_utils.h"

#include <QtCore/QStandardPaths>
#include <QtTest/QSignalSpy>

#include <functional>

namespace explorer_tree_test {
namespace {

using dj::dbase::CATEGORY;

// SetUp removes any iTunes folder left under the music folder and writes two playlists that hold
// only the M3U header. TearDown removes the iTunes folder again.
class ExplorerTreeSelection : public ExplorerTreeViewTest {
protected:
    void SetUp() override
    {
        ExplorerTreeViewTest::SetUp();
        QDir(itunesFolder()).removeRecursively();
        for (const char* name : {"Warm up.m3u", "Peak.m3u"})
            writeFileBytes(playlistFolder() + QLatin1Char('/') + QLatin1String(name), "#EXTM3U\n");
    }
    void TearDown() override
    {
        QDir(itunesFolder()).removeRecursively();
        ExplorerTreeViewTest::TearDown();
    }
    static QString itunesFolder() { return FileUtils::getMusicDir() + QStringLiteral("/iTunes"); }
    static QString desktop() { return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation); }

    // Finds a playlist under the "Playlists" root by its file name; an absent name gives an
    // invalid index.
    QModelIndex playlistNamed(const QString& fileName) const
    {
        const QModelIndex playlists = rootRow(QStringLiteral("Playlists"));
        return childNamed(playlists, fileName);
    }
    // Makes the node current and the only selected one. This is what starts the tree's own
    // selection handling.
    void select(const QModelIndex& index)
    {
        tree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    }
    // The library's current playlist path, paired with whether a playlist counts as selected.
    static std::pair<QString, bool> libraryPlaylist()
    {
        return {library()->currentPlaylist(), library()->playlistSelected()};
    }
};

TEST_F(ExplorerTreeSelection, FiveSelectionsInARowGiveOneTableUpdateWithTheLastNodesData)
{
    makeTree();
    QSignalSpy updates(tree.get(), &ExplorerTreeView::updateTracksTable);
    QTimer* timer = tree->updateTimer();
    // Single-shot at 250 ms by default; it is cut to 20 ms so the test is quick, and it is still
    // long enough for all five selections to fall inside it.
    EXPECT_EQ(timer->interval(), 250);
    EXPECT_TRUE(timer->isSingleShot());
    timer->setInterval(20);

    const QString warmUp = playlistFolder() + QStringLiteral("/Warm up.m3u");
    const QString peak = playlistFolder() + QStringLiteral("/Peak.m3u");
    const QString party = dj::get_party_playlist_path();
    // Each step is a node to select and the library's playlist state expected right after the
    // selection. Nodes that are not playlists leave an empty path and false.
    const struct {
        QModelIndex node;
        std::pair<QString, bool> playlist;
    } steps[] = {
        {rootRow(QStringLiteral("History")), {QString(), false}},
        {playlistNamed(QStringLiteral("Warm up.m3u")), {warmUp, true}},
        {rootRow(QStringLiteral("My Party")), {party, true}},
        {rootRow(QStringLiteral("Explorer")), {QString(), false}},
        {playlistNamed(QStringLiteral("Peak.m3u")), {peak, true}},
    };
    for (const auto& step : steps) {
        ASSERT_TRUE(step.node.isValid());
        select(step.node);
        EXPECT_EQ(libraryPlaylist(), step.playlist) << step.node.data().toString().toStdString();
        // The library is told at once and the timer runs after every selection, yet no table
        // update has gone out yet.
        EXPECT_TRUE(timer->isActive());
    }
    EXPECT_EQ(updates.count(), 0);
    ASSERT_TRUE(waitUntil([&] { return !timer->isActive(); }));
    ASSERT_EQ(updates.count(), 1);
    // An update carries three arguments: the info text, the category and a QVariant. For the last
    // node, Peak, these are its path, the playlist-file category and no value.
    EXPECT_EQ(updates.at(0).at(0).toString(), peak);
    EXPECT_EQ(updates.at(0).at(1).value<CATEGORY>(), dj::dbase::CATEGORY_playlist_file);
    EXPECT_FALSE(updates.at(0).at(2).value<QVariant>().isValid());
}

TEST_F(ExplorerTreeSelection, EachNodeKindSendsItsSource)
{
    // Builds an iTunes library with track 7, "Seven", and a playlist "Zebra set" that holds it,
    // then writes it where the tree's iTunes root reads from.
    itunes_test::LibraryXml xml;
    xml.addTrack({itunes_test::integerEntry("Track ID", 7), itunes_test::stringEntry("Name", "Seven"),
                  itunes_test::stringEntry("Location", itunes_test::locationOf("/music/seven.mp3"))});
    const QList<itunes_test::PlistEntry> item = {itunes_test::integerEntry("Track ID", 7)};
    xml.addPlaylist({itunes_test::stringEntry("Name", "Zebra set")}, QList<QList<itunes_test::PlistEntry>>{item});
    QDir().mkpath(itunesFolder());
    writeFileBytes(itunesFolder() + QStringLiteral("/iTunes Music Library.xml"), xml.bytes());
    // One library track, so the Artists node has exactly one child.
    browser_tree_test::addLibraryTrack(QStringLiteral("/music/blues.mp3"), QStringLiteral("Blues Man"));
    makeTree();
    QSignalSpy updates(tree.get(), &ExplorerTreeView::updateTracksTable);
    tree->updateTimer()->setInterval(1);

    const QModelIndex homeNode = openHome();
    const QPersistentModelIndex crates = homeChild(homeNode, QStringLiteral("Crates"));
    const QPersistentModelIndex sets = homeChild(homeNode, QStringLiteral("Sets"));
    nodeAt(sets)->category = dj::dbase::CATEGORY_computer;  // no listed node is a computer
    const QPersistentModelIndex itunes = rootRow(QStringLiteral("iTunes"));
    tree->expand(itunes);
    ASSERT_TRUE(waitUntil([&] { return childNamed(itunes, QStringLiteral("Zebra set")).isValid(); }));
    const QModelIndex sound = rootRow(QStringLiteral("Sound Libraries"));
    tree->expand(sound);
    const QModelIndex artists = model()->index(0, 0, sound);
    tree->expand(artists);
    ASSERT_TRUE(waitUntil([&] { return childNamed(artists, QStringLiteral("Blues Man")).isValid(); }));

    const QString warmUp = playlistFolder() + QStringLiteral("/Warm up.m3u");
    const QString party = dj::get_party_playlist_path();
    const QStringList seven = {QStringLiteral("Seven")};
    // The fields are: kind, the category number sent; info, the text sent; tracks; the library's
    // playlist state after selecting; and debugLine, the debug text expected, or null for none.
    const struct {
        const char* name;
        std::function<QModelIndex()> node;
        int kind;
        QString info;
        QStringList tracks;  // the titles of the TrackList value; none: no value
        std::pair<QString, bool> playlist;
        const char* debugLine;
    } cases[] = {
        {"computer", [&] { return QModelIndex(sets); }, 1, desktop(), {}, {QString(), false}, nullptr},
        {"History", [&] { return rootRow(QStringLiteral("History")); }, 3, QString(), {}, {QString(), false},
         "unhandeled category 3"},
        {"iTunes playlist", [&] { return childNamed(itunes, QStringLiteral("Zebra set")); }, 5, QString(), seven,
         {QString(), false}, nullptr},
        {"playlist file", [&] { return playlistNamed(QStringLiteral("Warm up.m3u")); }, 6, warmUp, {}, {warmUp, true},
         nullptr},
        {"folder", [&] { return QModelIndex(crates); }, 10, home + QStringLiteral("/Crates"), {}, {QString(), false},
         nullptr},
        {"one artist", [&] { return childNamed(artists, QStringLiteral("Blues Man")); }, 22,
         QStringLiteral("Blues Man"), {}, {QString(), false}, nullptr},
        {"My Party", [&] { return rootRow(QStringLiteral("My Party")); }, 29, party, {}, {party, true}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QModelIndex node = c.node();
        ASSERT_TRUE(node.isValid());
        // Before each case the library gets an unrelated selected playlist, so a case expecting an
        // empty path and false shows that the selection cleared it.
        library()->SetPlaylist(QStringLiteral("/elsewhere.m3u"), true);
        // Clears the captured debug output, so the check below sees only this selection's lines.
        forgetDebugLines();
        updates.clear();
        select(node);
        EXPECT_EQ(libraryPlaylist(), c.playlist);
        // Exactly one update per selection, since the timer is at 1 ms and only one node is
        // selected.
        ASSERT_TRUE(waitUntil([&] { return updates.count() == 1; }));
        EXPECT_EQ(updates.at(0).at(0).toString(), c.info);
        EXPECT_EQ(int(updates.at(0).at(1).value<CATEGORY>()), c.kind);
        const QVariant value = updates.at(0).at(2).value<QVariant>();
        // An empty title list means the value must be invalid; otherwise the value is a TrackList,
        // and its titles are compared in order.
        if (c.tracks.isEmpty()) {
            EXPECT_FALSE(value.isValid());
        } else {
            QStringList titles;
            for (const dj::dbase::TrackPtr& track : value.value<dj::dbase::TrackList>())
                titles.append(track->getTitle());
            EXPECT_EQ(titles, c.tracks);
        }
        // The generic "unhandeled category" line (spelled as in the code) appears only in the
        // History case, which expects a debug line.
        EXPECT_EQ(debugLineSeen(QStringLiteral("unhandeled category")), c.debugLine != nullptr);
        if (c.debugLine) {
            EXPECT_TRUE(debugLineSeen(QString::fromLatin1(c.debugLine)));
        }
    }
}

TEST_F(ExplorerTreeSelection, QuestionsAboutTheCurrentNode)
{
    makeTree();
    // With no current node, the category is 0 and both texts are empty, even for the desktop kind.
    tree->selectionModel()->clearCurrentIndex();
    EXPECT_EQ(tree->GetCurrentCategory(), 0);
    EXPECT_EQ(tree->GetItemPath(), QString());
    EXPECT_EQ(tree->GetCurrentInfo(dj::dbase::CATEGORY_desktop), QString());

    const QModelIndex warmUp = playlistNamed(QStringLiteral("Warm up.m3u"));
    select(warmUp);
    EXPECT_EQ(tree->GetCurrentCategory(), 6);
    EXPECT_EQ(tree->GetItemPath(), playlistFolder() + QStringLiteral("/Warm up.m3u"));
    // For the playlist-file kind, the info text is the current node's path.
    EXPECT_EQ(tree->GetCurrentInfo(dj::dbase::CATEGORY_playlist_file), tree->GetItemPath());
    // The desktop kind answers with the desktop path whatever node is current.
    EXPECT_EQ(tree->GetCurrentInfo(dj::dbase::CATEGORY_desktop), desktop());
    // Unlike a selection, these two kinds give no text.
    EXPECT_EQ(tree->GetCurrentInfo(dj::dbase::CATEGORY_computer), QString());
    EXPECT_EQ(tree->GetCurrentInfo(dj::dbase::CATEGORY_my_party), QString());

    select(rootRow(QStringLiteral("My Party")));
    // 29 is My Party's category, the same number its selection sends; its item path is the party
    // playlist.
    EXPECT_EQ(tree->GetCurrentCategory(), 29);
    EXPECT_EQ(tree->GetItemPath(), dj::get_party_playlist_path());
}

TEST_F(ExplorerTreeSelection, CollapsingHandsTheSelectionToTheCollapsedNode)
{
    makeTree();
    QSignalSpy updates(tree.get(), &ExplorerTreeView::updateTracksTable);
    tree->updateTimer()->setInterval(1);
    const QModelIndex recordings = rootRow(QStringLiteral("Recordings"));
    tree->expand(recordings);
    // Collapsing a node when nothing is selected selects nothing.
    tree->collapse(recordings);
    EXPECT_TRUE(tree->selectionModel()->selection().isEmpty());

    const QModelIndex sound = rootRow(QStringLiteral("Sound Libraries"));
    tree->expand(sound);
    // Row 4 under Sound Libraries; the assertion confirms it is "Top Rated" before the collapse
    // hides it.
    select(model()->index(4, 0, sound));
    ASSERT_EQ(tree->currentIndex().data().toString(), QStringLiteral("Top Rated"));
    tree->collapse(sound);
    // The collapse moves both the current index and the selection up to the collapsed node.
    EXPECT_EQ(tree->currentIndex(), sound);
    EXPECT_EQ(tree->selectionModel()->selectedRows(), QModelIndexList{sound});
    // The update that follows carries the collapsed node's category, so the table follows the
    // moved selection.
    ASSERT_TRUE(waitUntil([&] { return !tree->updateTimer()->isActive() && updates.count() > 0; }));
    EXPECT_EQ(int(updates.last().at(1).value<CATEGORY>()), dj::dbase::CATEGORY_sound_libraries);
}

}  // namespace
}  // namespace explorer_tree_test

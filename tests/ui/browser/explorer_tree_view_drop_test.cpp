// Drops on the source tree: tracks dragged from the track table or a file
// manager onto a playlist node are written into its file, the drag's source
// always hears Copy, and hostile URL lists add nothing but known tracks.
#include "explorer_tree_view_fixture.h"

#include "ui/browser/track_list_view.h"

#include "library/db/playlist_database.h"
#include "library/models/search_table_model.h"

#include <QtCore/QMimeData>
#include <QtGui/QDropEvent>
#include <QtWidgets/QApplication>

namespace explorer_tree_test {
namespace {

using dj::dbase::TrackPtr;

// Each test starts with three known tracks (Opener, Second, Third), each an "ID3"-only file under
// HOME/music that the library holds by path, and with "Warm up.m3u" listing only Opener.
class ExplorerTreeDrops : public ExplorerTreeViewTest {
protected:
    void SetUp() override
    {
        ExplorerTreeViewTest::SetUp();
        // Made here and removed in TearDown, so the files written by one test never reach the
        // next.
        QDir().mkpath(home + QStringLiteral("/music"));
        for (const char* title : {"Opener", "Second", "Third"})
            known.append(knownTrack(QString::fromLatin1(title)));
        // Runs after the known tracks exist, because the playlist's single line is the path of
        // known.first().
        writePlaylist();
    }
    void TearDown() override
    {
        QDir(home + QStringLiteral("/music")).removeRecursively();
        ExplorerTreeViewTest::TearDown();
    }
    static TrackPtr knownTrack(const QString& title)
    {
        const QString path = QDir::homePath() + QStringLiteral("/music/") + title + QStringLiteral(".mp3");
        writeFileBytes(path, "ID3");
        auto track = TrackPtr::create(true);
        track->setColumn(dj::dbase::COLUMN_title, title);
        track->setColumn(dj::dbase::COLUMN_absolute_path, path);
        // Registering the track under its path makes it "known": drops add only paths found here.
        library()->m_allTracksInsert(path, track);
        return track;
    }
    static QString pathOf(const TrackPtr& track) { return track->column(dj::dbase::COLUMN_absolute_path); }
    QString playlistFile() const { return playlistFolder() + QStringLiteral("/Warm up.m3u"); }
    // The playlist holding the first known track.
    void writePlaylist() const
    {
        writeFileBytes(playlistFile(), "#EXTM3U\n" + pathOf(known.first()).toUtf8() + "\n");
    }
    // The track paths the playlist file lists, in order.
    QStringList listed() const
    {
        QStringList paths;
        // Splits on '\n' and trims each line, so a CRLF line still compares equal; blank and '#'
        // lines are skipped, e.g. "#EXTM3U\n<Opener path>\n" gives one path.
        for (const QByteArray& line : readFileBytes(playlistFile()).split('\n')) {
            const QString text = QString::fromUtf8(line).trimmed();
            if (!text.isEmpty() && !text.startsWith(QLatin1Char('#')))
                paths.append(text);
        }
        return paths;
    }
    QModelIndex playlistNode() const
    {
        return childNamed(rootRow(QStringLiteral("Playlists")), QStringLiteral("Warm up.m3u"));
    }
    // Drags `data` over the node and drops it there; the drop's answer.
    Qt::DropAction dropOn(const QModelIndex& node, QMimeData* data, Qt::DropActions offered, bool* accepted)
    {
        // The parent must be open for the node to be laid out; otherwise visualRect is empty and
        // indexAt on its center misses the node.
        tree->expand(node.parent());
        const QPoint at = tree->visualRect(node).center();
        EXPECT_EQ(tree->indexAt(at), node);
        // Enter, move and drop are sent in the order a real drag delivers them; the tree's answer
        // to the move is checked before the drop is sent.
        QDragEnterEvent enter(at, offered, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &enter);
        QDragMoveEvent move(at, offered, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &move);
        EXPECT_TRUE(move.isAccepted());
        // Whenever Copy is offered, the tree must pick it over Move, even when both are offered.
        if (offered & Qt::CopyAction) {
            EXPECT_EQ(move.dropAction(), Qt::CopyAction);
        }
        QDropEvent drop(QPointF(at), offered, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &drop);
        *accepted = drop.isAccepted();
        return drop.dropAction();
    }

    QList<TrackPtr> known;
};

TEST_F(ExplorerTreeDrops, TwoTableRowsDraggedOntoAPlaylistAreAppendedToItsFile)
{
    makeTree();
    // The table shows track list 0, so its two rows are Second and Third; selectionDragData gives
    // one URL per selected row.
    library()->setTrackList(0, {known[1], known[2]});
    dj::view::TrackListView table(nullptr, 0, false);
    ASSERT_EQ(table.model()->rowCount(), 2);
    table.selectAll();
    std::unique_ptr<QMimeData> data(table.selectionDragData());
    ASSERT_EQ(data->urls().size(), 2);

    const QModelIndex node = playlistNode();
    ASSERT_TRUE(node.isValid());
    bool accepted = false;
    EXPECT_EQ(dropOn(node, data.get(), Qt::CopyAction, &accepted), Qt::CopyAction);
    EXPECT_TRUE(accepted);
    // The dropped paths are appended after Opener in drag order, and the playlist node stays
    // current.
    EXPECT_EQ(listed(), (QStringList{pathOf(known[0]), pathOf(known[1]), pathOf(known[2])}));
    EXPECT_EQ(tree->currentIndex(), playlistNode());
}

TEST_F(ExplorerTreeDrops, AFileManagersDropAddsTheKnownFilesAndHearsCopy)
{
    makeTree();
    QMimeData data;
    const QString unknown = home + QStringLiteral("/music/unknown.mp3");
    writeFileBytes(unknown, "ID3");
    data.setUrls({QUrl::fromLocalFile(pathOf(known[2])), QUrl::fromLocalFile(unknown)});
    bool accepted = false;
    // A file manager offers Copy and Move; the tree answers Copy, and both files are checked to
    // still exist afterwards.
    EXPECT_EQ(dropOn(playlistNode(), &data, Qt::CopyAction | Qt::MoveAction, &accepted), Qt::CopyAction);
    EXPECT_TRUE(accepted);
    // The unknown file is not in the library, so only Third is appended.
    EXPECT_EQ(listed(), (QStringList{pathOf(known[0]), pathOf(known[2])}));
    EXPECT_TRUE(QFile::exists(pathOf(known[2])));
    EXPECT_TRUE(QFile::exists(unknown));
}

TEST_F(ExplorerTreeDrops, HostileListsAddOnlyTheKnownTracks)
{
    // An existing folder whose name ends in .mp3 must be neither added nor touched; the last line
    // checks it is still a folder.
    const QString folderNamedLikeATrack = home + QStringLiteral("/music/folder.mp3");
    QDir().mkpath(folderNamedLikeATrack);
    QList<QUrl> many;
    // 10,000 paths of files that do not exist, to check that a long list still adds nothing
    // unknown.
    for (int n = 0; n < 10000; ++n)
        many.append(QUrl::fromLocalFile(home + QStringLiteral("/music/missing %1.mp3").arg(n)));
    const struct {
        const char* name;
        QList<QUrl> urls;
    } cases[] = {
        {"non-local", {QUrl(QStringLiteral("http://example.invalid/Second.mp3")),
                       QUrl(QStringLiteral("ftp://example.invalid/music/Second.mp3")),
                       QUrl(QStringLiteral("smb://host") + pathOf(known[1]))}},
        {"folders", {QUrl::fromLocalFile(folderNamedLikeATrack), QUrl::fromLocalFile(home + QStringLiteral("/Crates"))}},
        {"10,000 unknown files", many},
        {"unknown and odd files",
         {QUrl::fromLocalFile(home + QStringLiteral("/music/cover.jpg")), QUrl::fromLocalFile(QStringLiteral("/")),
          QUrl(QStringLiteral("file:")), QUrl::fromLocalFile(home + QStringLiteral("/music/../music/x\n.mp3"))}},
    };
    makeTree();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is rewritten for each case, so each case starts from Opener alone.
        writePlaylist();
        QList<QUrl> urls = c.urls;
        // The one known URL goes in the middle of each list, e.g. at index 2 of the four odd URLs,
        // so it must be found among the rejected ones.
        urls.insert(urls.size() / 2, QUrl::fromLocalFile(pathOf(known[1])));
        QMimeData data;
        data.setUrls(urls);
        bool accepted = false;
        dropOn(playlistNode(), &data, Qt::CopyAction | Qt::MoveAction, &accepted);
        EXPECT_EQ(listed(), (QStringList{pathOf(known[0]), pathOf(known[1])}));
        // No case may register a new track: the library still holds only the three known ones.
        EXPECT_EQ(library()->m_allTracksSize(), 3);
    }
    EXPECT_TRUE(QFileInfo(folderNamedLikeATrack).isDir());
}

}  // namespace
}  // namespace explorer_tree_test

// The browser tree's drops, sent as drop events to an offscreen tree view
// over a node, and its playlist-file and favourite-folder edits, over real
// playlist files and the real library database (a volume database too).
#include "browser_model_test_support.h"

#include "library/models/search_table_model.h"
#include "library/models/types/browser_category.h"

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTreeView>

#include <optional>

namespace browser_model_test {

namespace {

// The entry lines of a playlist file (M3U: the lines not starting with "#";
// PLS: the values of the FileN keys).
QStringList entriesOf(const QString& path)
{
    QStringList entries;
    const QString text = QString::fromUtf8(readFileBytes(path));
    // Splitting on '\n' and trimming each line also drops a trailing '\r', so files with CRLF line
    // ends give the same entries; blank lines are skipped.
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString trimmed = line.trimmed();
        // A line starting with "File" is read as a PLS key, and its entry is the text after the
        // first '='; with no '=' indexOf gives -1, so mid(0) keeps the whole line. Other lines
        // with '=' (such as NumberOfEntries), "#" lines and "[playlist]" are dropped. For example,
        // "File2=/h/Tracks/t8.mp3" gives "/h/Tracks/t8.mp3".
        if (trimmed.startsWith(QLatin1String("File")))
            entries.append(trimmed.mid(trimmed.indexOf(QLatin1Char('=')) + 1));
        else if (!trimmed.startsWith(QLatin1Char('#')) && !trimmed.startsWith(QLatin1Char('[')) &&
                 !trimmed.contains(QLatin1Char('=')))
            entries.append(trimmed);
    }
    return entries;
}

}  // namespace

// Each test starts with nine tracks, t1.mp3 to t9.mp3 under HOME/Tracks, as empty files on disk
// and as library tracks of the artist "Artist". The fixture also owns the tree view that the drops
// are sent to.
class BrowserModelDrops : public BrowserModelTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first, since it sets `home`, which tracksFolder() builds on.
        BrowserModelTest::SetUp();
        QDir().mkpath(tracksFolder());
        for (int i = 1; i <= 9; ++i)
            addTrackFile(trackPath(i));
    }
    void TearDown() override
    {
        // The view is destroyed while the model it shows still exists; the base TearDown deletes
        // the model and then checks the model checker's failures.
        view.reset();
        BrowserModelTest::TearDown();
        QDir(tracksFolder()).removeRecursively();
    }
    QString tracksFolder() const { return home + QStringLiteral("/Tracks"); }
    // trackPath(7) is HOME/Tracks/t7.mp3.
    QString trackPath(int i) const { return tracksFolder() + QStringLiteral("/t%1.mp3").arg(i); }
    static void addTrackFile(const QString& path)
    {
        QFile file(path);
        // Opening for writing creates an empty file. On failure the ASSERT returns from this
        // function only, so the track is not added to the library.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        addTrack(path, QStringLiteral("Artist"));
    }
    // A playlist file in the playlist folder with these entries, one a line.
    static QString writePlaylist(const QString& fileName, const QStringList& entries)
    {
        const QString path = playlistFolder() + QLatin1Char('/') + fileName;
        // The header is always "#EXTM3U" whatever the file name's extension.
        // writePlaylist("Five.m3u", {a, b}) writes "#EXTM3U\na\nb\n", which entriesOf reads back
        // as {a, b}.
        writeFileBytes(path, (QStringLiteral("#EXTM3U\n") + entries.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        return path;
    }
    void showTree()
    {
        // Each call builds a new model with the listing relay and checker attached. Callers reset
        // the previous view and call deleteModel first.
        makeModel();
        view = std::make_unique<QTreeView>();
        view->setModel(model.get());
        // DragDrop mode and accepted drops make the view pass drag events on to the model; without
        // them the drop events would be refused.
        view->setDragDropMode(QAbstractItemView::DragDrop);
        view->setAcceptDrops(true);
        // Showing and waiting for exposure gives laid-out rows, so visualRect below returns a real
        // rectangle for each node.
        view->resize(500, 700);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    // Sends a drop of `data` onto the middle of the node's row; true when
    // the view accepted it.
    bool dropOn(const QModelIndex& index, QMimeData* data)
    {
        // Scrolling first keeps the row inside the viewport, so its centre is a point the view
        // maps back to this index.
        view->scrollTo(index);
        const QPoint at = view->visualRect(index).center();
        // Enter, move and drop follow the order of a real drag; the move event is where the view
        // picks the drop position, and at a row's centre that is on the item. MoveAction is the
        // one action the model supports.
        QDragEnterEvent enter(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &enter);
        QDragMoveEvent move(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &move);
        QDropEvent drop(QPointF(at), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &drop);
        // A refused move event is not checked; only the enter and the drop count. `data` stays
        // owned by the caller and must outlive these synchronous sends.
        return enter.isAccepted() && drop.isAccepted();
    }
    bool dropFiles(const QModelIndex& index, const QStringList& paths)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls.append(QUrl::fromLocalFile(path));
        data.setUrls(urls);
        return dropOn(index, &data);
    }
    bool dropText(const QModelIndex& index, const QString& text)
    {
        QMimeData data;
        // Plain text is how a favourite's drag carries its row number (see mimeData at the end of
        // AFavouriteMovesOnlyAmongFavourites).
        data.setText(text);
        return dropOn(index, &data);
    }
    // The first seven root rows are the fixed nodes, so favourites start at row 7.
    QStringList favouriteNames() const { return shownNames(QModelIndex()).mid(7); }

    std::unique_ptr<QTreeView> view;
};

TEST_F(BrowserModelDrops, TracksDroppedOnPlaylistNodes)
{
    struct DialogAnswer {
        QString name;
        int format;
    };
    struct Case {
        const char* what;
        QStringList targetPath;               // root node name, then child names
        // With no answer the name is left empty, which the model takes as a cancel.
        std::optional<DialogAnswer> answer;   // for a new playlist; none: cancelled
        QString expectedFile;                 // written file ("" none)
        QStringList expectedEntries;          // its entries (track numbers as paths)
        bool created;                         // a new node, expanded parent
    };
    const QString fiveFile = playlistFolder() + QStringLiteral("/Five.m3u");
    const QString warmFile = playlistFolder() + QStringLiteral("/Warm up.pls");
    QStringList five;
    for (int i = 1; i <= 5; ++i)
        five.append(trackPath(i));
    // The same drop of {t7, Five.m3u, t8, stranger} is checked on each target. Only t7 and t8 are
    // written: the playlist file and the path the library does not hold are left out. So Five.m3u
    // becomes t1..t5 then t7, t8, and the party and new playlists hold just t7, t8. Dropping on
    // the Playlists node asks for a name. The cancelled case writes nothing and selects Playlists
    // itself.
    const QList<Case> cases = {
        {"an M3U of five", {"Playlists", "Five.m3u"}, {}, fiveFile, five + QStringList{trackPath(7), trackPath(8)}, false},
        {"My Party", {"My Party"}, {}, dj::get_party_playlist_path(), {trackPath(7), trackPath(8)}, false},
        {"a new PLS", {"Playlists"}, DialogAnswer{"Warm up", 1}, warmFile, {trackPath(7), trackPath(8)}, true},
        {"a cancelled new playlist", {"Playlists"}, std::nullopt, QString(), {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The disk is reset for every case: Five.m3u is rewritten with five entries, and the new
        // PLS and the party file are removed, so no case sees another's writes.
        writePlaylist(QStringLiteral("Five.m3u"), five);
        QFile::remove(warmFile);
        QFile::remove(dj::get_party_playlist_path());
        showTree();
        QModelIndex target = rootRow(c.targetPath.first());
        for (const QString& child : c.targetPath.mid(1))
            target = childNamed(target, child);
        ASSERT_TRUE(target.isValid());
        // The index is held as persistent, so it still names the target after the new-playlist
        // case inserts a row under it.
        const QPersistentModelIndex heldTarget = target;
        // The lambda answers in place of the dialog. DirectConnection sets the members before the
        // emitting code goes on to read them. The connection belongs to this case's model and goes
        // away with it.
        QObject::connect(model.get(), &BrowserModel::showSavePlaylistDlg, model.get(), [&] {
            model->m_dropPlaylistName = c.answer ? c.answer->name : QString();
            if (c.answer)
                model->m_dropPlaylistFormat = c.answer->format;
        }, Qt::DirectConnection);
        // selectIndex carries the index to select and whether it was newly created; expandIndex
        // carries the parent to open.
        QSignalSpy selected(model.get(), &BrowserModel::selectIndex);
        QSignalSpy expanded(model.get(), &BrowserModel::expandIndex);

        // Two tracks, a playlist file, a file the library does not hold.
        const QString stranger = tracksFolder() + QStringLiteral("/stranger.mp3");
        // The view accepts the drop even when the dialog is cancelled.
        EXPECT_TRUE(dropFiles(target, {trackPath(7), fiveFile, trackPath(8), stranger}));

        // The cancelled case: no new file exists and Five.m3u still has its five entries.
        if (c.expectedFile.isEmpty()) {
            EXPECT_FALSE(QFile::exists(warmFile));
            EXPECT_EQ(entriesOf(fiveFile), five);
        } else {
            EXPECT_EQ(entriesOf(c.expectedFile), c.expectedEntries);
        }
        // Every case selects exactly one node, the cancelled one included.
        ASSERT_EQ(selected.count(), 1);
        const QModelIndex chosen = selected.first().at(0).value<QModelIndex>();
        EXPECT_EQ(selected.first().at(1).toBool(), c.created);
        // A created playlist expands its parent once, becomes a playlist-file child of Playlists
        // pointing at the new file, and is stored in the library database.
        if (c.created) {
            ASSERT_EQ(expanded.count(), 1);
            EXPECT_EQ(expanded.first().at(0).value<QModelIndex>(), QModelIndex(heldTarget));
            EXPECT_EQ(chosen.parent(), QModelIndex(heldTarget));
            EXPECT_EQ(chosen.data(BrowserModel::FilePathRole).toString(), c.expectedFile);
            EXPECT_EQ(chosen.data(BrowserModel::CategoryRole).toInt(), dj::dbase::CATEGORY_playlist_file);
            EXPECT_TRUE(library()->CheckDbForPlaylist(c.expectedFile));
        } else {
            EXPECT_EQ(expanded.count(), 0);
            EXPECT_EQ(chosen, QModelIndex(heldTarget));
        }
        // The view goes before the model, and the next case builds both again.
        view.reset();
        deleteModel();
    }
}

TEST_F(BrowserModelDrops, AnXspfTargetKeepsItsFile)
{
    const QString xspf = playlistFolder() + QStringLiteral("/Night.xspf");
    // The XSPF file lists t1 only; its exact bytes are kept so they can be compared after the
    // drop.
    const QByteArray bytes =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\">"
        "<title>Night</title><trackList><track><location>file://" +
        trackPath(1).toUtf8() + "</location></track></trackList></playlist>\n";
    writeFileBytes(xspf, bytes);
    showTree();
    const QModelIndex playlists = rootRow(QStringLiteral("Playlists"));
    // AppendNewPlaylistFile adds a path once and returns the existing node on a repeat (see
    // PlaylistNodeEdits), so this gives the node whether or not the folder scan already listed it.
    const QPersistentModelIndex night = model->AppendNewPlaylistFile(xspf, playlists);
    ASSERT_TRUE(night.isValid());
    QSignalSpy selected(model.get(), &BrowserModel::selectIndex);
    EXPECT_TRUE(dropFiles(night, {trackPath(7)}));
    // The drop is accepted, yet the XSPF file is byte-for-byte unchanged.
    EXPECT_EQ(readFileBytes(xspf), bytes);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.first().at(0).value<QModelIndex>(), QModelIndex(night));
    EXPECT_FALSE(selected.first().at(1).toBool());
}

TEST_F(BrowserModelDrops, ADropResetsTheTrackTableShowingTheList)
{
    QStringList five;
    for (int i = 1; i <= 5; ++i)
        five.append(trackPath(i));
    writePlaylist(QStringLiteral("Five.m3u"), five);
    // A hundred library tracks are shown first, so the table has rows far past the seven it will
    // hold after the drop.
    dj::dbase::TrackList hundred;
    for (int i = 0; i < 100; ++i) {
        const QString path = tracksFolder() + QStringLiteral("/hundred %1.mp3").arg(i);
        addTrack(path, QStringLiteral("Many"));
        hundred.append(library()->m_allTracksValue(path));
    }
    dj::dbase::SearchTableModel tracks(nullptr, 0);
    // Warnings go to the message handler installed in the base SetUp and fail the test at
    // TearDown.
    QAbstractItemModelTester tableChecker(&tracks, QAbstractItemModelTester::FailureReportingMode::Warning);
    QTableView table;
    table.setModel(&tracks);
    table.resize(600, 400);
    table.show();
    library()->setTrackList(0, hundred);
    ASSERT_EQ(tracks.rowCount(), 100);
    // Scrolling to the bottom and painting leaves the view on rows up to 99, so the shrink to
    // seven rows is checked against a view that used those rows.
    table.scrollToBottom();
    table.grab();

    showTree();
    // Dropping t7 and t8 on Five.m3u makes the table show that playlist: its five entries plus the
    // two, with t8 last at row 6.
    EXPECT_TRUE(dropFiles(childNamed(rootRow(QStringLiteral("Playlists")), "Five.m3u"), {trackPath(7), trackPath(8)}));
    ASSERT_EQ(tracks.rowCount(), 7);
    EXPECT_EQ(tracks.index(6, 0).data(dj::dbase::SearchTableModel::PathRole).toString(), trackPath(8));
    table.grab();  // paints the new rows
}

TEST_F(BrowserModelDrops, AFavouriteMovesOnlyAmongFavourites)
{
    struct Case {
        const char* what;
        QString text;
        QString targetName;       // the node dropped on
        QStringList expected;     // the favourites afterwards
        int selectedRow;          // -1: nothing selected
    };
    // The text is the root row being moved; favourites A, B and C sit at rows 7, 8 and 9. "9" onto
    // A moves C to row 7, which gives {C, A, B} and selects row 7. A fixed target (Explorer) takes
    // the move to the first favourite row. A fixed source row, text that is not a number, a
    // negative row and row 10 (past the ten root rows) change nothing and select nothing.
    const QList<Case> cases = {
        {"third onto first", "9", "A", {"C", "A", "B"}, 7},
        {"first onto third", "7", "C", {"B", "C", "A"}, 9},
        {"onto itself", "8", "B", {"A", "B", "C"}, 8},
        {"onto a fixed node", "9", "Explorer", {"C", "A", "B"}, 7},
        {"a fixed node's row", "2", "A", {"A", "B", "C"}, -1},
        {"not a number", "abc", "B", {"A", "B", "C"}, -1},
        {"a negative row", "-1", "B", {"A", "B", "C"}, -1},
        {"past the root", "10", "A", {"A", "B", "C"}, -1},
    };
    // The three favourites are stored once, before the cases. Each case expects A, B, C to start
    // with, so a move reorders the tree's rows and not what the next model reads.
    for (const char* name : {"A", "B", "C"}) {
        QDir(home).mkpath(QStringLiteral("Favs/") + QLatin1String(name));
        library()->AddFavoriteFolder(home + QStringLiteral("/Favs/") + QLatin1String(name), QLatin1String(name));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        showTree();
        QSignalSpy selected(model.get(), &BrowserModel::selectIndex);
        // Every drop here is accepted by the view, including those the model ignores.
        EXPECT_TRUE(dropText(rootRow(c.targetName), c.text));
        EXPECT_EQ(favouriteNames(), c.expected);
        EXPECT_EQ(shownNames(QModelIndex()).mid(0, 7),
                  (QStringList{"My Party", "Explorer", "Sound Libraries", "Playlists", "Recordings", "iTunes", "History"}));
        if (c.selectedRow < 0) {
            EXPECT_EQ(selected.count(), 0);
        } else {
            ASSERT_EQ(selected.count(), 1);
            EXPECT_EQ(selected.first().at(0).value<QModelIndex>().row(), c.selectedRow);
        }
        // "Playlists" is still found after the move.
        model->AppendNewPlaylistFile(playlistFolder() + QStringLiteral("/x.m3u"), rootRow(QStringLiteral("Playlists")));
        model->ClearPlaylistFiles(QString());
        EXPECT_EQ(model->rowCount(rootRow(QStringLiteral("Playlists"))), 0);
        EXPECT_EQ(favouriteNames(), c.expected);
        view.reset();
        deleteModel();
    }
    // A favourite's drag carries its row.
    showTree();
    // Row 8 is B, so its drag text is "8", with no URLs. An empty selection gives "-1", which a
    // drop treats as a negative row.
    std::unique_ptr<QMimeData> dragged(model->mimeData({model->index(8, 0)}));
    EXPECT_EQ(dragged->text(), QStringLiteral("8"));
    EXPECT_FALSE(dragged->hasUrls());
    dragged.reset(model->mimeData({}));
    EXPECT_EQ(dragged->text(), QStringLiteral("-1"));
    QDir(home + QStringLiteral("/Favs")).removeRecursively();
}

TEST_F(BrowserModelDrops, PlaylistNodeEdits)
{
    for (const char* name : {"a.m3u", "b.m3u", "c.m3u", "d.m3u"})
        writePlaylist(QLatin1String(name), {trackPath(1)});
    // The saved playlist shows as e.m3u, the fifth node next to the four written files. It is also
    // the one stored playlist, which makes the next id "1".
    library()->SavePlaylist(0, QStringLiteral("e"), 0, false);
    showTree();
    const QPersistentModelIndex playlists = rootRow(QStringLiteral("Playlists"));
    ASSERT_EQ(model->rowCount(playlists), 5);

    // Adding: once per path; the id is the count of stored playlists.
    const QString extra = playlistFolder() + QStringLiteral("/extra.pls");
    // extra.pls is not on disk; the node is appended after the five, at row 5.
    const QModelIndex added = model->AppendNewPlaylistFile(extra, playlists);
    EXPECT_EQ(added.row(), 5);
    EXPECT_EQ(added.data(BrowserModel::IdTextRole).toString(), QStringLiteral("1"));
    // A second append of the same path returns the same node and adds no row.
    EXPECT_EQ(model->AppendNewPlaylistFile(extra, playlists), added);
    EXPECT_EQ(model->rowCount(playlists), 6);

    // Renaming points the node at the new file in the same folder.
    model->RenamePlaylistFile(playlists, added, QStringLiteral("renamed.pls"));
    EXPECT_EQ(model->index(5, 0, playlists).data().toString(), QStringLiteral("renamed.pls"));
    // The new path is built on the playlist folder's canonical path, so it can differ from
    // playlistFolder() when that folder's path goes through a link.
    EXPECT_EQ(model->index(5, 0, playlists).data(BrowserModel::FilePathRole).toString(),
              QDir(playlistFolder()).canonicalPath() + QStringLiteral("/renamed.pls"));

    // Clearing one path, deleting one node, then clearing all.
    model->ClearPlaylistFiles(playlistFolder() + QStringLiteral("/b.m3u"));
    EXPECT_EQ(model->rowCount(playlists), 5);
    EXPECT_FALSE(childNamed(playlists, "b.m3u").isValid());
    // DeletePlaylistFile resets the whole model, so Playlists has to be found by name again
    // afterwards.
    QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);
    model->DeletePlaylistFile(playlists, childNamed(playlists, "a.m3u"));
    EXPECT_EQ(reset.count(), 1);
    EXPECT_FALSE(playlists.isValid());  // the reset ends every held index
    // The names are sorted because their order after the reset is not checked.
    QStringList left = shownNames(rootRow(QStringLiteral("Playlists")));
    left.sort();
    EXPECT_EQ(left, (QStringList{"c.m3u", "d.m3u", "e.m3u", "renamed.pls"}));
    // An empty path clears every playlist node. The root keeps its seven fixed rows, since this
    // test stores no favourites.
    model->ClearPlaylistFiles(QString());
    EXPECT_EQ(model->rowCount(rootRow(QStringLiteral("Playlists"))), 0);
    EXPECT_EQ(model->rowCount(), 7);
}

TEST_F(BrowserModelDrops, FavouriteFolderEdits)
{
    QTemporaryDir stick;
    const QString volumeRoot = stick.path() + QLatin1Char('/');
    // The temporary folder, with its trailing '/', is added as a second database; the folders
    // under it are then stored there and not in the main database.
    library()->addDatabase(volumeRoot, 1);
    library()->CheckDatabase(volumeRoot);
    const QString onMain = home + QStringLiteral("/Sets");
    const QString onVolume = volumeRoot + QStringLiteral("Sets");
    QDir().mkpath(onVolume);
    const QString mainId = library()->AddFavoriteFolder(onMain, QStringLiteral("Home sets"));
    const QString volumeId = library()->AddFavoriteFolder(onVolume, QStringLiteral("Stick sets"));
    // Each database counts its own ids, so the first favourite in each gets the same id.
    ASSERT_EQ(mainId, volumeId);  // ids are counted per database
    // GetFavoriteFolderList is read as flat triples, with the path and name at k+1 and k+2; a
    // short tail is skipped. The results are sorted "path=name" strings, so neither database order
    // nor list order matters.
    const auto stored = [] {
        QStringList names;
        const QStringList list = library()->GetFavoriteFolderList();
        for (qsizetype k = 0; k + 2 < list.size(); k += 3)
            names.append(list.at(k + 1) + QLatin1Char('=') + list.at(k + 2));
        names.sort();
        return names;
    };
    showTree();
    ASSERT_EQ(shownNames(QModelIndex()).mid(7).size(), 2);
    // The rows are found by name, since the order of favourites from two databases is not
    // asserted.
    const int volumeRow = shownNames(QModelIndex()).indexOf(QStringLiteral("Stick sets"));
    const int mainRow = shownNames(QModelIndex()).indexOf(QStringLiteral("Home sets"));
    ASSERT_GE(volumeRow, 7);
    ASSERT_GE(mainRow, 7);

    // Renaming the second of two equal ids renames that one only.
    model->RenameFavoriteFolder(QStringLiteral("Stick"), model->index(volumeRow, 0), false);
    EXPECT_EQ(model->index(volumeRow, 0).data().toString(), QStringLiteral("Stick"));
    EXPECT_EQ(model->index(mainRow, 0).data().toString(), QStringLiteral("Home sets"));
    EXPECT_EQ(stored(), (QStringList{onMain + "=Home sets", onVolume + "=Stick"}));
    // With true, only the tree's text changes; the stored name stays "Home sets".
    model->RenameFavoriteFolder(QStringLiteral("Tree only"), model->index(mainRow, 0), true);
    EXPECT_EQ(model->index(mainRow, 0).data().toString(), QStringLiteral("Tree only"));
    EXPECT_EQ(stored(), (QStringList{onMain + "=Home sets", onVolume + "=Stick"}));
    // A fixed node's row is ignored by the rename.
    model->RenameFavoriteFolder(QStringLiteral("Not a favourite"), model->index(1, 0), false);
    EXPECT_EQ(model->index(1, 0).data().toString(), QStringLiteral("Explorer"));

    // Removing: the node at the row and its own database row.
    model->RemoveFavoriteFolder(model->index(1, 0));  // a fixed node stays
    // Still nine rows: the seven fixed nodes and both favourites.
    EXPECT_EQ(model->rowCount(), 9);
    model->RemoveFavoriteFolder(model->index(volumeRow, 0));
    EXPECT_EQ(shownNames(QModelIndex()).mid(7), QStringList{"Tree only"});
    EXPECT_EQ(stored(), QStringList{onMain + "=Home sets"});

    // Clearing keeps the fixed nodes and the database; adding a stored
    // folder again takes its stored id and stores nothing.
    model->ClearFavoriteFolders();
    EXPECT_EQ(model->rowCount(), 7);
    EXPECT_EQ(stored(), QStringList{onMain + "=Home sets"});
    // A folder that is already stored shows under its folder name, "Sets" and not the stored "Home
    // sets", and keeps its stored id without a new store.
    model->AppendFavoriteFolder(onMain);
    ASSERT_EQ(model->rowCount(), 8);
    EXPECT_EQ(model->index(7, 0).data().toString(), QStringLiteral("Sets"));
    EXPECT_EQ(model->index(7, 0).data(BrowserModel::IdTextRole).toString(), mainId);
    EXPECT_EQ(stored(), QStringList{onMain + "=Home sets"});
    // A new folder is stored and takes the new row's id.
    const QString crates = home + QStringLiteral("/Crates");
    model->AppendFavoriteFolder(crates);
    // The new folder is stored in the main database with its folder name and the next id, mainId +
    // 1.
    EXPECT_EQ(model->index(8, 0).data(BrowserModel::IdTextRole).toString(), QString::number(mainId.toInt() + 1));
    EXPECT_EQ(stored(), (QStringList{crates + "=Crates", onMain + "=Home sets"}));
    // Crates holds House and Techno from the base SetUp; their listing arrives from the folder
    // lister, so the test waits for it.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return shownNames(model->index(8, 0)) == (QStringList{"House", "Techno"});
        },
        120000));
    EXPECT_EQ(shownNames(model->index(8, 0)), (QStringList{"House", "Techno"}));
    // Removing the Sets row moves Crates up to row 7 with its id unchanged, and only the Crates
    // entry remains stored.
    model->RemoveFavoriteFolder(model->index(7, 0));
    EXPECT_EQ(stored(), QStringList{crates + "=Crates"});
    EXPECT_EQ(model->index(7, 0).data(BrowserModel::IdTextRole).toString(), QString::number(mainId.toInt() + 1));
    // HPlaylistDatabase::Cleanup runs only after the view and the model are gone.
    view.reset();
    deleteModel();
    HPlaylistDatabase::Cleanup(nullptr, nullptr);
}

}  // namespace browser_model_test

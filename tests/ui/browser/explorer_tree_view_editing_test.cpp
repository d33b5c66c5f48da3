// Editing the source tree: playlist-file nodes (add, rename, delete with its
// question, the name of a playlist made by a drop) and favourite folders
// (add, select, rename, delete), over real playlist files, the real library
// and its database in the test's HOME.
// Dialogs and boxes are answered as a user does.
#include "explorer_tree_view_fixture.h"

#include "ui/support/views_bench.h"

#include "app/base/app_settings.h"
#include "library/db/playlist_database.h"
#include "library/playlists/m3u_playlist.h"

#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>

#include <optional>

namespace explorer_tree_test {
namespace {

using orvane::test::views::answerNextModal;
using orvane::test::views::pressButton;

constexpr int kScratchKey = 77;

class ExplorerTreeEditing : public ExplorerTreeViewTest {
protected:
    void SetUp() override
    {
        ExplorerTreeViewTest::SetUp();
        savedSettings = dj::global_settings.browser.get();
    }
    void TearDown() override
    {
        dj::global_settings.browser.set(savedSettings);
        ExplorerTreeViewTest::TearDown();
    }
    // A registered playlist of the playlist folder (format 0 M3U, 1 PLS,
    // 2 XSPF) holding one line of its own, or the party playlist.
    static QString savePlaylist(const QString& name, int format = 0, bool party = false)
    {
        library()->setTrackList(kScratchKey, {});
        const QString path = library()->SavePlaylist(format, name, kScratchKey, party);
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
        return path;
    }
    // The (name, path) pairs of the library's playlist rows.
    static QList<std::pair<QString, QString>> rows()
    {
        QList<std::pair<QString, QString>> pairs;
        const QStringList stored = library()->GetPlayLists();
        for (qsizetype k = 0; k + 2 < stored.size(); k += 3)
            pairs.append({stored.at(k + 1), stored.at(k + 2)});
        return pairs;
    }
    // The canonical folder of a file, as renames name it.
    static QString folderOf(const QString& path)
    {
        return QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    }
    QModelIndex playlists() const { return rootRow(QStringLiteral("Playlists")); }
    // The playlist nodes' (shown name, path) pairs, in order.
    QList<std::pair<QString, QString>> nodes() const
    {
        QList<std::pair<QString, QString>> pairs;
        for (int row = 0; row < model()->rowCount(playlists()); ++row) {
            const QModelIndex node = model()->index(row, 0, playlists());
            pairs.append({model()->name(node), node.data(BrowserModel::FilePathRole).toString()});
        }
        return pairs;
    }
    QModelIndex nodeOfPath(const QString& path) const
    {
        for (int row = 0; row < model()->rowCount(playlists()); ++row) {
            const QModelIndex node = model()->index(row, 0, playlists());
            if (node.data(BrowserModel::FilePathRole).toString() == path)
                return node;
        }
        return QModelIndex();
    }
    // Answers the next rename dialog with `typed` ("Ok"), keeping the text it
    // offered in `offered`.
    static void answerRename(const QString& typed, QString* offered)
    {
        answerNextModal([typed, offered](QWidget* box) {
            auto* edit = box->findChild<QLineEdit*>(QStringLiteral("nameEdit"));
            ASSERT_NE(edit, nullptr);
            if (offered)
                *offered = edit->text();
            edit->setText(typed);
            EXPECT_TRUE(pressButton(box, QStringLiteral("Ok")));
        });
    }
    // Fails the test when a modal box or menu opens during `action`.
    static void expectNoQuestion(const std::function<void()>& action)
    {
        QTimer watch;
        bool asked = false;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                asked = true;
                box->close();
            }
        });
        watch.start(0);
        action();
        watch.stop();
        EXPECT_FALSE(asked);
    }

    dj::cfg_browser savedSettings;
};

TEST_F(ExplorerTreeEditing, RenamingKeepsTheFilesFormatAndOnlyTouchesItsOwnFile)
{
    struct Case {
        const char* name;
        int format;
        const char* typed;
        const char* offered;  // the dialog's text
        const char* renamed;  // the file's new name; nullptr: nothing changes
        const char* blocker;  // another playlist already named so
    };
    const Case cases[] = {
        {"Set", 0, "Live", "Set", "Live.m3u", nullptr},
        {"my.set", 0, "Live", "my", "Live.m3u", nullptr},
        {"Crate", 1, "Live", "Crate", "Live.pls", nullptr},
        {"Road", 2, "Live", "Road", "Live.xspf", nullptr},
        {"A", 0, "B", "A", nullptr, "B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& row : rows())
            library()->DeletePlaylistByUrl(row.second);
        QDir(playlistFolder()).removeRecursively();
        QDir().mkpath(playlistFolder());
        const QString path = savePlaylist(QString::fromLatin1(c.name), c.format);
        const QByteArray content = readFileBytes(path);
        const QString blocker = c.blocker ? savePlaylist(QString::fromLatin1(c.blocker)) : QString();
        const QByteArray blockerContent = c.blocker ? readFileBytes(blocker) : QByteArray();
        makeTree();
        tree->AddImportedPlaylistFile(path);  // PLS and XSPF files are not listed by themselves
        const auto rowsBefore = rows();
        const auto nodesBefore = nodes();
        tree->SelectIndex(nodeOfPath(path), false);

        QString offered;
        answerRename(QString::fromLatin1(c.typed), &offered);
        tree->RenamePlaylist(QModelIndex(), false);
        EXPECT_EQ(offered, QString::fromLatin1(c.offered));

        if (!c.renamed) {
            EXPECT_EQ(readFileBytes(path), content);
            EXPECT_EQ(readFileBytes(blocker), blockerContent);
            EXPECT_EQ(rows(), rowsBefore);
            EXPECT_EQ(nodes(), nodesBefore);
        } else {
            const QString renamed = folderOf(path) + QLatin1Char('/') + QString::fromLatin1(c.renamed);
            EXPECT_FALSE(QFileInfo::exists(path));
            EXPECT_EQ(readFileBytes(renamed), content);  // still readable in its own format
            EXPECT_TRUE(rows().contains(std::pair{QString::fromLatin1(c.renamed), renamed}));
            const QModelIndex node = nodeOfPath(renamed);
            ASSERT_TRUE(node.isValid());
            EXPECT_EQ(model()->name(node), QString::fromLatin1(c.renamed));
        }
        deleteTree();
    }
}

TEST_F(ExplorerTreeEditing, CancelledRenameAndMirrorRename)
{
    const QString path = savePlaylist(QStringLiteral("Set"));
    makeTree();
    const QModelIndex node = nodeOfPath(path);
    tree->SelectIndex(node, false);
    answerNextModal([](QWidget* box) { EXPECT_TRUE(pressButton(box, QStringLiteral("Cancel"))); });
    tree->RenamePlaylist(QModelIndex(), false);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(model()->name(nodeOfPath(path)), QStringLiteral("Set.m3u"));

    // Another browser renamed it: this tree follows the library's row by the
    // node's identifier, without a dialog. (Nodes listed from the folder
    // carry none; a node added after the save carries the row's.)
    tree->AddPlaylist(path, true);
    ASSERT_TRUE(library()->RenamePlaylistByUrl(path, QStringLiteral("Gig.m3u")));
    expectNoQuestion([&] { tree->RenamePlaylist(nodeOfPath(path), true); });
    const QString renamed = folderOf(path) + QStringLiteral("/Gig.m3u");
    EXPECT_EQ(model()->name(nodeOfPath(renamed)), QStringLiteral("Gig.m3u"));
}

TEST_F(ExplorerTreeEditing, DeleteAsksAndRemovesOnlyThePlaylistOfTheNode)
{
    // The user's "Party" playlist and the party file share their name.
    const QString mine = savePlaylist(QStringLiteral("Party"));
    const QString party = savePlaylist(QString(), 0, true);
    const QString partyName = QFileInfo(party).fileName();
    int sharing = 0;
    for (const auto& row : rows())
        sharing += row.first == partyName ? 1 : 0;
    ASSERT_EQ(sharing, 2) << "both rows carry the name " << partyName.toStdString();
    const QByteArray partyContent = readFileBytes(party);
    makeTree();

    // What ends the question: only "Delete" deletes.
    struct Answer {
        const char* what;
        std::function<void(QWidget*)> answer;
        bool deletes;
    };
    std::optional<QString> seenTitle;
    QStringList seenButtons;
    const Answer answers[] = {
        {"Cancel", [](QWidget* box) { EXPECT_TRUE(pressButton(box, QStringLiteral("Cancel"))); }, false},
        {"Escape", [](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); }, false},
        {"close", [](QWidget* box) { box->close(); }, false},
        {"Delete",
         [&](QWidget* box) {
             auto* message = qobject_cast<QMessageBox*>(box);
             ASSERT_NE(message, nullptr);
             seenTitle = message->windowTitle();
             EXPECT_TRUE(message->text().contains(QStringLiteral("Are you sure you want to delete the selected playlist?")));
             EXPECT_FALSE(message->iconPixmap().isNull());
             for (QAbstractButton* button : message->buttons())
                 seenButtons.append(button->text());
             EXPECT_TRUE(pressButton(box, QStringLiteral("Delete")));
         },
         true},
    };
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.what);
        const QModelIndex node = nodeOfPath(mine);
        ASSERT_TRUE(node.isValid());
        tree->SelectIndex(node, false);
        answerNextModal(a.answer);
        tree->DeletePlaylist(QModelIndex(), false);
        EXPECT_EQ(QFileInfo::exists(mine), !a.deletes);
        EXPECT_EQ(nodeOfPath(mine).isValid(), !a.deletes);
        EXPECT_EQ(rows().contains(std::pair{partyName, mine}), !a.deletes);
    }
    EXPECT_EQ(seenTitle, QStringLiteral("ORVANE"));
    seenButtons.sort();
    EXPECT_EQ(seenButtons, (QStringList{QStringLiteral("Cancel"), QStringLiteral("Delete")}));
    // The party file and its row stay.
    EXPECT_EQ(readFileBytes(party), partyContent);
    EXPECT_TRUE(rows().contains(std::pair{partyName, party}));
    // "Playlists" is current, selected, loaded and open.
    EXPECT_EQ(tree->currentIndex(), playlists());
    EXPECT_TRUE(tree->selectionModel()->isSelected(playlists()));
    EXPECT_TRUE(tree->isExpanded(playlists()));
    EXPECT_TRUE(tree->updateTimer()->isActive());
}

TEST_F(ExplorerTreeEditing, AddingAShownPlaylistMovesItsNodeToTheEndAndSelectsIt)
{
    savePlaylist(QStringLiteral("One"));
    savePlaylist(QStringLiteral("Two"));
    makeTree();
    ASSERT_EQ(nodes().size(), 2);
    const QString first = nodes().first().second;

    tree->AddPlaylist(first, false);
    ASSERT_EQ(nodes().size(), 2);
    EXPECT_EQ(nodes().last().second, first);
    EXPECT_EQ(tree->currentIndex(), nodeOfPath(first));
    EXPECT_TRUE(tree->isExpanded(playlists()));

    // Mirrored: the node is added, "Playlists" closed and not opened again,
    // the new node not selected.
    const QString three = savePlaylist(QStringLiteral("Three"));
    tree->AddPlaylist(three, true);
    EXPECT_EQ(nodes().last().second, three);
    EXPECT_FALSE(tree->isExpanded(playlists()));
    EXPECT_NE(tree->currentIndex(), nodeOfPath(three));
}

TEST_F(ExplorerTreeEditing, TracksDroppedOnPlaylistsAreSavedUnderTheAnsweredName)
{
    const QString file = home + QStringLiteral("/Sets/opener.mp3");
    writeFileBytes(file, "ID3");
    auto opener = dj::dbase::TrackPtr::create(true);
    opener->setColumn(dj::dbase::COLUMN_absolute_path, file);
    library()->m_allTracksInsert(file, opener);
    makeTree();
    const QList<QUrl> urls{QUrl::fromLocalFile(file)};

    // Cancelled: nothing is saved.
    answerNextModal([](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Playlist Name"));
        EXPECT_TRUE(pressButton(dialog, QStringLiteral("Cancel")));
    });
    model()->DropOnPlaylist(playlists(), urls);
    EXPECT_TRUE(QDir(playlistFolder()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(nodes().isEmpty());
    EXPECT_TRUE(rows().isEmpty());

    answerRename(QStringLiteral("Crate"), nullptr);
    model()->DropOnPlaylist(playlists(), urls);
    const QString saved = playlistFolder() + QStringLiteral("/Crate.m3u");
    ASSERT_EQ(nodes().size(), 1);
    EXPECT_EQ(QFileInfo(nodes().first().second).fileName(), QStringLiteral("Crate.m3u"));
    EXPECT_EQ(dj::dbase::M3UPlaylist(QFileInfo(saved)).GetTracksPaths(), QStringList{file});
    EXPECT_EQ(tree->currentIndex(), nodeOfPath(nodes().first().second));
}

TEST_F(ExplorerTreeEditing, FavouriteFoldersAreAddedSelectedRenamedAndDeleted)
{
    makeTree();
    const QModelIndex homeNode = openHome();
    const QPersistentModelIndex sets = homeChild(homeNode, QStringLiteral("Sets"));
    const QString setsPath = sets.data(BrowserModel::FilePathRole).toString();
    const int rowsBefore = model()->rowCount();

    // The home folder is no folder node: nothing is added, but the root
    // switches apply again.
    dj::cfg_browser settings = dj::global_settings.browser.get();
    settings.show_history = false;
    dj::global_settings.browser.set(settings);
    tree->AddFavoriteFolder(homeNode);
    EXPECT_EQ(model()->rowCount(), rowsBefore);
    EXPECT_TRUE(tree->isRowHidden(model()->GetRowForNodeName(QStringLiteral("History")), QModelIndex()));

    tree->AddFavoriteFolder(sets);
    ASSERT_EQ(model()->rowCount(), rowsBefore + 1);
    const int last = model()->rowCount() - 1;
    const QModelIndex favourite = model()->index(last, 0);
    EXPECT_EQ(favourite.data(BrowserModel::CategoryRole).toInt(), int(dj::dbase::CATEGORY_favourite_folder));
    EXPECT_EQ(favourite.data(BrowserModel::FilePathRole).toString(), setsPath);
    EXPECT_TRUE(library()->GetFavoriteFolderList().contains(setsPath));
    EXPECT_TRUE(tree->rootVisibility().value(last));

    tree->SelectFavoriteFolder();
    EXPECT_FALSE(tree->isExpanded(rootRow(QStringLiteral("Explorer"))));
    EXPECT_EQ(tree->currentIndex(), favourite);
    EXPECT_TRUE(tree->selectionModel()->isSelected(favourite));
    EXPECT_TRUE(tree->isRowHidden(model()->GetRowForNodeName(QStringLiteral("History")), QModelIndex()));

    QString offered;
    answerRename(QStringLiteral("Gigs"), &offered);
    tree->RenameFavoriteFolder(favourite, false);
    EXPECT_EQ(model()->name(favourite), QStringLiteral("Gigs"));
    const QStringList stored = library()->GetFavoriteFolderList();
    ASSERT_TRUE(stored.contains(setsPath));
    EXPECT_EQ(stored.at(stored.indexOf(setsPath) + 1), QStringLiteral("Gigs"));

    // The mirror reads the name from the library.
    model()->RenameFavoriteFolder(QStringLiteral("elsewhere"), favourite, true);
    expectNoQuestion([&] { tree->RenameFavoriteFolder(favourite, true); });
    EXPECT_EQ(model()->name(favourite), QStringLiteral("Gigs"));

    // Deleting asks nothing.
    expectNoQuestion([&] { tree->DeleteFavoriteFolder(favourite); });
    EXPECT_EQ(model()->rowCount(), rowsBefore);
    EXPECT_FALSE(library()->GetFavoriteFolderList().contains(setsPath));
}

}  // namespace
}  // namespace explorer_tree_test

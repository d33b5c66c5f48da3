// Favourite folders over a real main database and a real volume database: a
// favourite lives in the database of its path, comes back with an absolute
// path, and removing or renaming it reaches its own row only.
#include "library/db/library_db_test_support.h"

#include <QtCore/QTemporaryDir>

namespace favourite_folders_test {

using namespace library_db_test;

class FavouriteFolders : public LibraryDatabase {
protected:
    void SetUp() override
    {
        LibraryDatabase::SetUp();
        library()->CheckDatabase(mainFile());
    }
    // A removable volume with its own database; its root ends with "/".
    QString addVolume()
    {
        const QString root = m_volume.path() + QLatin1Char('/');
        library()->addDatabase(root, 1);
        library()->CheckDatabase(root);
        return root;
    }
    QSqlDatabase* main() { return library()->MainDatabasePtr(); }
    QSqlDatabase* volume() { return library()->connectDB(m_volume.path() + QLatin1Char('/'), true); }
    static QStringList rows(QSqlDatabase* db)
    {
        return rowTexts(
            db, QStringLiteral("SELECT Scan, FolderID, FolderPath, DisplayName FROM tblFolderScan ORDER BY FolderID"));
    }

    QTemporaryDir m_volume;
};

TEST_F(FavouriteFolders, EdgeCases)
{
    HPlaylistDatabase* lib = library();
    EXPECT_TRUE(lib->GetFavoriteFolderList().isEmpty());

    // Outside the user folder: stored as given, last in the list.
    const QString outside = QStringLiteral("/srv/music/Techno");
    EXPECT_EQ(lib->AddFavoriteFolder(outside, QStringLiteral("Techno")), QStringLiteral("1"));
    EXPECT_EQ(rows(main()), QStringList{QStringLiteral("0|1|/srv/music/Techno|Techno")});
    EXPECT_EQ(lib->GetFavoriteFolderList().mid(lib->GetFavoriteFolderList().size() - 3),
              (QStringList{"1", outside, "Techno"}));

    // Inside the user folder: "#" in the main database.
    const QString inside = userRoot() + QStringLiteral("Records/Sets");
    EXPECT_EQ(lib->AddFavoriteFolder(inside, QStringLiteral("Sets")), QStringLiteral("2"));
    EXPECT_EQ(rows(main()).last(), QStringLiteral("0|2|#Records/Sets|Sets"));

    // Three favourites, the second removed: the next id is the database's.
    EXPECT_EQ(lib->AddFavoriteFolder(QStringLiteral("/srv/x"), QStringLiteral("x")), QStringLiteral("3"));
    lib->RemoveFavoriteFolder(inside, QStringLiteral("2"));
    EXPECT_EQ(lib->AddFavoriteFolder(QStringLiteral("/srv/y"), QStringLiteral("y")), QStringLiteral("4"));
    EXPECT_EQ(rows(main()).size(), 3);

    // Renaming one stored without "#" changes its display name only.
    lib->RenameFavoriteFolder(outside, QStringLiteral("Hard Techno"));
    EXPECT_EQ(rows(main()), (QStringList{"0|1|/srv/music/Techno|Hard Techno", "0|3|/srv/x|x", "0|4|/srv/y|y"}));
    // A path no row holds, and hostile ids, change nothing.
    lib->RenameFavoriteFolder(QStringLiteral("/srv/nothing"), QStringLiteral("z"));
    for (const char* id : {"", "1 OR 1=1", "x", "1; DELETE FROM tblFolderScan", "3"})
        lib->RemoveFavoriteFolder(outside, QString::fromLatin1(id));
    EXPECT_EQ(rows(main()).size(), 3);
}

TEST_F(FavouriteFolders, FavouritesOnTheVolumeAndInTheUserFolderComeBackAbsoluteAndStayApart)
{
    HPlaylistDatabase* lib = library();
    const QString root = addVolume();
    const QString onVolume = root + QStringLiteral("Music/House");
    const QString inUser = userRoot() + QStringLiteral("Music/House");
    const QString plain = QStringLiteral("/srv/music/\"quoted\" ♫");

    EXPECT_EQ(lib->AddFavoriteFolder(onVolume, QStringLiteral("House (stick)")), QStringLiteral("1"));
    EXPECT_EQ(lib->AddFavoriteFolder(inUser, QStringLiteral("House")), QStringLiteral("1"));
    EXPECT_EQ(lib->AddFavoriteFolder(plain, QStringLiteral("Quoted")), QStringLiteral("2"));
    EXPECT_EQ(rows(volume()), QStringList{QStringLiteral("0|1|#Music/House|House (stick)")});
    EXPECT_EQ(rows(main()), (QStringList{"0|1|#Music/House|House", "0|2|" + plain + "|Quoted"}));

    // Roots in key order; each path absolute again.
    QStringList expected;
    const QStringList volumeEntry{"1", onVolume, "House (stick)"};
    const QStringList mainEntries{"1", inUser, "House", "2", plain, "Quoted"};
    expected = root < userRoot() ? volumeEntry + mainEntries : mainEntries + volumeEntry;
    const QStringList list = lib->GetFavoriteFolderList();
    EXPECT_EQ(list, expected);

    // Renaming and removing through the listed paths reach that row only.
    lib->RenameFavoriteFolder(onVolume, QStringLiteral("Stick"));
    EXPECT_EQ(rows(volume()), QStringList{QStringLiteral("0|1|#Music/House|Stick")});
    EXPECT_EQ(rows(main()).first(), QStringLiteral("0|1|#Music/House|House"));
    lib->RenameFavoriteFolder(inUser, QStringLiteral("Home house"));
    EXPECT_EQ(rows(main()).first(), QStringLiteral("0|1|#Music/House|Home house"));
    EXPECT_EQ(rows(volume()), QStringList{QStringLiteral("0|1|#Music/House|Stick")});

    // Id 1 exists in both databases: the volume's goes, the main one stays.
    lib->RemoveFavoriteFolder(onVolume, QStringLiteral("1"));
    EXPECT_TRUE(rows(volume()).isEmpty());
    EXPECT_EQ(rows(main()).size(), 2);
    // The id of another favourite with this one's path deletes nothing.
    lib->RemoveFavoriteFolder(inUser, QStringLiteral("2"));
    EXPECT_EQ(rows(main()).size(), 2);
    lib->RemoveFavoriteFolder(inUser, QStringLiteral("1"));
    EXPECT_EQ(rows(main()), QStringList{"0|2|" + plain + "|Quoted"});
    lib->RemoveFavoriteFolder(plain, QStringLiteral("2"));
    EXPECT_TRUE(lib->GetFavoriteFolderList().isEmpty());
}

TEST_F(FavouriteFolders, ARootInsideAPathIsNoRootOfIt)
{
    // The user folder or a volume root in the middle of a path (a backup of
    // the user folder, a copy of the stick) leaves the path as it is; only a
    // leading root is written as "#", and only there.
    HPlaylistDatabase* lib = library();
    const QString root = addVolume();
    const struct {
        QString path;
        QSqlDatabase* db;
        QString stored;
    } cases[] = {
        {QStringLiteral("/srv/backup") + userRoot() + QStringLiteral("Sets"), main(),
         QStringLiteral("/srv/backup") + userRoot() + QStringLiteral("Sets")},
        {QStringLiteral("/srv/copy") + root + QStringLiteral("House"), main(),
         QStringLiteral("/srv/copy") + root + QStringLiteral("House")},
        {userRoot() + QStringLiteral("old") + userRoot() + QStringLiteral("x"), main(),
         QStringLiteral("#old") + userRoot() + QStringLiteral("x")},
        {root + QStringLiteral("copy") + userRoot() + QStringLiteral("y"), volume(),
         QStringLiteral("#copy") + userRoot() + QStringLiteral("y")},
    };
    for (const auto& c : cases) {
        const QString id = lib->AddFavoriteFolder(c.path, QStringLiteral("name"));
        ASSERT_FALSE(id.isEmpty()) << c.path.toStdString();
        ASSERT_FALSE(rows(c.db).isEmpty()) << c.path.toStdString();
        EXPECT_EQ(rows(c.db).last(), QStringLiteral("0|%1|%2|name").arg(id, c.stored)) << c.path.toStdString();
        const QStringList list = lib->GetFavoriteFolderList();
        EXPECT_TRUE(list.contains(c.path)) << c.path.toStdString();
        // Renamed and removed through the path it came back with.
        lib->RenameFavoriteFolder(c.path, QStringLiteral("renamed"));
        EXPECT_TRUE(rows(c.db).last().endsWith(QStringLiteral("|renamed"))) << c.path.toStdString();
        lib->RemoveFavoriteFolder(c.path, id);
        EXPECT_FALSE(lib->GetFavoriteFolderList().contains(c.path)) << c.path.toStdString();
    }
    EXPECT_TRUE(rows(main()).isEmpty());
    EXPECT_TRUE(rows(volume()).isEmpty());
}

}  // namespace favourite_folders_test

// Favourite folders: the tblFolderScan rows of the main database and of each
// open removable volume's database. A favourite lives in the database whose
// root is the last (in key order) that its path starts with, stored with
// that leading root written as "#"; the list gives its path back absolute.
#include "library/db/playlist_database.h"

#include "library/db/sql_query_debug_on_error.h"

#include "app/base/universal_separators.h"

#include <QtCore/QVariant>
#include <QtSql/QSqlDatabase>

namespace dj::dbase {

namespace {

// The last root, in key order, that the path starts with; "" when none
// does. A root elsewhere in the path (a copy of the user folder on another
// disk) is no root of it.
QString decidingRoot(const QStringList& roots, const QString& path)
{
    QString deciding;
    for (const QString& root : roots) {
        if (!root.isEmpty() && path.startsWith(root))
            deciding = root;
    }
    return deciding;
}

// The path as its database stores it: its leading root as "#".
QString storedForm(const QString& path, const QString& root)
{
    return root.isEmpty() ? path : QLatin1Char('#') + path.mid(root.size());
}

// The database of a favourite's path (the main one when no root decides)
// and the path in that database's stored form.
struct FavouriteRow {
    QSqlDatabase* db = nullptr;
    QString storedPath;
};

FavouriteRow favouriteRow(HPlaylistDatabase& library, const QString& path)
{
    const QString root = decidingRoot(library.databases().keys(), path);
    return {library.connectDB(root.isEmpty() ? library.mainDatabaseRoot() : root, true), storedForm(path, root)};
}

}  // namespace

QStringList HPlaylistDatabase::GetFavoriteFolderList()
{
    QStringList result;
    for (const QString& root : databases().keys()) {
        QSqlDatabase* db = connectDB(root, true);
        if (!db || !db->isOpen())
            continue;
        QSqlQueryDebugOnError query(*db);
        query.prepare(QStringLiteral("SELECT FolderID,FolderPath,DisplayName from tblFolderScan"));
        if (!query.exec())
            continue;
        while (query.next()) {
            QString path = query.value(1).toString();
            if (path.startsWith(QLatin1Char('#')))
                path = root + path.mid(1);
            result << query.value(0).toString() << path << query.value(2).toString();
        }
    }
    return result;
}

QString HPlaylistDatabase::AddFavoriteFolder(const QString& path, const QString& displayName)
{
    const FavouriteRow row = favouriteRow(*this, path);
    if (!row.db)
        return QString();
    QSqlQueryDebugOnError insert(*row.db);
    insert.prepare(
        QStringLiteral("INSERT INTO tblFolderScan(Scan,FolderPath, DisplayName) values(0, :path, :displayName)"));
    insert.bindValue(QStringLiteral(":path"), row.storedPath);
    insert.bindValue(QStringLiteral(":displayName"), displayName);
    if (!insert.exec())
        return QString();
    return insert.lastInsertId().toString();
}

void HPlaylistDatabase::RemoveFavoriteFolder(QString path, QString folderId)
{
    const FavouriteRow row = favouriteRow(*this, toUniversalSeparators(path));
    if (!row.db)
        return;
    QSqlQueryDebugOnError remove(*row.db);
    remove.prepare(QStringLiteral("DELETE FROM tblFolderScan WHERE FolderID=:id AND FolderPath=:path"));
    remove.bindValue(QStringLiteral(":id"), folderId);
    remove.bindValue(QStringLiteral(":path"), row.storedPath);
    remove.exec();
}

void HPlaylistDatabase::RenameFavoriteFolder(QString path, QString displayName)
{
    const FavouriteRow row = favouriteRow(*this, toUniversalSeparators(path));
    if (!row.db)
        return;
    QSqlQueryDebugOnError rename(*row.db);
    rename.prepare(QStringLiteral("UPDATE tblFolderScan SET DisplayName=:displayname WHERE FolderPath=:path"));
    rename.bindValue(QStringLiteral(":displayname"), displayName);
    rename.bindValue(QStringLiteral(":path"), row.storedPath);
    rename.exec();
}

}  // namespace dj::dbase

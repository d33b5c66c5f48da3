#pragma once
// A removable stick with a library database of its own, for the library's
// tests: while a StickVolume lives, the volume lister finds the folder
// `stickMount()` and the removable-drive probe names every path under it; its
// end saves and ends the library and puts the lister and the probe back.
#include "library/db/drive_type.h"
#include "library/db/library_db_test_support.h"
#include "library/db/playlist_database.h"
#include "library/db/volume_listing.h"
#include "library/models/types/volume_roots.h"

#include <QtCore/QDir>
#include <QtSql/QSqlDatabase>

namespace library_db_test {

inline QString& stickMount()
{
    static QString mount;
    return mount;
}

class StickVolume {
public:
    explicit StickVolume(const QString& mount)
    {
        stickMount() = mount;
        QDir().mkpath(mount);
        m_lister = dj::dbase::setVolumeLister([] { return QStringList{stickMount()}; });
        m_probe = dj::dbase::setRemovableProbe(
            [](const QString& path) { return !stickMount().isEmpty() && path.startsWith(stickMount()); });
        dj::dbase::clearVolumeRoots();
    }
    ~StickVolume()
    {
        dj::dbase::HPlaylistDatabase::Cleanup([](int, void*) { return true; }, nullptr);
        dj::dbase::setVolumeLister(m_lister);
        dj::dbase::setRemovableProbe(m_probe);
        dj::dbase::clearVolumeRoots();
        stickMount().clear();
    }
    StickVolume(const StickVolume&) = delete;
    StickVolume& operator=(const StickVolume&) = delete;

    // The rows of the stick's database at `root` (its mount point with a
    // final "/"), read with a connection of the test's own: `columns` of
    // each track, joined by "|", ordered by absolutepath.
    static QStringList rows(const QString& root, const QString& columns)
    {
        QStringList result;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("stick-rows"));
            db.setDatabaseName(dj::dbase::databaseFileName(root));
            if (db.open())
                result = rowTexts(&db, QStringLiteral("SELECT %1 FROM tracks ORDER BY absolutepath").arg(columns));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("stick-rows"));
        return result;
    }

private:
    dj::dbase::VolumeLister m_lister = nullptr;
    dj::dbase::RemovableProbe m_probe = nullptr;
};

}  // namespace library_db_test

// Removable volumes mounted and unmounted while the program runs: the
// registry follows the listed volume folders, loading a new volume's tracks
// and dropping the connection of one that went away.
#include "library/db/playlist_database.h"

#include "library/db/clean_close_mark.h"
#include "library/db/track_save_statements.h"
#include "library/db/volume_listing.h"
#include "library/models/types/volume_roots.h"

#include <QtCore/QDebug>
#include <QtCore/QMutexLocker>
#include <QtSql/QSqlDatabase>

namespace dj::dbase {

void HPlaylistDatabase::UpdateDataBaseMap()
{
    // Removable, or gone between the listing and the test: such a root keeps
    // its connection during this update.
    QStringList listed;
    for (const QString& folder : listVolumeFolders()) {
        QString root;
        const int kind = probeVolume(folder, root);
        if (kind == 1 || kind == -1)
            listed.append(root);
        if (kind != 1)
            continue;
        bool registered = false;
        {
            const QMutexLocker locker(&m_connectionsMutex);
            registered = m_databases.contains(root);
        }
        if (!registered)
            connectVolume(root, nullptr, nullptr);
    }
    QStringList gone;
    {
        const QMutexLocker locker(&m_connectionsMutex);
        for (auto it = m_databases.cbegin(); it != m_databases.cend(); ++it) {
            if (m_databaseDriveTypes.value(it.value()) == 1 && it.key() != m_mainDatabaseRoot
                && !listed.contains(it.key()))
                gone.append(it.key());
        }
    }
    for (const QString& root : std::as_const(gone)) {
        removeDatabase(root);
        qDebug() << "removed Database at path: " << root;
    }
}

void HPlaylistDatabase::removeDatabase(const QString& root)
{
    QSqlDatabase* db = nullptr;
    bool onFile = false;
    {
        const QMutexLocker locker(&m_connectionsMutex);
        if (root != m_mainDatabaseRoot)
            db = m_databases.take(root);
        if (db) {
            m_databaseDriveTypes.remove(db);
            const auto target = m_openTargets.constFind(root);
            onFile = target != m_openTargets.cend() && target->kind == ConnectionTarget::File;
            m_openTargets.remove(root);
        }
    }
    if (!db) {
        qWarning() << "No connection with name ";
        return;
    }
    unregisterVolumeRoot(root);
    // Only this thread's handle: a save worker finishes its statement on its
    // own connection, which its next connectDB of the root drops. Closing
    // lets go of the file on the medium.
    const QString name = db->connectionName();
    TrackSaveStatements::forget(name);
    const bool wasOpen = db->isOpen();
    db->close();
    delete db;
    QSqlDatabase::removeDatabase(name);
    if (wasOpen && onFile)
        writeCleanCloseMark(databaseFileName(root));
}

} // namespace dj::dbase

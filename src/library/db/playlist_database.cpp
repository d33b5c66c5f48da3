#include "library/db/playlist_database.h"
#include "library/db/analize_database_thread.h"
#include "library/db/system_dirs_thread.h"

#include "library/db/clean_close_mark.h"
#include "library/db/damaged_database.h"
#include "library/db/save_to_database_thread.h"
#include "library/db/sql_query_debug_on_error.h"
#include "library/db/thread_connections.h"
#include "library/db/track_save_statements.h"
#include "library/db/volume_listing.h"
#include "library/models/listing/dir_thread.h"
#include "library/models/types/supported_files.h"

#include "app/base/block.h"
#include "app/base/folders.h"
#include "app/base/trace.h"
#include "app/base/universal_separators.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMutexLocker>
#include <QtCore/QScopeGuard>
#include <QtCore/QThread>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlError>

#include <atomic>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dj::dbase {

QMutex HPlaylistDatabase::s_instanceMutex;
HPlaylistDatabase* HPlaylistDatabase::m_DatabaseInstance = nullptr;

namespace {

const char* const kSkinImagePaths[] = {
    ":/sampler/rating_star.png", ":/sampler/advisor0.png",  ":/sampler/advisor20.png",
    ":/sampler/advisor40.png",   ":/sampler/advisor60.png", ":/sampler/advisor80.png",
    ":/sampler/advisor100.png",
};

std::atomic<quint64> g_objects{0};

// Runs `work` in the thread of `object` and waits for it: directly when that
// is the calling thread (a blocking call into one's own thread deadlocks) or
// when that thread has ended (its thread object is gone, or no loop is left
// to deliver the call), otherwise as a blocking call delivered by that
// thread's event loop, between two events, so no queued call to the object is
// half delivered.
void runInThreadOf(QObject* object, const std::function<void()>& work)
{
    QThread* home = object->thread();
    if (!home || !home->isRunning() || QThread::currentThread() == home
        || home->thread() != home) {
        // The thread object of a started QThread lives in its creator's
        // thread and cannot carry the call; the library lives in the GUI
        // thread, whose thread object is its own.
        work();
        return;
    }
    QMetaObject::invokeMethod(home, work, Qt::BlockingQueuedConnection);
}

} // namespace

HPlaylistDatabase* HPlaylistDatabase::getInstance()
{
    const QMutexLocker locker(&s_instanceMutex);
    if (!m_DatabaseInstance)
        m_DatabaseInstance = new HPlaylistDatabase;
    return m_DatabaseInstance;
}

HPlaylistDatabase* HPlaylistDatabase::existingInstance()
{
    const QMutexLocker locker(&s_instanceMutex);
    return m_DatabaseInstance;
}

HPlaylistDatabase::HPlaylistDatabase()
    : QObject(nullptr)
    , m_serial(++g_objects)
{
    const Block block("dj::dbase::HPlaylistDatabase::HPlaylistDatabase()");
    m_mainDatabaseRoot = toUniversalSeparators(get_user_directory() + QDir::separator());
    addDatabase(m_mainDatabaseRoot, 0);
    loadSkinImages();
    for (const QString& suffix : getTrackStringList())
        AddMusicFileType(suffix);
    SetPlaylist(QString(), false);
    m_saveThread = new SaveToDatabaseThread(this);  // LoadDatabase starts it
    m_dirThread = new DirThread;
    m_dirThread->setVolumeFolderLister(&listVolumeFolders);
    m_dirThread->start(QThread::LowPriority);
}

HPlaylistDatabase::~HPlaylistDatabase() = default;

void HPlaylistDatabase::loadSkinImages()
{
    for (std::size_t i = 0; i < m_skinImages.size(); ++i)
        m_skinImages[i] = QImage(QString::fromLatin1(kSkinImagePaths[i]));
}

QSqlDatabase* HPlaylistDatabase::addDatabase(const QString& root, unsigned int driveType)
{
    qDebug() << "Add Database path: " << root;
    const QMutexLocker locker(&m_connectionsMutex);
    // A root registered again: its earlier handle refers to the connection
    // that addDatabase replaces and would only leak.
    if (QSqlDatabase* earlier = m_databases.value(root)) {
        m_databaseDriveTypes.remove(earlier);
        earlier->close();
        delete earlier;
        QSqlDatabase::removeDatabase(databaseFileName(root));
    }
    m_openTargets.remove(root);
    auto* db = new QSqlDatabase(QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), databaseFileName(root)));
    qDebug() << "Database error:" << db->lastError();
    m_databases.insert(root, db);
    m_databaseDriveTypes.insert(db, driveType);
    return db;
}

QSqlDatabase* HPlaylistDatabase::connectDB(const QString& root, bool open)
{
    if (QThread::currentThread() != thread())
        return connectInOtherThread(root, open);
    QSqlDatabase* db = m_databases.value(root);
    if (db && open && !db->isOpen())
        openInOwnThread(root, *db);
    return db;
}

void HPlaylistDatabase::openInOwnThread(const QString& root, QSqlDatabase& db)
{
    const QString fileName = databaseFileName(root);
    if (const QString kept = unfinishedRecovery(fileName); !kept.isEmpty()) {
        // The program ended while the rows moved: the new file is incomplete.
        deleteDatabaseFiles(fileName);
        if (recoverRows(root, db, kept,
                        QStringLiteral("The repair of the library file %1 was interrupted and has been done again "
                                       "from %2.")))
            return;
    }
    const QFileInfo info(fileName);
    struct stat status {};
    const QByteArray native = QFile::encodeName(fileName);
    // A device, a pipe, a folder (also behind a link).
    const bool special = ::stat(native.constData(), &status) == 0 && !S_ISREG(status.st_mode);
    // Another program's database (the main one or a volume's) is looked at
    // before the opening, which would change its journal mode. One that
    // cannot be set aside is never written into: the run keeps its library
    // in memory.
    if (!special && isForeignDatabaseFile(fileName)) {
        if (replaceDamagedFile(root, db, QStringLiteral("The file %1 is not a library of this program. It was kept "
                                                        "as %2, and a new library takes its place.")))
            return;
        openInMemory(root, db);
        return;
    }
    const ConnectionTarget file = ConnectionTarget::file(root);
    // The quick check reads the whole file: it runs only when the last run
    // did not close the file cleanly.
    const bool closedCleanly = takeCleanCloseMark(fileName);
    const OpenResult result =
        special ? OpenResult{} : openConnection(db, file, closedCleanly ? QuickCheck::Skip : QuickCheck::Run);
    if (result.usable()) {
        established(root, file);
        if (cannotWrite(info))
            reportNotWritable(root);
        return;
    }
    db.close();
    if (result.damaged()) {
        if (replaceDamagedFile(root, db))
            return;
    } else if (!special && (m_databaseDriveTypes.value(&db) == 1 || cannotWrite(info)) && openReadOnly(root, db)) {
        return;
    }
    qDebug() << "3" << "4";
    openInMemory(root, db);
}

void HPlaylistDatabase::openInMemory(const QString& root, QSqlDatabase& db)
{
    const ConnectionTarget memory = ConnectionTarget::memory(root);
    if (!openConnection(db, memory).usable()) {
        db.close();
        TRACE(QStringLiteral("Unable to connect to database in memory: "));
        return;
    }
    established(root, memory);
    reportNotStored(root);
}

// A database file that exists and can be read, but whose file or folder
// cannot be written.
bool HPlaylistDatabase::cannotWrite(const QFileInfo& file)
{
    // With the effective ids, as SQLite opens the files.
    const auto allowed = [](const QString& path, int mode) {
        return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), mode, AT_EACCESS) == 0;
    };
    struct stat status {};
    const bool regular = ::stat(QFile::encodeName(file.filePath()).constData(), &status) == 0 && S_ISREG(status.st_mode);
    return regular && allowed(file.filePath(), R_OK)
           && (!allowed(file.filePath(), W_OK) || !allowed(file.absolutePath(), W_OK | X_OK));
}

// A file that can be read but not written (a write-protected volume, a
// read-only file or folder) opens read-only, and the user is told that
// changes are not kept.
bool HPlaylistDatabase::openReadOnly(const QString& root, QSqlDatabase& db)
{
    const ConnectionTarget readOnly = ConnectionTarget::readOnlyFile(root);
    if (!openConnection(db, readOnly).usable()) {
        db.close();
        return false;
    }
    established(root, readOnly);
    reportNotWritable(root);
    return true;
}

void HPlaylistDatabase::reportNotWritable(const QString& root)
{
    reportDatabaseError(QStringLiteral("The library %1 cannot be stored: changes will be lost.")
                            .arg(QDir::toNativeSeparators(databaseFileName(root))));
}

void HPlaylistDatabase::established(const QString& root, const ConnectionTarget& target)
{
    publishOpened(root, target);
    TRACE(QStringLiteral("Connection to database established."));
}

// A damaged file (or one that is no database of this library) is kept
// aside, a fresh database with the whole schema takes its place, and the
// rows that can still be read move into it. False when the file cannot be
// moved (a read-only medium) or the fresh one cannot be made.
bool HPlaylistDatabase::replaceDamagedFile(const QString& root, QSqlDatabase& db, const QString& report)
{
    const QString file = databaseFileName(root);
    // The marker names the kept file before it exists: a start after a kill
    // at any point of the move finds it.
    const QString kept = keptNameFor(file);
    if (!writeRecoveryMarker(file, kept))
        return false;
    if (!setDamagedFileAside(file, kept)) {
        removeRecoveryMarker(file);
        return false;
    }
    return recoverRows(root, db, kept, report);
}

// Opens a fresh database at the root's file, gives it the schema and the
// readable rows of `kept`, then removes the recovery marker and tells the
// user (`report` with the file and the kept file).
bool HPlaylistDatabase::recoverRows(const QString& root, QSqlDatabase& db, const QString& kept, const QString& report)
{
    const QString file = databaseFileName(root);
    const ConnectionTarget fresh = ConnectionTarget::file(root);
    if (!openConnection(db, fresh).usable()) {
        db.close();
        return false;
    }
    established(root, fresh);
    CheckDatabase(root == m_mainDatabaseRoot ? file : root);
    copyReadableRows(kept, db);
    if (root == m_mainDatabaseRoot)  // the kept options may carry an older mark
        SetSettingsKeyValues(QStringLiteral("DB_VERSION"), QStringLiteral("0.044"), QStringLiteral("GENERAL"));
    removeRecoveryMarker(file);
    reportDatabaseError(report.arg(QDir::toNativeSeparators(file), QDir::toNativeSeparators(kept)));
    return true;
}

void HPlaylistDatabase::publishOpened(const QString& root, ConnectionTarget target)
{
    const QMutexLocker locker(&m_connectionsMutex);
    target.generation = ++m_openings;
    m_openTargets.insert(root, target);
}

void HPlaylistDatabase::reportNotStored(const QString& root)
{
    reportDatabaseError(QStringLiteral("The library cannot be stored this run: %1 could not be opened.")
                            .arg(QDir::toNativeSeparators(databaseFileName(root))));
}

void HPlaylistDatabase::reportDatabaseError(const QString& text)
{
    control_value value;
    value.text = text;
    emit send_ui_action(ACTION_database_error, 0, value);
}

QSqlDatabase* HPlaylistDatabase::connectInOtherThread(const QString& root, bool open)
{
    bool registered = false;
    std::optional<ConnectionTarget> target;
    {
        const QMutexLocker locker(&m_connectionsMutex);
        registered = m_databases.contains(root);
        const auto it = m_openTargets.constFind(root);
        if (it != m_openTargets.cend())
            target = *it;
    }
    ThreadConnections& connections = ThreadConnections::current();
    if (!registered) {
        connections.drop(root);
        return nullptr;
    }
    return connections.connection(m_serial, root, target, open);
}

ConnectionTarget HPlaylistDatabase::openedAs(const QString& root) const
{
    const QMutexLocker locker(&m_connectionsMutex);
    return m_openTargets.value(root, ConnectionTarget{});
}

QSqlDatabase* HPlaylistDatabase::MainDatabasePtr()
{
    return connectDB(m_mainDatabaseRoot, true);
}

QString HPlaylistDatabase::GetDatabasePath()
{
    QSqlDatabase* db = MainDatabasePtr();
    if (!db || !db->isValid())
        return QString();
    if (openedAs(m_mainDatabaseRoot).kind == ConnectionTarget::Memory)
        return QStringLiteral(":memory:");
    // The caller copies the one file: move the log's pages into it first.
    QSqlQueryDebugOnError(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"), *db).finish();
    return databaseFileName(m_mainDatabaseRoot);
}

void HPlaylistDatabase::CloseDatabase(const QString& root)
{
    if (QThread::currentThread() != thread()) {
        ThreadConnections::current().drop(root);
        return;
    }
    QSqlDatabase* db = m_databases.value(root);
    const bool wasOpen = db && db->isValid() && db->isOpen();
    if (wasOpen)
        db->close();
    bool onFile = false;
    {
        const QMutexLocker locker(&m_connectionsMutex);
        const auto target = m_openTargets.constFind(root);
        onFile = target != m_openTargets.cend() && target->kind == ConnectionTarget::File;
        m_openTargets.remove(root);
    }
    if (wasOpen && onFile)
        writeCleanCloseMark(databaseFileName(root));
}

void HPlaylistDatabase::CleanDatabase()
{
    static const char* const statements[] = {
        "DELETE FROM tracks",   "DELETE FROM playlistdesc",  "DELETE FROM playlists",
        "DELETE FROM samples",  "DELETE FROM recordings",    "DELETE FROM tblFolderScan",
        "DELETE FROM trackBeats", "DELETE FROM trackCues",
    };
    QSqlDatabase* db = MainDatabasePtr();
    for (const char* statement : statements)
        QSqlQueryDebugOnError(QString::fromLatin1(statement), *db);
}

QStringList HPlaylistDatabase::query(const QString& statement, QSqlDatabase* db)
{
    QStringList firstColumn;
    if (!db)
        return firstColumn;
    QSqlQueryDebugOnError query(*db);
    if (query.prepare(statement))
        query.exec();
    while (query.isActive() && query.next())
        firstColumn.append(query.value(0).toString());
    return firstColumn;
}

void HPlaylistDatabase::AddMusicFileType(QString suffix)
{
    const QMutexLocker locker(&m_libraryMutex);
    m_musicFileTypes.append(QStringLiteral("*.") + suffix);
}

void HPlaylistDatabase::SetPlaylist(QString path, bool selected)
{
    m_currentPlaylist = path;
    m_playlistSelected = selected;
}

QImage HPlaylistDatabase::GetSkinImg(skinImage which) const
{
    const int index = static_cast<int>(which);
    if (index < 0 || index >= static_cast<int>(m_skinImages.size()))
        return QImage();
    return m_skinImages[static_cast<std::size_t>(index)];
}

void HPlaylistDatabase::updateTableViewSlot() {}

void HPlaylistDatabase::Cleanup(bool (*progress)(int, void*), void* context)
{
    TRACE(QStringLiteral("======Sterg BD======="));
    // Maintenance jobs first: none may work on the object while it goes, nor
    // build a new one once it is gone.
    AnalizeDatabaseThread::stopAll();
    const auto allowJobs = qScopeGuard([] { AnalizeDatabaseThread::allowRuns(); });
    HPlaylistDatabase* self = nullptr;
    {
        const QMutexLocker locker(&s_instanceMutex);
        self = m_DatabaseInstance;
    }
    if (!self)
        return;
    self->stopWorkers(progress, context);
    runInThreadOf(self, [self] {
        self->closeConnections();
        {
            const QMutexLocker locker(&s_instanceMutex);
            m_DatabaseInstance = nullptr;
        }
        delete self;
    });
}

void HPlaylistDatabase::stopWorkers(bool (*progress)(int, void*), void* context)
{
    // The analysis thread and the import thread go before the save worker:
    // their results feed the save queue.
    stopFileInfoThread();
    stopCoverThread();
    stopAnalysisThread();
    stopSysDirsThread();
    stopSaveThread(progress, context);
    if (m_dirThread) {
        m_dirThread->stop();
        delete m_dirThread;
        m_dirThread = nullptr;
    }
}

void HPlaylistDatabase::closeConnections()
{
    TrackSaveStatements::forgetAll();
    QStringList closedFiles;
    {
        const QMutexLocker locker(&m_connectionsMutex);
        for (auto it = m_databases.cbegin(); it != m_databases.cend(); ++it) {
            QSqlDatabase* db = it.value();
            const QString name = db->connectionName();
            const auto target = m_openTargets.constFind(it.key());
            if (db->isValid() && db->isOpen()) {
                db->close();
                if (target != m_openTargets.cend() && target->kind == ConnectionTarget::File)
                    closedFiles.append(databaseFileName(it.key()));
            }
            delete db;
            // Removed as well, so that a later object registers its roots afresh.
            QSqlDatabase::removeDatabase(name);
        }
        m_databases.clear();
        m_databaseDriveTypes.clear();
        m_openTargets.clear();
    }
    // The end of a clean run: the next opening skips the quick check.
    for (const QString& file : std::as_const(closedFiles))
        writeCleanCloseMark(file);
}

} // namespace dj::dbase

#include "moc_playlist_database.cpp"

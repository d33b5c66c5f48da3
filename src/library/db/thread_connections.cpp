/*
 * Keeps one SQLite connection per root for each thread in thread-local storage: current() makes
 * the thread's object on first use, and connection() creates, closes or reopens the root's
 * connection so that it matches the generation of the target the library opened it with. A change
 * of owner drops every connection first, so connections of two library objects never mix. Removing
 * a connection forgets its prepared statements, closes and deletes the handle, then removes the
 * named connection.
 */
#include "library/db/thread_connections.h"

#include "library/db/track_save_statements.h"

#include <QtCore/QThread>
#include <QtCore/QThreadStorage>
#include <QtSql/QSqlDatabase>

namespace dj::dbase {

namespace {

QThreadStorage<ThreadConnections*>& storage()
{
    static QThreadStorage<ThreadConnections*> connections;
    return connections;
}

QString threadConnectionName(quint64 owner, const QString& root)
{
    // The name joins the database file name, the owner and the thread id in hex, so no two
    // threads, owners or roots share a connection name.
    return QStringLiteral("%1@%2.%3")
        .arg(databaseFileName(root))
        .arg(owner)
        .arg(reinterpret_cast<quintptr>(QThread::currentThreadId()), 0, 16);
}

void removeConnection(QSqlDatabase* db)
{
    const QString name = db->connectionName();
    TrackSaveStatements::forget(name);  // its prepared statements go first
    db->close();
    delete db;
    // Called after the handle is deleted, since removeDatabase expects no QSqlDatabase of that
    // name to be in use.
    QSqlDatabase::removeDatabase(name);
}

} // namespace

ThreadConnections& ThreadConnections::current()
{
    // QThreadStorage deletes the object when the thread exits, and its destructor drops every
    // connection.
    if (!storage().hasLocalData())
        storage().setLocalData(new ThreadConnections);
    return *storage().localData();
}

ThreadConnections::~ThreadConnections()
{
    dropAll();
}

QSqlDatabase* ThreadConnections::connection(quint64 owner, const QString& root,
                                            const std::optional<ConnectionTarget>& target, bool open)
{
    if (owner != m_owner) {
        dropAll();
        m_owner = owner;
    }
    Entry& entry = entryFor(root);
    const quint64 wanted = target ? target->generation : 0;
    // An entry opened at generation 3 is closed when the target is now at 4 or absent (0), and
    // reopened below only when `open` is asked.
    if (entry.generation != 0 && entry.generation != wanted) {
        entry.db->close();
        entry.generation = 0;
    }
    // Without `open`, a closed handle is returned as is.
    if (open && target && entry.generation == 0) {
        openConnection(*entry.db, *target, QuickCheck::Skip);
        entry.generation = target->generation;
    }
    return entry.db;
}

void ThreadConnections::drop(const QString& root)
{
    const auto it = m_entries.constFind(root);
    if (it == m_entries.cend())
        return;
    removeConnection(it->db);
    m_entries.erase(it);
}

bool ThreadConnections::holds(const QString& root) const
{
    return m_entries.contains(root);
}

ThreadConnections::Entry& ThreadConnections::entryFor(const QString& root)
{
    // operator[] inserts an empty entry for an unknown root, which gets its handle here.
    Entry& entry = m_entries[root];
    if (!entry.db) {
        entry.db = new QSqlDatabase(
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), threadConnectionName(m_owner, root)));
    }
    return entry;
}

void ThreadConnections::dropAll()
{
    for (const Entry& entry : std::as_const(m_entries))
        removeConnection(entry.db);
    m_entries.clear();
}

} // namespace dj::dbase

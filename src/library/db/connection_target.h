#pragma once
// How a database root is opened: on its file, read-only on a write-protected
// volume, or in memory when the file cannot be used. The library's own thread
// decides once per opening; other threads open their connections the same way.
#include <QtCore/QString>

class QSqlDatabase;

namespace dj::dbase {

struct ConnectionTarget {
    enum Kind { File, ReadOnlyFile, Memory };

    Kind kind = File;
    QString databaseName;    // file path or SQLite URI
    QString connectOptions;  // QSQLITE options
    quint64 generation = 0;  // set when the library's thread opens the root

    // root + "ORVANE.db", read and written; WAL, synchronous NORMAL.
    static ConnectionTarget file(const QString& root);
    // The same file read-only and immutable: a WAL file on write-protected
    // media opens no other way, since its -shm file cannot be created.
    static ConnectionTarget readOnlyFile(const QString& root);
    // One in-memory database per root, shared by every thread's connection.
    static ConnectionTarget memory(const QString& root);
};

// The file name of a root's database.
QString databaseFileName(const QString& root);

// Milliseconds a statement waits for another connection's lock: 5000
// unless a test shortens it.
int busyTimeoutMs();
void setBusyTimeoutMs(int milliseconds);

// The outcome of opening: the SQLite result code (0 when the connection opened
// and could be read; primary code, without the extended bits).
struct OpenResult {
    bool opened = false;
    int code = 0;
    bool checkFailed = false;  // the quick check answered something else than "ok"
    bool usable() const { return opened && code == 0 && !checkFailed; }
    // The file is not a database or is damaged. A locked file, a permission
    // error or a failing medium is not.
    bool damaged() const;
};

// Opens `db` (a QSQLITE connection) as `target` says and runs the settings
// of every opening of a file. The first opening of a file also runs its quick
// check; the connections of other threads to a file already checked do not.
enum class QuickCheck { Run, Skip };
OpenResult openConnection(QSqlDatabase& db, const ConnectionTarget& target, QuickCheck check = QuickCheck::Run);

} // namespace dj::dbase

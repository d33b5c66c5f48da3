#pragma once
// A database file that is damaged or not a database at all: it is kept aside
// under another name, and the rows that can still be read are copied into
// the fresh database that takes its place.
#include <QtCore/QString>

class QSqlDatabase;

namespace dj::dbase {

// Renames the file with its -wal and -shm files to
// "<file>.bad-<yyyyMMdd-hhmmss>" (plus the same suffixes) and returns the
// new name of the file; "" when that cannot be done (everything then stays).
QString setDamagedFileAside(const QString& file);

// Copies, table by table, the rows of the kept file that can still be read
// into the tables of `fresh` of the same name, by the columns both have. A
// read error ends that table. Returns the number of rows copied.
int copyReadableRows(const QString& keptFile, QSqlDatabase& fresh);

} // namespace dj::dbase

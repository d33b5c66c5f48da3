#pragma once
// A database file that is damaged or not a database at all: it is kept aside
// under another name, and the rows that can still be read are copied into
// the fresh database that takes its place.
#include <QtCore/QString>

class QSqlDatabase;

namespace dj::dbase {

// A free name to keep the file aside under: "<file>.bad-<yyyyMMdd-hhmmss>".
QString keptNameFor(const QString& file);

// Renames the file with its -wal and -shm files to `kept` (plus the same
// suffixes); false when that cannot be done (everything then stays).
bool setDamagedFileAside(const QString& file, const QString& kept);

// Copies, table by table, the rows of the kept file that can still be read
// into the tables of `fresh` of the same name, by the columns both have, in
// one transaction. A page that cannot be read loses only its own rows: the
// copy goes on behind it. Returns the number of rows copied.
int copyReadableRows(const QString& keptFile, QSqlDatabase& fresh);

// The marker that stands beside `file` while its rows are being recovered
// from `kept`: written before the file is set aside, removed once the new
// database holds the recovered rows. False when it cannot be written.
bool writeRecoveryMarker(const QString& file, const QString& kept);
void removeRecoveryMarker(const QString& file);
// The kept file of a recovery that did not finish (the program ended during
// it); "" when there is none. A marker whose kept file does not exist (the
// program ended before the file was set aside) is removed.
QString unfinishedRecovery(const QString& file);

// Removes the file with its -wal and -shm files.
void deleteDatabaseFiles(const QString& file);

// True when the open database holds tables but none of this library's (a
// "tracks" table with paths, an options table "tblAdmin", a favourite folder
// table "tblFolderScan"): another program's file, never to be written into.
bool isForeignDatabase(const QSqlDatabase& db);
// The same look at a file, through a read-only connection of its own that
// changes nothing in it.
bool isForeignDatabaseFile(const QString& file);

} // namespace dj::dbase

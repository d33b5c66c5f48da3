#pragma once
// The mark of a database file closed cleanly: written beside the file
// ("<file>-closed") when the last connection of a run closed it, and taken
// away again by the next opening. The opening runs the quick check only when
// there was no mark, or the file changed after it was written (another
// program wrote it, a copy replaced it): a run that was killed or crashed
// leaves no mark, and SQLite's own journal keeps a cleanly closed file whole.
#include <QtCore/QString>

namespace dj::dbase {

// The name of the mark of `databaseFile`.
QString cleanCloseMarkName(const QString& databaseFile);

// After the file's last connection closed: records the file's size, change
// time and identity. Writes nothing while a log file (-wal) is left (another
// connection still has the file open) or the file is missing.
void writeCleanCloseMark(const QString& databaseFile);

// Before the file is opened: removes the mark and tells whether it stands for
// the file as it is now (same size, change time and identity, no log left,
// and every later change of the file would show in its change time).
bool takeCleanCloseMark(const QString& databaseFile);

}  // namespace dj::dbase

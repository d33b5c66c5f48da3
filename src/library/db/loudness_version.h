#pragma once
// The version mark of the loudness stored in a database's tracks table (the
// max_val_gain column): a row of the database's own tblAdmin table. Version 2
// is the EBU R128 programme loudness of the decoded signal. Loudness written
// before the mark existed was measured on a half-wave rectified signal, about
// 5 LU lower and with a scatter of its own, so it is not used: a database
// without the mark has every stored loudness set to "not measured" (-9999),
// which the next analysis of a track replaces, and then gets the mark.
class QSqlDatabase;

namespace dj::dbase {

// Marks the database's stored loudness as current; for a tracks table that
// was just created. Creates tblAdmin when the database has none (a removable
// volume's database). False when the row could not be written.
bool markLoudnessVersion(QSqlDatabase* db);

// Takes the mark away: for rows copied in from a database whose mark is not
// known (the readable rows of a damaged file); its own mark, when readable,
// comes back with its options.
void forgetLoudnessVersion(QSqlDatabase* db);

// Whether the loudness stored in the database's tracks is current. An
// unmarked database has its stored loudness forgotten and is marked, in one
// transaction of its own (call it outside any other). False when that could
// not be done (a read-only medium, a busy file): the caller then ignores the
// stored values while loading.
bool keepCurrentLoudnessOnly(QSqlDatabase* db);

// Whether the database carries the current mark; reads only (for a file that
// is not the library's own).
bool loudnessIsCurrent(QSqlDatabase* db);

}  // namespace dj::dbase

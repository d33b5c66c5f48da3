#pragma once
// The statements of the track save, prepared once per connection and thread
// and run again with new values. A failing statement logs itself and is
// prepared afresh for its next use.
#include "library/db/sql_query_debug_on_error.h"

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtSql/QSqlDatabase>

#include <array>
#include <initializer_list>
#include <memory>
#include <utility>


namespace dj::dbase {

enum class SaveStatement : int {
    Begin,
    Commit,
    Rollback,
    SelectBeat,
    UpdateBeat,
    InsertBeat,
    DeleteCues,
    SelectCues,
    UpdateCue,
    DeleteCue,
    InsertCue,
    InsertTrack,
    DeleteBeats,
    DeleteTrack,
    UpdateTrack,
    RekeyCues,
    RekeyBeats,
    SelectSample,
    InsertSample,
    SelectRecording,
    InsertRecording,
    // One track within a group's transaction (SaveTracksToDB).
    Savepoint,
    ReleaseSavepoint,
    RollbackToSavepoint,
    Count
};

using Bindings = std::initializer_list<std::pair<const char*, QVariant>>;

class TrackSaveStatements {
public:
    // The calling thread's statements on `db`, prepared anew when the
    // connection was opened again since (`generation` of its opening).
    static TrackSaveStatements& of(QSqlDatabase& db, quint64 generation);
    // Drops the calling thread's statements, all or those of one connection,
    // before the connection is removed.
    static void forgetAll();
    static void forget(const QString& connectionName);

    explicit TrackSaveStatements(QSqlDatabase& db);

    // Binds the values by placeholder name and runs the statement; false and
    // the failure logged when it fails. A select's rows are read from the
    // returned query; `done` resets it.
    bool run(SaveStatement which, Bindings values);
    QSqlQueryDebugOnError& query(SaveStatement which);
    void done(SaveStatement which);

private:
    QSqlDatabase m_db;  // a handle of the same connection
    std::array<std::unique_ptr<QSqlQueryDebugOnError>, static_cast<int>(SaveStatement::Count)> m_queries;
};

} // namespace dj::dbase

#pragma once
// The state of one single-track save, shared by the files of the save
// (playlist_database_save.cpp, playlist_database_move.cpp).
#include "library/db/playlist_database.h"
#include "library/db/track_save_statements.h"

namespace dj::dbase {

// The save step hook's answer for a step (true without a hook).
bool saveStepAllowed(const char* step);

// One save: the statements of its connection and the track as it was when
// the save began.
struct HPlaylistDatabase::TrackSave {
    TrackSaveStatements& statements;
    const TrackSnapshot& track;
    QString storedPath;  // the key of the track's rows
    QString newStored;   // the key the rows move to in the same database ("" when they stay)
};

// The transaction SaveTracksToDB keeps open over several tracks of one
// database, and what the tracks become once it is committed.
struct HPlaylistDatabase::SaveGroup {
    QString root;                      // the database the group writes into
    TrackSaveStatements* statements = nullptr;  // set while the transaction is open
    TrackList inserted;                // tracks whose rows the group inserted (flagged already)
    QStringList paths;                 // every track of the group, for the report
};

// Where the rows of a track with a new path go.
struct HPlaylistDatabase::TrackMove {
    QString root;           // the database of the new path
    QString oldStored;      // the key of the rows under the former path
    QString stored;         // their key under the new path
    QString drive;          // the Drive of the track at its new path
    bool relative = false;  // its paths are stored relative to a volume root
};

}  // namespace dj::dbase

/*
 * Keeps the save's SQL texts in a table indexed by SaveStatement and, per thread, a map from
 * connection name to one TrackSaveStatements and the connection generation it was made for. of()
 * hands out that object, making it anew when the generation differs; query() prepares each
 * statement on its first use and run() binds, executes and drops a failed statement so the next
 * use prepares it again. A select is read through query() after run() and closed with done();
 * forget() and forgetAll() must come before the connection is removed.
 */
#include "library/db/track_save_statements.h"

#include <unordered_map>

namespace dj::dbase {

namespace {

// Read by the enum's value as index, so the texts must stay in SaveStatement's order; the
// static_assert below checks only that the counts agree.
const char* const kStatements[] = {
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
    "SELECT trackId FROM trackBeats WHERE trackId=:trackId",
    "UPDATE trackBeats SET bpmoffset=:bpmoffset, beatpos=:beatpos WHERE trackId=:trackId",
    "INSERT INTO trackBeats (trackId, beatpos, timesignature, bpmoffset) "
    "VALUES (:trackId, :beatPos, :timesignature, :bpmoffset)",
    "DELETE FROM trackCues WHERE trackId=:trackId",
    "SELECT cuename, cuenumber, cuepos FROM trackCues WHERE trackId=:trackId",
    "UPDATE trackCues SET cuename=:cuename, cuepos=:cuepos WHERE trackId=:trackId AND cuenumber=:cuenumber",
    "DELETE FROM trackCues WHERE trackId=:trackId AND cuenumber=:cuenumber",
    "INSERT INTO trackCues (trackId, cuename, cuenumber, cuepos) VALUES (:trackId, :cuename, :cuenumber, :cuepos)",
    "INSERT INTO tracks ( album, albumartist,artist, bitrate ,bpm ,max_val_gain ,comment ,composer,coverimage,"
    "title,tracknumber ,drive ,filepath, filename,absolutepath,filetype,key,genre,filesize, length ,rating,"
    "filedate,year,playcount,first_played,last_played , first_seen, tags_read  ) VALUES (:album ,:albumartist ,"
    ":artist,:bitrate,:bpm,:max_val_gain,:comment,:composer,:coverimage,:title,:tracknumber, :drive,:filepath,"
    ":filename,:absolutepath,:filetype,:key,:genre,:filesize , :length,:rating,:filedate,:year,:playcount,"
    ":first_played,:last_played ,:first_seen, :tags_read ) ",
    "DELETE FROM trackBeats WHERE trackId=:trackId",
    "DELETE FROM tracks WHERE absolutepath=:trackId",
    // Bitrate, loudness and cover are written by the update as well: a track
    // is inserted before its tags are read or it is analysed.
    "UPDATE tracks SET album=:album, albumartist=:albumartist, artist=:artist, comment=:comment, "
    "composer=:composer, title=:title, tracknumber=:tracknumber, filename=:filename, genre=:genre, "
    "rating = :rating, playcount = :playcount, length = :length, first_played = :first_played, "
    "last_played = :last_played, bpm = :bpm, key = :key, filedate = :filedate, tags_read = :tags_read, "
    "drive=:drive,filepath=:filepath,absolutepath=:newabsolutepath, year=:year, bitrate=:bitrate, "
    "max_val_gain=:max_val_gain, coverimage=:coverimage  WHERE absolutepath=:absolutepath",
    "UPDATE trackCues SET trackId=:newTrackId WHERE trackId=:trackId",
    "UPDATE trackBeats SET trackId=:newTrackId WHERE trackId=:trackId",
    "SELECT sampleId FROM samples WHERE sampleId=:sampleId",
    "INSERT INTO samples (sampleId) VALUES (:sampleId)",
    "SELECT recordId FROM recordings WHERE recordId=:recordId",
    "INSERT INTO recordings (recordId) VALUES (:recordId)",
    "SAVEPOINT track",
    "RELEASE track",
    "ROLLBACK TO track",
};
static_assert(std::size(kStatements) == static_cast<std::size_t>(SaveStatement::Count));

// The generation the statements were prepared for; a different one passed to of() replaces them.
struct CachedStatements {
    quint64 generation = 0;
    std::unique_ptr<TrackSaveStatements> statements;
};

// The thread's statements by connection name. A thread's connections may be
// removed after its thread-local objects are gone (they live in Qt's thread
// storage), when a cache made then would never be destroyed: forget() only
// touches a cache that exists.
thread_local bool t_cacheAlive = false;

// The flag is true from this object's construction until its destruction on the same thread, which
// is what forget() and forgetAll() test.
struct ThreadCache {
    std::unordered_map<QString, CachedStatements> statements;
    ThreadCache() { t_cacheAlive = true; }
    ~ThreadCache() { t_cacheAlive = false; }
    ThreadCache(const ThreadCache&) = delete;
    ThreadCache& operator=(const ThreadCache&) = delete;
};

std::unordered_map<QString, CachedStatements>& threadCache()
{
    // Built on a thread's first call; constructing it is what sets t_cacheAlive.
    thread_local ThreadCache cache;
    return cache.statements;
}

} // namespace

TrackSaveStatements& TrackSaveStatements::of(QSqlDatabase& db, quint64 generation)
{
    // operator[] makes an empty entry for an unseen connection name, which the test below then
    // fills.
    CachedStatements& cached = threadCache()[db.connectionName()];
    if (!cached.statements || cached.generation != generation) {
        // The old statements are destroyed before the new ones are prepared, not after the
        // assignment.
        cached.statements.reset();
        cached.statements = std::make_unique<TrackSaveStatements>(db);
        cached.generation = generation;
    }
    return *cached.statements;
}

void TrackSaveStatements::forgetAll()
{
    // Calling threadCache() without a live cache would construct one, so an absent cache is simply
    // left alone.
    if (t_cacheAlive)
        threadCache().clear();
}

void TrackSaveStatements::forget(const QString& connectionName)
{
    if (t_cacheAlive)
        threadCache().erase(connectionName);
}

TrackSaveStatements::TrackSaveStatements(QSqlDatabase& db)
    : m_db(db)
{
}

QSqlQueryDebugOnError& TrackSaveStatements::query(SaveStatement which)
{
    // A slot stays empty until its statement is first needed or after a failed run; both cases
    // prepare here.
    auto& slot = m_queries[static_cast<std::size_t>(which)];
    if (!slot) {
        slot = std::make_unique<QSqlQueryDebugOnError>(m_db);
        // Forward-only: each select is read once, row after row.
        slot->setForwardOnly(true);
        slot->prepare(QString::fromLatin1(kStatements[static_cast<std::size_t>(which)]));
    }
    return *slot;
}

bool TrackSaveStatements::run(SaveStatement which, Bindings values)
{
    QSqlQueryDebugOnError& statement = query(which);
    // Each name must match a placeholder of the statement text, e.g. "trackId" for ":trackId".
    for (const auto& [name, value] : values)
        statement.bindValue(QString::fromLatin1(name), value);
    if (statement.exec())
        return true;
    // Logged as it goes; prepared afresh for the next use (a statement whose
    // preparation failed would otherwise fail for good).
    m_queries[static_cast<std::size_t>(which)].reset();
    return false;
}

void TrackSaveStatements::done(SaveStatement which)
{
    // Goes through query(), so a slot emptied by a failed run is prepared again before finish()
    // releases its result.
    query(which).finish();
}

} // namespace dj::dbase

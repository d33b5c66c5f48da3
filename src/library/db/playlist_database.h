#pragma once
// The one object of the track library: its registry of SQLite connections
// (the main database in the user folder and one on each removable volume),
// the pictures of the track table, the folder lister of the browser and the
// shut-down that stops every library worker. Created by the first
// getInstance(), deleted by Cleanup().
//
// Connections: Qt lets a connection be used only in the thread that made it.
// The handles of m_databases belong to the object's thread (the GUI thread);
// connectDB() gives every other thread a connection of its own to the same
// database, kept in that thread's local storage until the thread ends. Every
// statement runs through a QSqlQueryDebugOnError that is finished or
// destroyed before the operation returns: an open SELECT would keep a read
// transaction, and the write-ahead log would never shrink.
#include "library/db/analize_db_jobs.h"
#include "library/db/automix_manager.h"
#include "library/db/connection_target.h"
#include "library/db/genres_loader.h"
#include "library/db/search_type.h"
#include "library/db/track/track.h"
#include "library/db/track_search_index.h"
#include "library/db/track_search_preparer.h"

#include "app/vocabulary/control_value.h"
#include "audio/engine/types/audio_enum.h"
#include "audio/engine/types/audio_track_info.h"
#include "dsp/analysis/analyze_request.h"

#include <QtCore/QDateTime>
#include <QtCore/QFileSystemWatcher>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QThread>
#include <QtCore/QVariant>
#include <QtCore/QWaitCondition>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>

class QSqlDatabase;

namespace dj::audio {
class BassDetectBPMThread;
}

class QFileInfo;

namespace dj::dbase {

class CoverProviderThread;
class DirThread;
class FileInfoThread;
class PlaylistFile;
class SaveToDatabaseThread;
class SystemDirsThread;
class TrackSaveStatements;
enum class SaveStatement : int;
struct TrackSnapshot;

// Index of the track table's pictures (GetSkinImg).
enum skinImage : int {
    SKIN_rating_star = 0,
    SKIN_advisor0 = 1,
    SKIN_advisor20 = 2,
    SKIN_advisor40 = 3,
    SKIN_advisor60 = 4,
    SKIN_advisor80 = 5,
    SKIN_advisor100 = 6,
};

class HPlaylistDatabase : public QObject {
    Q_OBJECT
public:
    // The library object, built on the first call (the first call comes from
    // the GUI thread, whose object it becomes). Thread-safe.
    static HPlaylistDatabase* getInstance();
    // The object if one exists (null before the first getInstance() and
    // after Cleanup()); never builds one.
    static HPlaylistDatabase* existingInstance();

    // Stops every library worker (the save worker, once it runs, finishing
    // its queue and reporting `progress(percent, context)`; false gives up),
    // then closes the connections and deletes the object in the object's own
    // thread, which must be processing events when called from another
    // thread. Returns once the object is gone; getInstance() then builds a
    // fresh one. Does nothing without an object.
    static void Cleanup(bool (*progress)(int, void*), void* context);

    HPlaylistDatabase(const HPlaylistDatabase&) = delete;
    HPlaylistDatabase& operator=(const HPlaylistDatabase&) = delete;

    // Registers (without opening) the connection of a database root, a folder
    // path ending in "/", with its drive type (0 main, 1 removable volume).
    // Registering a root again replaces its handle. Object's thread only.
    QSqlDatabase* addDatabase(const QString& root, unsigned int driveType);
    // The calling thread's connection to a registered root; null for any
    // other root. With `open`, the object's thread opens its connection on
    // first use (on the file; read-only on a write-protected volume; in
    // memory when the file cannot be used, which action 138 reports); another
    // thread's connection opens the same way once the root is open there.
    QSqlDatabase* connectDB(const QString& root, bool open);
    // connectDB of the main root, opened.
    QSqlDatabase* MainDatabasePtr();
    // The file of the main database, its log checkpointed into it so that a
    // plain copy holds every committed row; ":memory:" after the fallback,
    // "" when there is no valid connection.
    QString GetDatabasePath();
    // Closes the calling thread's connection to the root; the registry stays.
    void CloseDatabase(const QString& root);
    // Empties every table of the main database but the options.
    void CleanDatabase();
    // Runs one statement on the connection (logged when it fails); the first
    // column of every result row as text, empty when the statement is not
    // active. Nothing of the program calls it.
    QStringList query(const QString& statement, QSqlDatabase* db);
    // Whether `path` names the open main database as GetDatabasePath gives
    // it (its file, or ":memory:" after the fallback). Any thread.
    bool isMainDatabase(const QString& path) const;
    // Writes a consistent copy of the main database to the new file `target`
    // through a connection of its own: every transaction committed before the
    // copy began, none half-written, while other threads keep writing. False
    // (and nothing at `target`) when the main database is not open, the target
    // exists or the copy fails. Any thread.
    bool writeMainDatabaseCopy(const QString& target);

    void AddMusicFileType(QString suffix);
    QStringList musicFileTypes() const { return GetMusicTypeFileList(); }
    void SetPlaylist(QString path, bool selected);
    // The playlist file the browser selected last ("" when none).
    QString currentPlaylist() const { return m_currentPlaylist; }
    // A copy of a table picture; a null picture outside 0..6.
    QImage GetSkinImg(skinImage which) const;

    QString mainDatabaseRoot() const { return m_mainDatabaseRoot; }
    // The registry (object's thread) and the drive type of a registered handle.
    const QMap<QString, QSqlDatabase*>& databases() const { return m_databases; }
    unsigned int databaseDriveType(QSqlDatabase* db) const { return m_databaseDriveTypes.value(db); }
    // How the root's connection was opened in the object's thread; Kind File
    // with an empty name while it is not open.
    ConnectionTarget openedAs(const QString& root) const;

    // Schema of a database file (the format of ORVANE.db).
    // Ensures the schema of the database a path designates: the main
    // database when the path starts with the main root (only when it is not
    // current), else the registered root it names (every time). A check that
    // changes something runs as one transaction: a kill or a failed copy
    // leaves the database as it was.
    void CheckDatabase(const QString& path);
    // The main database carries "DB_VERSION" "0.044".
    bool checkDatabaseVersion();
    // The main database's own tables; createAdminTable also writes every
    // default option.
    void createAdminTable();
    void createSamplesTable();
    void createRecordingsTable();
    // The tables of every database, on the given connection.
    static void createFavoriteFolderTable(QSqlDatabase* db);
    // False when an old tracks table had to be rebuilt and its rows could
    // not be copied: the check is then undone.
    bool createTracksTable(QSqlDatabase* db);
    static void createPlaylistsTables(QSqlDatabase* db);
    static void createBeatsTable(QSqlDatabase* db);
    static void createCuesTable(QSqlDatabase* db);
    static void createindexfortable(QSqlDatabase* db);
    // The five tables of every database (folders, tracks, playlists, beats,
    // cues), as the check creates or upgrades them; false as
    // createTracksTable gives it.
    bool createTables(QSqlDatabase* db);
    // Tables of the same format that nothing of the program creates: a
    // current playlist (tblCurentPlaylist) and a history of opened tracks.
    static void createCurrentPlaylistTable(QSqlDatabase* db);
    static void createHistoryTable(QSqlDatabase* db);
    // Drops every table of the main database, options included. Nothing of
    // the program calls it.
    void deleteDatabaseTables();
    // Adds to the tracks table of the main database each column of the
    // format that it lacks (with its SQL type). Nothing of the program calls
    // it.
    void CheckDatabaseTables();
    // Replaces the main database with the newest library file (with its log)
    // of a sibling edition's user folder, a folder "ORVANE ..." beside the
    // user folder; the calling thread's main connection is closed first.
    // False, with nothing changed, when there is none or it cannot be
    // copied. Nothing of the program calls it.
    bool ImportExistingDBFile();
    // Writes the version mark and the default column options.
    void UpdateDatabase();
    // Points the library at the database a path names; true when the caller
    // must reload the tracks.
    bool LoadDatabase(const QString& path);
    // The path the last LoadDatabase named, as given; empty before the first.
    QString loadedDatabasePath() const;

    // Options (the tblAdmin table of the main database).
    // The value of a key, "" when there is none; caches its first word.
    QString GetSettingsKeyValue(QString key);
    // Inserts the key with its group, or updates its value (and caches it).
    void SetSettingsKeyValues(QString key, QString value, QString group);
    void SetDefaultSettings();
    // Rebuilds the visible-column list from the cached "SHOWCOL%1" options,
    // once the track table has set one position per column.
    void UpdateVisibleColumnList();
    QString cachedSetting(const QString& key) const { return m_settingsCache.value(key); }
    QList<int> visibleColumns() const { return m_visibleColumns; }
    void setColumnOrder(const QList<int>& order) { m_columnOrder = order; }
    // The track table's header position of each column (one entry per
    // column once the table view has set it; empty before). GUI thread.
    QList<int> columnOrder() const { return m_columnOrder; }

    // The all-tracks table: every known track under its absolute path ("/"
    // separators; exact, case-sensitive text). Any thread; the lock is held
    // for the hash operation only, never while calling out.
    bool m_allTracksContains(QString path);
    // Inserts the track, or replaces the track of the path; then a track
    // whose artist the browser tree does not show asks it to rebuild its
    // artist and genre nodes.
    void m_allTracksInsert(QString path, TrackPtr track);
    // The track of the path; null when there is none.
    TrackPtr m_allTracksValue(QString path);
    void m_allTracksRemove(QString path);
    void m_allTracksClear();
    // Puts a new track into the table unless its absolute path is there
    // already, in one hold of the table's lock; returns the table's track for
    // the path and sets `inserted` when it is `track`. A new track on a
    // removable volume with its own library gets the relative-path flag.
    TrackPtr m_allTracksInsertNew(TrackPtr track, bool* inserted = nullptr);
    // A snapshot of every track, in no particular order.
    TrackList m_allTracksValues();
    // The calling thread's connection of the first registered root (in key
    // order) that occurs anywhere in the path; false, `database` untouched,
    // when none does.
    bool GetDBforPath(const QString& path, QSqlDatabase& database);

    // Queries of the all-tracks table (playlist_database_queries.cpp): read
    // only, in the caller's thread (any). Each walks a snapshot of the table
    // (m_allTracksSnapshot) and looks at each track's texts in one step under
    // the track's own lock (Track::readLocked), never under the table's;
    // results come in the table's order unless said otherwise.
    // Running length totals are kept with addTrackLength (track_search.h).
    //
    // Appends the tracks matching `text` on the fields of `mask` (the bits of
    // SearchField; see TrackSearch) to `list`, which is not cleared; returns
    // their running length total in seconds.
    int SearchTrack(TrackList& list, QString text, int mask);
    // A search is coming: the folded fields of the whole library are built
    // off the caller's thread for SearchTrack, unless they are up to date.
    void prepareSearch();
    // The path is a key of the table (exact text).
    bool m_allTracksContainsKey(QString path);
    int m_allTracksSize();
    // Appends the tracks `type` selects to `list` (SEARCH_ADDED newest first,
    // equal dates in table order), assigns their running length total to
    // `total` and returns their number; another type selects nothing.
    // `from` and `to` serve SEARCH_PLAYED and SEARCH_ADDED, `text`
    // SEARCH_GENRE and SEARCH_ARTIST.
    int m_allTracksSelectAccordingToDate(TrackList& list, int& total, QDateTime from, QDateTime to, searchType type,
                                         QString text);
    // Inserts each distinct non-empty Genre (exact text) into `genres`, which
    // is not cleared.
    void m_allTrackGetGenres(QSet<QString>& genres);
    // The distinct non-empty Artist texts (exact), in no particular order.
    QStringList GetArtists();
    // The browser tree's folder lister (null after Cleanup) and genre loader.
    DirThread* dirThread() const { return m_dirThread; }
    GenresLoader* genresLoader() { return &m_genresLoader; }
    // The folders of the browser tree's expanded folder nodes; nothing
    // reacts to its change signals. GUI thread.
    QFileSystemWatcher* folderWatcher() { return &m_folderWatcher; }
    // Some registered root of drive type 1 (a removable volume's database)
    // occurs in the path (case-sensitive, anywhere). Any thread.
    bool IsPathOnRemovableDrive(const QString& path);
    // The table as it is now, an implicitly shared copy taken under its lock
    // (a reference count; a later write to the table copies it instead).
    QHash<QString, TrackPtr> m_allTracksSnapshot();

    // Saving (playlist_database_save.cpp). Hands the tracks to the save
    // worker, which writes them in order; any thread, never waits for the
    // database. Once the worker has ended at shut-down a track is dropped
    // with a debug line naming its path.
    void UpdateTracksToSave(TrackList tracks);
    // Nothing handed to the save worker waits or is being written.
    bool savesSettled();
    // Writes one track into the database of its path (the main database when
    // no root occurs in it): its beat row, cue rows and tracks row, inserted,
    // updated, moved to its new path or deleted, in one transaction. The
    // track's in-database flag and new path change only once it is
    // committed. A track without a row and with the delete flag writes
    // nothing. The save worker and the sample slots call it.
    void SaveTrackToDB(TrackPtr track);
    // Like UpdateTracksToSave, for many tracks at once (a merge's, the tag
    // reader's): the save worker writes them with SaveTracksToDB, in groups.
    void UpdateTracksToSaveTogether(TrackList tracks);
    // Writes the tracks as SaveTrackToDB does, those of the main database in
    // one transaction with a savepoint per track: each track is written whole
    // or not at all, and a kill loses at most the uncommitted group. The
    // tracks' in-database flags change once the group is committed; when its
    // commit fails nothing of it is written and every track of it is named in
    // a "not saved" debug line. A track of another database, or one that
    // moves, is saved on its own after the group so far is committed.
    void SaveTracksToDB(const TrackList& tracks);
    // Lists the path in the samples / recordings table of the main database
    // unless it is there (exact text); an empty path lists nothing.
    void SaveSampleToDB(QString path);
    void SaveRecordingToDB(QString path);
    // Called at the steps of a save ("begin", "beats", "cues", "row",
    // "commit"); a false return makes that step fail (tests); null for none.
    using SaveStepHook = bool (*)(const char* step);
    static void setSaveStepHook(SaveStepHook hook);

    // Loading. The whole library: empties the table, reads the samples and
    // recordings lists, then the tracks of the main database and of every
    // removable volume. `progress(percent, context)` (may be null) gets the
    // whole percentage of each database's rows whenever it changes.
    void LoadTracksFromDb(bool (*progress)(int, void*), void* context);
    // The samples and recordings lists from the main database (the procedure
    // is not used).
    void loadTablesFromMainDB(bool (*progress)(int, void*));
    // The tracks of one database, whose "#" paths stand for `root` (empty for
    // the main database). The rows, beats and cues are read in one read
    // transaction; where a stored path or id holds a backslash, the repair
    // runs and they are read again.
    void loadTracksTables(bool (*progress)(int, void*), void* context, QSqlDatabase* db, const QString& root);
    // Tests: called with the root (empty for the main database) each time
    // loadTracksTables starts reading an open database; null for none.
    using LoadTablesHook = void (*)(const QString& root);
    static void setLoadTablesHook(LoadTablesHook hook);
    // Tests: called with the database file's name on the thread that reads
    // the first range of a large database file's tracks, after the beat rows
    // have been read and before that range is; null for none.
    using LoadReadersHook = void (*)(const QString& file);
    static void setLoadReadersHook(LoadReadersHook hook);

    // Volumes mounted and unmounted while the program runs
    // (playlist_database_volumes.cpp), object's thread. Lists the volume
    // folders again: a removable one without a registry entry is registered,
    // opened, checked and loaded; a registered volume root (drive type 1)
    // that is no longer listed as removable or missing is removed, its tracks
    // staying in the all-tracks table. The main root is never removed.
    void UpdateDataBaseMap();
    // Forgets a volume root: its drive type, the object's thread's handle
    // (closed, with that thread's prepared statements) and its place in the
    // volume-root list. Other threads drop their own connections to it on
    // their next connectDB. An unknown root, or the main root, is only
    // warned about.
    void removeDatabase(const QString& root);
    // The stored beat grid and cues of one track, by the id its rows carry
    // (slashes or backslashes). Beats are appended to the track's own.
    void ReadBeatsTable(QSqlDatabase* db, QString id);
    void ReadCuesTable(QSqlDatabase* db, QString id);
    // Stored ids and paths with backslashes get slashes; a row whose slash
    // form exists already is dropped. Writes nothing when no text holds a
    // backslash.
    void CheckAndFixTrackIdinDB(QSqlDatabase* db);

    // Gives a genre that has none its colour, derived from its name.
    void SetGenreColor(QString genre);
    QMap<QString, QColor> genreColors() const;
    // The colour SetGenreColor gives a genre: red, green and blue from bits
    // 0-7, 8-15 and 16-23 of a hash of the text that is the same in every
    // run; opaque.
    static QColor genreColorFor(const QString& genre);
    // Replaces the whole genre colour map.
    void setGenreColors(const QMap<QString, QColor>& colors);
    // Empties the genre colour map and gives each distinct genre of the
    // tracks its colour again.
    void recolorGenresFromTracks();
    // Lists the path as a sample (once); true when the table has no track
    // for it.
    bool CheckAndAddSample(QString path);
    // False when the path is listed and has a track; otherwise lists it
    // (again) and returns true.
    bool CheckAndAddRecord(QString path);
    // The listed samples whose files exist, each as its canonical folder in
    // lower case + "/" + its name, without repeats.
    QStringList getSamples();
    QStringList samplesList() const;
    QStringList recordingsList() const;

    // Tracks on the decks (playlist_database_media.cpp). Any thread.
    // The library's record of a file. An empty path gives the unfilled record;
    // a file the table does not hold becomes a new track (path and file name
    // only, no analysis); with `analyse` a known track is queued for analysis
    // for `channel` at `priority` and only the path is filled.
    dj::AUDIOTrackInfo GetMediaInfo(QString path, bool analyse, int channel, dj::enAnalyzePriority priority);
    // A copy of the track's cues; empty for a path the table does not hold.
    QMap<int, dj::AudioCue> GetTrackCueInfo(QString path);
    // One more play: Play count + 1, First Played on the first play, Last
    // Played now; the track is queued for saving.
    void UpdateTrackPlayCount(QString path);
    // The analysis queue (playlist_database_analysis.cpp).
    // Queues one file for analysis; the caller holds m_analyzeMutex (see
    // analyzeMutex()). Urgent requests (3) are always recorded, unforced;
    // background requests (0) only when the path is not pending, forced.
    // Creates the analysis thread on the first request and (re)starts it
    // whenever it is not running or has run dry.
    void AnalyzeTrack(QString path, float bpm, int channel, dj::enAnalyzePriority priority);
    // Cancels the analysis of a deck: when the thread runs a request of
    // `channel`, stops it and drops that channel's requests; with `restart`
    // a new thread takes the rest. Never called with m_analyzeMutex held.
    void RestartAnalyze(int channel, bool restart);
    // Stops all analysis and forgets the pending requests; nothing when idle.
    void StopAnalyze();
    // The lock AnalyzeTrack's callers hold.
    QMutex& analyzeMutex() { return m_analyzeMutex; }
    // An analyse job of the library runs: analysis progress goes to
    // update_analize_progresbar instead of the engine. The end of the
    // analysis run clears it.
    void setAnalyzeJobRunning(bool running);
    // A copy of the pending requests, in request order.
    QList<dj::stAnalyzeTracksPriority> pendingAnalysis();
    // The analysis thread exists and runs.
    bool analysisRunning();
    // No analysis runs and the end of the last run has reached the library:
    // every result of that run is in the tracks. False from a run's start
    // until its end (QThread::finished, queued after its results) has been
    // handled. The thread's run may end before its results arrive, so
    // analysisRunning() alone does not tell that the tracks hold them.
    bool analysisSettled();
    // Tests: sees every analysis thread as it is made, before it starts.
    using AnalysisThreadHook = std::function<void(QThread* thread)>;
    static void setAnalysisThreadHook(AnalysisThreadHook hook);
    // Tests: see every call of AnalyzeTrack and RestartAnalyze (empty for none).
    using AnalyzeTrackHook = std::function<void(const QString& path, float bpm, int channel, dj::enAnalyzePriority)>;
    using RestartAnalyzeHook = std::function<void(int channel, bool restart)>;
    static void setAnalyzeHooks(AnalyzeTrackHook analyze, RestartAnalyzeHook restart);

    // Tag reading (playlist_database_tags.cpp). Queues files for the tag
    // reading thread, made and started by the first call; `urgent` hands the
    // tracks read so far over after the next file. Any thread; never waits
    // for a file to be read.
    void ProcessTracks(QStringList paths, bool urgent);
    // Tests: sees every ProcessTracks call first; a false return drops the
    // request (empty for none).
    using ProcessTracksHook = std::function<bool(const QStringList& paths, bool urgent)>;
    static void setProcessTracksHook(ProcessTracksHook hook);
    // The tag reading thread (null before the first ProcessTracks and after
    // Cleanup).
    FileInfoThread* fileInfoThread() const;
    // Asks the engine for the media information of every file of the folder
    // that the music file types name (updateFileEntry). Nothing of the
    // program calls it.
    void updateSearchTable(const QString& folder);
    // Lists the folder's entries and keeps nothing of them. Nothing of the
    // program calls it.
    void update(const QString& folder);
    // The decoded length of a file in seconds (the analysis, a deck's load:
    // playlist_database_exact_length.cpp) replaces the Length the tag reader
    // took from the file's headers, the Bitrate following it; the track is
    // saved and announced when they changed, and later tag reads keep them.
    // Any thread; a length that is not positive or an unknown path changes
    // nothing.
    void SetExactLength(const QString& path, double seconds);

    // Folder import (playlist_database_import.cpp). GUI thread. Imports the
    // folder with its subfolders: every new audio file becomes a track,
    // stored at once; at the end of the folder the tags of its tracks are
    // read and, without `importOnly`, the tracks are queued for analysis.
    // A folder given while an import runs is walked by the same run.
    void PopulateFilesInDirs(QString folder, bool importOnly);
    // Waits for the import thread to end and deletes it.
    void DeleteSysDirThread();
    // Drops the name pattern of a suffix from the music file types.
    void RemoveMusicFileType(QString extension);
    // The import thread (null before the first import and after Cleanup).
    SystemDirsThread* sysDirsThread() const { return m_sysDirsThread; }

    // Called after every step of a schema check with the step's name (tests
    // stop a check there); null for none.
    using CheckStepHook = void (*)(const char* step);
    static void setCheckStepHook(CheckStepHook hook);

    // Automix (playlist_database_automix.cpp): the walk over a track table's
    // list for the engine. Engine thread: StartAutomix, SetNextTrack and the
    // two counts; GUI thread: the rest.
    dj::AUDIOTrackInfo StartAutomix(int key, bool continueFlag);
    void SendAutomixOptions();
    int NumberOfAutomixTracks();
    int GetCurrentAutomixTrack();
    bool SetCurrentTrack(QString path, int key);
    dj::AUDIOTrackInfo SetNextTrack();
    void SetFadeDuration(int seconds);
    void UpdateAutomixTracks(int key);
    void SetAutomixRepeat(bool repeat);
    // The automix walk's options and position, to read.
    const AutoMixManager& automix() const { return m_autoMix; }
    // The track tables' lists by key (any thread; the table view fills them).
    // setTrackList announces the key through trackListChanged.
    dj::dbase::TrackList trackList(int key) const;
    void setTrackList(int key, dj::dbase::TrackList list);
    // Replaces the list of `key` by `change` of it, under the lists' lock,
    // when it is still `seen` (the caller's copy, let go before `change` runs,
    // so that a list no one else holds reaches `change` unshared); announced
    // as setTrackList announces. False, nothing changed, when the list was
    // replaced since `seen` was read.
    bool replaceTrackList(int key, dj::dbase::TrackList seen,
                          const std::function<dj::dbase::TrackList(dj::dbase::TrackList)>& change);
    // Raised, process-wide, by every setTrackList and every new library
    // object: while it stays the same, so do the lists of every key.
    static quint64 trackListChanges();
    bool playlistSelected() const { return m_playlistSelected.load(); }

    // Covers (playlist_database_covers.cpp). Asks the cover finder for the
    // track's cover at `size`; once it sits in the cover cache,
    // updateCoverForTrack answers with the track's path, the size and
    // `data` (size 0 x 0: the track has no cover). The finder is made by the
    // first request and started whenever it is not running. GUI thread.
    void ProcessTracksCover(QSharedPointer<dj::dbase::Track> track, QSize size, QVariant data);
    // The cover finder (null before the first request and after Cleanup).
    CoverProviderThread* coverThread() const;

    // ---- Playlist storage (playlist_database_playlists.cpp) ----------------
    // Playlists are files; the main database mirrors them in playlistdesc (one
    // row per file: name, empty description, url = the file's path) and
    // playlists (one row per track). Statements run on the calling thread's
    // connection of the main database, every value bound; a write of several
    // statements runs in one BEGIN IMMEDIATE transaction. The track tables'
    // lists are reached through trackList()/setTrackList() only. GUI thread,
    // except AddPlaylist (also the category worker's thread).
    //
    // id, name, url of every playlistdesc row, in the database's order.
    QStringList GetPlayLists();
    // The files of the playlist folder named "*.m3u" in any case (not m3u8).
    QList<QFileInfo> GetPlaylistsFromFolder();
    // Reads the M3U, PLS or XSPF file into the list of `key`: known paths
    // share the table's track, others become new tracks in the table; file
    // order and repeats are kept. An unreadable file or another suffix leaves
    // the list as it was.
    void FillPlaylistTracks(QString path, int key);
    // Writes the list of `key` as the playlist `name` (separators become
    // "_", control characters are left out) in format 0 M3U, 1 PLS or 2
    // XSPF, or as the party playlist, and registers it; returns the file's
    // path (format 3: the path, nothing written). An empty name (without
    // `party`), or a file that could not be written, writes no row and
    // returns "".
    QString SavePlaylist(int format, QString name, int key, bool party);
    // Registers the playlist's file (a row for its url unless there is one)
    // and replaces the track rows of the row carrying its name by its
    // tracks' paths. Does not take ownership.
    void AddPlaylist(dj::dbase::PlaylistFile* playlist);
    // A playlistdesc row has this url.
    bool CheckDbForPlaylist(QString url);
    // The tracks a searchplaylist table lists under the id. No database of
    // the library holds that table, so the list is empty (the failed read is
    // logged). Nothing of the program calls it.
    TrackList GetTrackList(QString id);
    // The file of each track (its pending new path while a rename or move
    // waits for the save, else its Absolute Path), null entries skipped.
    QStringList GetTracksIds(TrackList tracks);
    // Writes the list of `key` back to the file with the writer of its own
    // format (another suffix: left alone), then replaces the track rows of
    // the playlistdesc row whose url is `path` (stored path forms).
    void UpdatePlaylist(QString path, int key);
    // UpdatePlaylist of the playlist selected in the browser, if any.
    void UpdateCurrentPlaylist(int key);
    // Renames the file of the row named `oldName` within its folder to
    // `newName` (separators become "_"); the row follows only when the file
    // was renamed.
    void RenamePlaylist(QString oldName, QString newName);
    // Deletes the rows and the file of the playlist named `name`; a name no
    // row carries deletes nothing.
    void DeletePlaylist(QString name);
    // The same two by the playlist's file path (a playlistdesc url) rather
    // than its name, which two files can share. `newName` is the whole file
    // name (separators become "_"). The rename answers false and changes nothing when no row has the url, the file
    // cannot be renamed, or a file of the new name exists in the folder.
    bool RenamePlaylistByUrl(QString url, QString newName);
    void DeletePlaylistByUrl(QString url);
    // Called at the steps of a registration's or write-back's transaction
    // ("begin", "cleared", "half", "commit"; tests stop a process there);
    // null for none.
    using PlaylistStepHook = void (*)(const char* step);
    static void setPlaylistStepHook(PlaylistStepHook hook);

    // ---- Favourite folders (playlist_database_favourites.cpp) --------------
    // Kept in tblFolderScan of the database whose root is the last (in key
    // order) occurring in the folder's path, else the main database, with
    // that root written as "#". GUI thread.
    //
    // FolderID, FolderPath, DisplayName of every favourite of every open
    // database (roots in key order), the path absolute again.
    QStringList GetFavoriteFolderList();
    // Stores a favourite; returns the FolderID its database gave it.
    QString AddFavoriteFolder(const QString& path, const QString& displayName);
    // Deletes the favourite with this id and path (as the list gives it) from
    // the database of the path; a favourite elsewhere is never touched.
    void RemoveFavoriteFolder(QString path, QString folderId);
    // Renames the favourite with this path in the database of the path.
    void RenameFavoriteFolder(QString path, QString displayName);
    // ---- end of playlist storage and favourite folders ---------------------

    // Track updates (playlist_database_updates.cpp) and the engine's
    // property intake (playlist_database_intake.cpp).
    // The track's Bpm (general format, 6 digits) when `bpm` is above -1 and
    // its Key when `key` is not negative; the analysed flag is recomputed.
    // Stays in memory until the track is saved for another reason.
    void UpdateTrackBPM(QString path, float bpm, int key);
    // Replaces the track's beat grid with the results' and queues it for
    // saving; the Bpm text is left as it is.
    void UpdateTrackBeats(dj::AUDIOBPMResults results);
    // Puts the cue into, or takes its number out of, the cue map of the
    // track of the cue's file, and queues the track for saving.
    void UpdateTrackCues(dj::AudioCue cue);
    void DeleteTrackCue(dj::AudioCue cue);
    // The played flag (memory only): set for one track, cleared for all.
    void UpdatePlayedTrack(QString path);
    void ClearPlayedTracks();
    // The id of the main database's row whose title is the track's Title;
    // -1 when there is none.
    int getTrackId(QSharedPointer<dj::dbase::Track> track);
    // Asks the engine to read the file's media information (answered with
    // AUDIO_media_info_read); always -1.
    int updateFileEntry(const QFileInfo& file, QDateTime date);
    // The music file name filters ("*.mp3", ...). Any thread.
    void SetMusicFileTypeList(QStringList list);
    QStringList GetMusicTypeFileList() const;
    // A copy of the visible-column list (in header order). GUI thread.
    QList<int> GetVisibleColumnList() const { return m_visibleColumns; }
    // Makes the finished recording at `path` a library track (a track the
    // table holds keeps its record and flags), queues its tag read and its
    // save. A path that is not a file is ignored.
    void CreateRecordTrack(QString path);

public slots:
    // The engine's reports, queued into the object's thread: cue changes,
    // BPM and beat grids, media information, finished recordings and the
    // automix advance reach the library's tracks.
    void received_audio_property_changed(dj::AUDIOEnum property, int channel, QVariant value);

signals:
    void send_ui_action(dj::UIActionEnum action, int channel, dj::control_value value);
    void get_next_track_to_analyze();
    void show_stop_analyze(bool bShow);
    void hide_stop_analyze();
    void importing_Files_finished(QString message);
    void scan_tracks_thread_kill_send();
    void updateTracksTable(QString analyzedFile, bool bScanTagsFinished);
    void updateTracksTable(dj::dbase::TrackList list, bool bScanTagsFinished);
    void updateCoverForTrack(QString track, QSize resolution, QVariant data);
    void update_current_tracks_table();
    void update_analize_progresbar(QString status, int procent);
    void update_status(QString status);
    // The list of a key was replaced (setTrackList), in the writer's thread.
    void trackListChanged(int key);

public slots:
    void updateTableViewSlot();
    // The tag reading thread's results, in the object's thread: the tags go
    // into the library's tracks (a Bpm the track has stays), which are
    // queued for saving; files gone or dropped from the table are skipped.
    void updateTracksSlot(dj::dbase::TrackList tracks, bool bOnlyCover);
    void updateTagsReadNumber(int remaining);
    void scan_tracks_thread_finished();
    // The analysis thread's results and ends, queued into the object's thread.
    void bpm_results_received(dj::AUDIOEnum property, int channel, QVariant value);
    void beats_results_received(dj::AUDIOEnum property, int channel, QVariant value);
    void key_results_received(dj::AUDIOEnum property, int channel, QVariant value);
    void analyze_track_finished(dj::AUDIOEnum property, int channel, QVariant value);
    void scan_bpm_thread_finished();
    void scan_bpm_thread_stopped();
    // The import thread's reports (playlist_database_import.cpp).
    void SaveScanedFilesToDB(dj::dbase::TrackList tracks);
    void indexedFilesSlot(int number);
    // The import thread's files that do not decode, before their folder's
    // sysDirsLoaded.
    void unreadableFilesFound(QStringList paths);
    void sysDirsLoaded(dj::dbase::TrackList tracks, bool importOnly);
    void updateAllTracks(dj::dbase::TrackList tracks);
    void AnalyzeImportedTracks(dj::dbase::TrackList tracks);
    void sysDirsThreadFinished();

private:
    HPlaylistDatabase();
    ~HPlaylistDatabase() override;

    void loadSkinImages();
    // Opens a registered handle of the object's thread: the file, then for a
    // volume the read-only file, then memory.
    void openInOwnThread(const QString& root, QSqlDatabase& db);
    void established(const QString& root, const ConnectionTarget& target);
    bool replaceDamagedFile(const QString& root, QSqlDatabase& db,
                            const QString& report = QStringLiteral(
                                "The library file %1 was damaged. It was kept as %2, and a new one holds the rows "
                                "that could still be read."));
    bool recoverRows(const QString& root, QSqlDatabase& db, const QString& kept, const QString& report);
    bool openReadOnly(const QString& root, QSqlDatabase& db);
    // The root's database in memory for this run, which the user is told.
    void openInMemory(const QString& root, QSqlDatabase& db);
    static bool cannotWrite(const QFileInfo& file);
    void reportNotWritable(const QString& root);
    void publishOpened(const QString& root, ConnectionTarget target);
    void reportNotStored(const QString& root);
    QSqlDatabase* connectInOtherThread(const QString& root, bool open);
    // Cleanup's steps: the workers from the calling thread, then the
    // connections in the object's thread.
    void stopWorkers(bool (*progress)(int, void*), void* context);
    void stopSaveThread(bool (*progress)(int, void*), void* context);
    void stopFileInfoThread();
    void stopSysDirsThread();
    void mergeReadTags(const Track& read, Track& track);
    // The analysis thread: made and started under m_analyzeMutex and
    // m_libraryMutex; stopped for good by the shut-down.
    void queueAnalysis(const dj::stAnalyzeTracksPriority& request);
    void restartAnalysis(int channel, bool restart);
    void createAnalysisThread();
    void stopAnalysisThread();
    void analysisThreadEnded(const char* text);
    void startSaveThread();
    void closeConnections();

    // The check of a database that needs changes, inside one transaction.
    void checkInTransaction(QSqlDatabase* db, const std::function<bool()>& check);
    bool createDatabaseTables(QSqlDatabase* db);
    bool rebuildTracksTable(QSqlDatabase* db, const QStringList& oldColumns);
    void setTracksTableAside(QSqlDatabase* db);
    static void checkStep(const char* step);
    void reportDatabaseError(const QString& text);

    // Loading steps (playlist_database_load.cpp).
    void loadVolume(const QString& folder, bool (*progress)(int, void*), void* context);
    // The kind of a volume folder (GetDriveType), logged; `root` gets the
    // folder with "/" separators and a final "/".
    int probeVolume(const QString& folder, QString& root);
    // Registers a removable volume's root, opens, checks and loads it.
    void connectVolume(const QString& root, bool (*progress)(int, void*), void* context);
    // The track a stored beat or cue row id names: among `pending` (the
    // tracks a load is about to add) first, then in the table.
    TrackPtr trackOfStoredId(QSqlDatabase* db, const QString& id,
                             const QHash<QString, TrackPtr>* pending = nullptr);
    // Adds the tracks of a loaded database to the table at once (the same as
    // inserting them in turn), with the colours of their genres, and asks
    // for the artists' list again where it lacks one of theirs. The tracks
    // of a volume's database (`volumeRoot` not empty) never replace a track
    // of the main library (one without the relative-path flag).
    void addLoadedTracks(QHash<QString, TrackPtr>&& tracks, const QSet<QString>& genres,
                         const QSet<QString>& artists, const QString& volumeRoot);
    QString rootOfConnection(QSqlDatabase* db) const;
    // The first registered root (key order) occurring in the path; "" when none.
    QString rootForPath(const QString& path) const;

    // Queries (playlist_database_queries.cpp): inserts the distinct non-empty
    // texts of one column of every track.
    void insertDistinct(int column, QSet<QString>& texts);

    // Save steps (playlist_database_save.cpp), on one track's snapshot.
    struct TrackSave;
    // The open transaction of SaveTracksToDB (playlist_database_save_group.cpp).
    struct SaveGroup;
    // SaveTrackToDB within `group` (null: a transaction of its own).
    void saveTrack(const TrackPtr& track, SaveGroup* group);
    // Commits the group's transaction when one is open, then applies the
    // tracks' flags; rolls it back and reports its tracks when that fails.
    void endSaveGroup(SaveGroup& group);
    void FillBeatsTable(TrackSave& save);
    void FillCuesTable(TrackSave& save);
    // Updates the stored cue rows of the track's numbers and deletes the
    // others; returns the numbers stored.
    QSet<int> CheckCueTableForTrack(TrackSave& save);
    // Returns the new path the row moved to ("" when it did not move).
    QString UpdateDBTracksTags(TrackSave& save);
    bool insertTrackRow(TrackSave& save);
    // False, with a "not saved" debug line naming `path`, when the root's
    // database was opened read-only.
    bool canSaveInto(const QString& root, const QString& path);
    void deleteRowsOf(TrackSave& save, const QString& storedPath);
    void saveListedPath(SaveStatement select, SaveStatement insert, const char* placeholder, const QString& path);

    static QMutex s_instanceMutex;
    static HPlaylistDatabase* m_DatabaseInstance;

    GenresLoader m_genresLoader;
    // The maintenance jobs' flags.
    bool m_countJobRunning = false;
    bool m_analyzeJobRunning = false;
    bool m_removeJobRunning = false;
    bool m_relocateJobRunning = false;
    bool m_mergeJobRunning = false;
    bool m_stopJobRequested = false;
    QMutex m_jobMutex;  // guards the six flags above
    QFileSystemWatcher m_folderWatcher;
    DirThread* m_dirThread = nullptr;
    // The folder import thread: made by the first import (GUI thread), kept;
    // stopped and deleted by Cleanup.
    SystemDirsThread* m_sysDirsThread = nullptr;
    // The import's files that do not decode, until their folder's list
    // arrives, and how many of them the folder's summary counts (GUI thread).
    QSet<QString> m_unreadableImported;
    int m_unreadableInFolder = 0;
    // The end-of-folder action's value: the number of files that could not
    // be read, as text ("" when none); counts them only once.
    dj::control_value importSummary();
    // Created with the object, started by LoadDatabase, stopped and deleted
    // by Cleanup; the pointer is read and cleared under m_libraryMutex, which
    // is never held while the worker stops.
    SaveToDatabaseThread* m_saveThread = nullptr;
    // Made by the first ProcessTracks, deleted by Cleanup; the pointer is
    // read, set and cleared under m_libraryMutex.
    FileInfoThread* m_fileInfoThread = nullptr;
    QString m_currentPlaylist;
    std::atomic<bool> m_playlistSelected{false};
    QStringList m_musicFileTypes;  // under m_libraryMutex (category workers read it)
    std::array<QImage, 7> m_skinImages;
    // Written in the object's thread under m_connectionsMutex; other threads
    // read them under it.
    QMap<QString, QSqlDatabase*> m_databases;
    QMap<QSqlDatabase*, unsigned int> m_databaseDriveTypes;
    QHash<QString, ConnectionTarget> m_openTargets;  // roots open in the object's thread
    mutable QMutex m_connectionsMutex;
    quint64 m_serial = 0;      // tells this object's thread connections from an earlier one's
    quint64 m_openings = 0;    // generation of the latest opening
    QString m_mainDatabaseRoot;
    QHash<QString, QString> m_settingsCache;
    QList<int> m_visibleColumns;
    QList<int> m_columnOrder;
    QHash<int, TrackList> m_trackLists;
    mutable QMutex m_trackListsMutex;  // guards m_trackLists, not the tracks
    // Raises trackListChanges(); a new object's empty lists are a change too.
    static quint64 countTrackListChange();
    const quint64 m_trackListsBorn = countTrackListChange();
    QStringList automixPaths(int key) const;
    AutoMixManager m_autoMix{[this](int key) { return automixPaths(key); }};
    QHash<QString, TrackPtr> m_allTracks;
    QMutex m_allTracksMutex;  // guards the hash, not the tracks
    // The folded fields of the whole library in the hash's order, for
    // SearchTrack, and their builder ahead of a search; under their own
    // mutex.
    TrackSearchIndex m_searchIndex;
    TrackSearchPreparer m_searchPreparer;
    QMutex m_searchIndexMutex;
    // The samples and recordings lists and the genre colours, under
    // m_libraryMutex (category list workers, the GUI thread, the merge job),
    // which also guards the worker pointers.
    QStringList m_recordings;
    QStringList m_samples;
    QMap<QString, QColor> m_genreColors;
    QString m_loadedDatabasePath;  // under m_libraryMutex
    mutable QMutex m_libraryMutex;
    // Guards the analysis requests and every write of analysis results into a
    // track (the save copies a track's beat data under it); GetMediaInfo holds
    // it for its whole lookup.
    QMutex m_analyzeMutex;
    // Decks waiting for m_analyzeMutex in GetMediaInfo: a loop over a whole
    // import's requests lets them in first (the mutex itself is not fair, and
    // a loop that takes it again at once could keep a deck waiting for the
    // whole loop).
    std::atomic<int> m_analyzeLookupsWaiting{0};
    // The pending analysis requests, in request order and as a set (by
    // path), under m_analyzeMutex.
    QList<dj::stAnalyzeTracksPriority> m_analyzeList;
    QSet<dj::stAnalyzeTracksPriority> m_analyzeSet;
    // The analysis thread: null until the first request; read and replaced
    // under m_libraryMutex (replaced with m_analyzeMutex held too).
    dj::audio::BassDetectBPMThread* m_bpmThread = nullptr;
    bool m_analysisClosed = false;  // after the shut-down stopped it; under both
    // A run was started whose end has not been handled yet; under both.
    bool m_analysisEndAwaited = false;
    // Taken first by whatever stops or replaces the analysis thread, so that
    // none of them deletes the thread another is stopping.
    QMutex m_analysisControlMutex;
    QStringList m_pendingErrors;  // action 138 texts sent once a check has ended

    // The cover finder: made by the first ProcessTracksCover, deleted by
    // Cleanup; the pointer is read, set and cleared under m_libraryMutex.
    void stopCoverThread();
    CoverProviderThread* m_coverThread = nullptr;

    // ---- Track file operations, relocation and path repair
    // (playlist_database_file_ops.cpp; the save of a moved track in
    // playlist_database_move.cpp). GUI thread unless said otherwise. Each
    // operation moves the track's entry of the all-tracks table to its new
    // path at once; the former key is removed only while it still holds that
    // track.
public:
    // Renames the track's file in its folder to `newName` + "." + its former
    // suffix (case kept), starting from the track's pending new path when a
    // rename has not been saved yet; the save then moves its rows. False,
    // with nothing changed, for an empty name, a name holding "/" or "\\",
    // an existing target or a rename the file system refuses. Renaming a
    // sample while the track table shows the samples reloads it.
    bool RenameTrack(TrackPtr track, QString newName);
    // After the browser moved the file to `newPath`: the track takes the new
    // path (saved through the save queue); a file missing there removes the
    // track instead. Returns true.
    bool MovedTrack(TrackPtr track, QString newPath);
    // Drops the track from the table; the save queue deletes its rows.
    // Returns true.
    bool RemoveTrack(TrackPtr track);
    // A new copy of a file becomes a track of the table, queued to be stored;
    // a path the table holds already keeps its track. Returns true.
    bool AppendTrack(QString path);
    // The file of the track is now `newPath`: its Drive, File Path and File
    // Name follow the file and its rows move there through the single-track
    // save, synchronously on the calling thread (GUI or maintenance job).
    // A track without a row only gets its texts. A missing file changes
    // nothing.
    void RelocateTrack(TrackPtr track, QString newPath);
    // Rewrites the rows stored under `absolutePath` and the folder
    // `folderPath` with "/" separators, in one transaction (all or nothing).
    void fixPathsInDB(QString absolutePath, QString folderPath);
    // The tag of the track table's latest background load (a folder or
    // playlist path, or "All Songs", "All Samples", "Mix", "Samples"); ""
    // when none. GUI thread.
    QString m_loadRequestTag;

private:
    struct TrackMove;
    void moveTableEntry(const TrackPtr& track, const QString& from, const QString& to);
    bool isVolumeDatabaseRoot(const QString& root) const;
    TrackMove moveOf(const TrackSnapshot& track, const QString& root) const;
    static TrackSnapshot movedSnapshot(const TrackSnapshot& track, const TrackMove& move);
    static void commitMove(Track& track, const TrackMove& move, const QString& saved);
    void saveMovedTrack(const TrackPtr& track, const TrackSnapshot& moved, const QString& root, const TrackMove& move);
    // ---- end of track file operations

    // ---- Library maintenance jobs (playlist_database_jobs.cpp; the thread in
    // analize_database_thread.h). Called from the job thread, except StopJob,
    // JobStarted and wakeJobWaiters (GUI thread). Progress goes to
    // update_analize_progresbar, phases to update_status.
public:
    // Job 1: appends the missing files and the not analysed ones of every
    // open database and stores the library track total. No stop point.
    void CountFilesJob(QStringList* missing, QStringList* notAnalysed, int* total);
    // The number of rows of every open database's tracks table.
    int GetDBTrackCount();
    // Job 2: re-reads the tags of the paths' tracks, then queues them for
    // urgent analysis; the analysis run's end clears the job.
    void AnalizeJob(QStringList* paths);
    // Job 5: queues every track of the table for analysis.
    void ReanalyzeLibJob();
    // Job 3: deletes the rows of the paths' tracks and drops them from the
    // table.
    void RemoveJob(QStringList* paths);
    // Job 4: relocates the missing files found in the folder (same name and
    // size); the list keeps the paths still missing, whose number it returns
    // (-1 at once while a relocation runs).
    int RelocateJob(QStringList* missing, QString folder);
    // The folder walk of job 4: fills the found paths of the sought names.
    // Each real folder is walked once, whatever links lead to it.
    void recursive_folder_search(QString folder, QMap<QString, QString>* found, int* remaining);
    // Job 6 (playlist_database_merge.cpp): imports the tracks of another
    // library file whose paths the library does not know yet, with their
    // beats and cues; they enter the table at once and are handed to the
    // save worker, which writes each whole. The file is only read, through a
    // read-only connection of the job's own. Returns the number imported,
    // kMergeVolumeFile for a removable volume's own file (its "#" rows) and
    // kMergeNotALibrary for a file that is missing or no library database;
    // neither imports anything. An empty name (no file chosen) gives 0. A
    // stop ends it after the current row; what came before stays and counts.
    int mergeLocalDatabase(QString file);
    static constexpr int kMergeVolumeFile = -1;
    static constexpr int kMergeNotALibrary = -2;
    // Asks the job to stop (jobs 2 and 5 stop the analysis at once).
    void StopJob(AnalizeDBJobs job);
    // A job other than a stop request is in progress.
    bool JobStarted();
    // Job thread: blocks until no analysis job is in progress or `stop` is
    // set (wakeJobWaiters wakes it to look again).
    void waitForAnalyzeJobEnd(const std::atomic<bool>& stop);
    void wakeJobWaiters();
    // Tests: called after each request of an analysis job (the count so far).
    using AnalyzePassHook = std::function<void(int requests)>;
    static void setAnalyzePassHook(AnalyzePassHook hook);
    // Tests: called by the count job in the job thread before its first query.
    using CountJobHook = std::function<void()>;
    static void setCountJobHook(CountJobHook hook);

private:
    void reportJobProgress(int& last, int i, int n, const QString& text);
    bool stopJobRequested();
    QList<std::pair<QString, unsigned int>> jobDatabaseRoots() const;
    void startAnalyzeJob();
    // Queues one request of an analysis job unless the job was stopped.
    bool requestJobAnalysis(const QString& path, float bpm);
    void deleteTrackRows(const QString& path, const QString& stored);
    struct MergeSource;
    int mergeRows(MergeSource& source);
    void endMergeJob();
    void searchFolder(const QString& folder, QMap<QString, QString>* found, int* remaining, QSet<QString>& walked);
    // With m_jobMutex: the analysis job's end, a stop. The standard condition
    // unlocks the mutex through its own inline lock calls, which the thread
    // sanitizer sees (Qt's wait unlocks it inside the library).
    std::condition_variable_any m_jobCondition;
    bool m_analyzePassStopped = false;  // under m_analyzeMutex
    // ---- end of maintenance jobs
};

} // namespace dj::dbase

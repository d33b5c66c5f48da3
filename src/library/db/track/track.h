#pragma once
// The library's record of one audio file: its 28 column texts, beat grid, hot
// cues, analysis state and flags. Shared by the GUI, engine and worker threads
// through TrackPtr; every accessor takes the record's mutex for one access
// (but the date sort values and the kept numbers, atomics read without it),
// and snapshot() copies every stored field in one step.
#include "library/db/track/played_mark.h"
#include "library/db/track/track_dates.h"
#include "library/db/track/track_snapshot.h"

#include "app/vocabulary/vocabulary.h"
#include "audio/engine/types/audio_cue.h"

#include <QtCore/QDateTime>
#include <QtCore/QFileInfo>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QMetaType>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtCore/QSharedPointer>
#include <QtCore/QString>
#include <QtCore/QVector>

#include <array>
#include <atomic>
#include <optional>
#include <utility>

namespace dj::dbase {

class Track {
public:
    // A record with the placeholder tags ("no title", "unknown artist", ...);
    // `exists` tells whether a database row exists for it.
    explicit Track(bool exists);
    // A record for a file: the file columns from setFilename() and no tags.
    // A file in the application's or the loop-samples folder is a sample.
    Track(const QFileInfo& file, bool isSample, bool isRecording);
    // A record for the other's file; of the other's state only whether it is
    // in the database is kept.
    Track(const Track& other);
    Track& operator=(const Track&) = delete;
    ~Track() = default;

    // File columns: Drive, File Path, File Name, Absolute Path, Title, File
    // Type, File Size, File date, First Seen and Play count "0". An empty
    // path changes nothing.
    void setFilename(const QFileInfo& file);
    QFileInfo getFilename() const;
    // After a relocation: Drive, File Path, File Name and the canonical
    // Absolute Path (empty when the file does not exist).
    void updateFileTrack(const QFileInfo& file);

    // Sort values of the four date columns from their texts; a cache shared
    // by many tracks parses each distinct text once.
    void SetDates(TrackDateCache* cache = nullptr);
    // Builds the regular grid from Bpm and Length when there are no beats and
    // beatGridAllowed() holds; existing beats are kept. The grid is kept as
    // its start, tempo and length and expanded by the first reader.
    void UpdateBeats();
    // Keeps the beats so far, appends the regular grid from `start`
    // (appendBeatGrid) and sets the time signature and offset, in one step;
    // appended to no beats, the grid is kept as its three numbers until read.
    void appendRegularBeats(double start, double bpm, double lengthSeconds, int timeSignature, double bpmOffset);
    // Marks the track analysed (never back): a sample with a key, or a key,
    // a BPM above 0 and beats.
    void CheckIsAnalyzed();

    QString getTitle() const;
    QString getArtist() const;
    QString getAlbum() const;
    QString getGenre() const;
    QString getComment() const;
    int getBPM() const;          // Bpm as a whole number, 0 when it is not one
    float getFloatBpm() const;   // Bpm as a float, 0 when not a number
    int getKey() const;          // Key as a whole number, -1 when it is not one
    int getTrackNumber() const;  // 0 when not a whole number
    int getPlayCount() const;    // 0 when not a whole number
    QDateTime getFirstSeenTime() const;
    QDateTime getPlayedTime() const;  // Last Played
    QDateTime getTime() const;        // always null

    // Column k of dj::dbase::columnNames (empty / ignored outside 0..27).
    QString column(int k) const;
    void setColumn(int k, const QString& text);
    // Several columns in one step, so that no reader sees half of them.
    void setColumns(const QList<std::pair<int, QString>>& values);
    // Every column at once, moved in (the load).
    void setAllColumns(std::array<QString, ColumnCount>&& values);
    QVector<QString> columns() const;
    // Milliseconds since 1970 of date columns 22, 25, 26 and 27; 0 elsewhere.
    // Read without the lock.
    qint64 sortValue(int k) const;
    // The text of a number column read as a number, kept beside the texts
    // until the column changes: once kept, read without the lock. Match,
    // Bitrate, Track Number, Rating, Year, Play count and Key as
    // textWholeNumber reads them and File Size as QString::toLongLong, each
    // std::nullopt when the text is no such number (also for the other
    // columns); Bpm and Length as lengthFloat reads them (0 for the others).
    std::optional<qint64> keptWholeNumber(int k) const;
    float keptDecimal(int k) const;

    QVector<double> beats() const;
    int timeSignature() const;
    double bpmOffset() const;
    void setBeatGrid(const QVector<double>& beats, int timeSignature, double bpmOffset);

    QMap<int, AudioCue> cues() const;
    void setCue(const AudioCue& cue);  // by its number, replacing one there
    // setCue() of each in their order, in one step.
    void setCues(const QList<AudioCue>& cues);
    void removeCue(int number);

    int mixCount() const;
    void raiseMixCount();
    // This run's played mark (never stored); PlayedMark tallies the marks of
    // every track.
    bool playedSinceStart() const;
    void setPlayedSinceStart(bool played);
    bool tagsLoaded() const;
    void setTagsLoaded(bool loaded);
    bool tagsRead() const;
    void setTagsRead(bool read);
    // Length and Bitrate come from the decoded file (not from the headers the
    // tag reader reads): a later tag read leaves them. Not stored.
    bool lengthExact() const;
    void setLengthExact(bool exact);
    bool deletePending() const;
    void setDeletePending(bool pending);
    bool isAnalyzed() const;
    void setAnalyzed(bool analyzed);
    float maxValGain() const;
    void setMaxValGain(float gain);
    QString matchReference() const;
    void setMatchReference(const QString& path);

    // The path a rename moves the track to; commitNewPath() makes it the
    // Absolute Path and empties it, in one step.
    QString newPath() const;
    void setNewPath(const QString& path);
    void commitNewPath();
    // After a save moved the rows to `saved`: the Absolute Path becomes
    // `saved`, and the new path is emptied only while it still is `saved` (a
    // rename made during the save stays pending).
    void commitSavedPath(const QString& saved);

    bool isSample() const;
    void SetIsSample(bool isSample);
    bool isRecording() const;
    void SetTrackExistsInDatabase(bool exists);
    bool IsTrackInDB() const;
    void Set_Path_is_relative(bool relative);
    bool Path_is_relative() const;

    // Stored forms: on a relative track the Drive text replaced by "#".
    QString absolutepath_2_db() const;
    QString filepath_2_db() const;
    QString drive_2_db() const;
    QString coverimage_2_db() const;

    TrackSnapshot snapshot() const;

    // A count raised by every change of the column texts; read without the
    // lock, and read inside readLocked it belongs to the texts read there.
    quint32 columnsRevision() const { return m_columnsRevision.load(std::memory_order_acquire); }
    // A count raised after every change of any track's column texts: a
    // reader that saw a value and sees it again has missed no change of
    // those tracks' revisions.
    static quint64 columnEdits() { return s_columnEdits.load(std::memory_order_acquire); }

    // Calls `read(columns, isSample, isRecording)` with the track's own 28
    // column texts and two flags under its mutex and returns its result: one
    // consistent look at the track without copying it. `read` must not call
    // the track.
    template <typename F>
    auto readLocked(F&& read) const
    {
        QMutexLocker lock(&m_trackMutex);
        return std::forward<F>(read)(std::as_const(m_columns), m_isSample, m_isRecording);
    }

    // Asks the processor to fetch the mutex, the column texts and the kept
    // numbers of the track into its cache ahead of a readLocked or a kept
    // number; a walk over many tracks calls it a few tracks ahead.
    void prefetch() const
    {
        __builtin_prefetch(&m_trackMutex, 1);
        __builtin_prefetch(m_columns.data());
        __builtin_prefetch(m_columns.data() + 3);
        __builtin_prefetch(&m_numbersState);
        __builtin_prefetch(&m_numbers.back());
    }

private:
    template <typename T>
    T locked(const T& member) const
    {
        QMutexLocker lock(&m_trackMutex);
        return member;
    }
    template <typename T, typename V>
    void setLocked(T& member, V&& value)
    {
        QMutexLocker lock(&m_trackMutex);
        member = std::forward<V>(value);
    }
    QString storedColumn(int k) const;
    // With the mutex held, after the column texts changed.
    void columnsChanged()
    {
        m_columnsRevision.fetch_add(1, std::memory_order_release);
        s_columnEdits.fetch_add(1, std::memory_order_release);
    }
    // The kept number of slot `slot` (see kNumberColumns in the source),
    // read anew under the mutex when the texts changed since it was kept;
    // `ok` tells whether the text was such a number.
    qint64 keptNumber(std::size_t slot, bool* ok) const;
    // With the mutex held: the kept grid expanded into m_beats, and whether
    // there are beats (without expanding).
    void expandGrid() const;
    bool hasBeats() const;

    // A regular grid not expanded yet: appendBeatGrid(m_beats, start, bpm,
    // length) gives its beats.
    struct PendingGrid {
        double start = 0.0;
        double bpm = 0.0;
        double length = 0.0;
        bool pending = false;
    };

    int m_mixCount = 0;
    PlayedMark m_playedSinceStart;
    bool m_tagsLoaded = false;
    bool m_deletePending = false;
    // A fixed array rather than a shared list: a list shared with a reader's
    // copy would be detached in place by the next write.
    std::array<QString, ColumnCount> m_columns;
    int m_timeSignature = 0;
    double m_bpmOffset = 0.0;
    mutable QVector<double> m_beats;
    mutable PendingGrid m_pendingGrid;
    QMap<int, AudioCue> m_cues;
    bool m_analyzed = false;
    float m_maxValGain = -9999.0f;
    bool m_tagsRead = false;
    bool m_lengthExact = false;
    std::array<std::atomic<qint64>, 4> m_dateSortValues{};  // by the order of kDateColumns

    QString m_newPath;
    QString m_matchReference;
    mutable QMutex m_trackMutex;
    std::atomic<quint32> m_columnsRevision{0};
    // The kept numbers and which of them hold for the revision in the upper
    // 32 bits of m_numbersState: bit s (lower 16) kept, bit 16 + s the text
    // was a number.
    static constexpr std::size_t kNumberSlots = 10;
    mutable std::atomic<quint64> m_numbersState{0};
    mutable std::array<std::atomic<qint64>, kNumberSlots> m_numbers{};
    static inline std::atomic<quint64> s_columnEdits{0};
    bool m_isSample = false;
    bool m_isRecording = false;
    bool m_inDatabase = false;
    bool m_pathIsRelative = false;
};

using TrackPtr = QSharedPointer<Track>;
using TrackList = QList<TrackPtr>;

// Registers "dj::dbase::TrackPtr", "dj::dbase::TrackList" and the short names
// "TrackPtr" and "TrackList" used by queued signal signatures. Any number of
// calls.
void registerTrackMetaTypes();

} // namespace dj::dbase

Q_DECLARE_METATYPE(dj::dbase::TrackPtr)
Q_DECLARE_METATYPE(dj::dbase::TrackList)

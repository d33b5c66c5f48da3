/*
 * Implements Track, a record whose column texts, beat grid, cues and flags are guarded by one
 * mutex. It also keeps two lock-free side caches: the date sort values, written only by
 * setFilename() and SetDates(), and the kept numbers, which stay valid while m_columnsRevision is
 * unchanged. Every column write calls columnsChanged() under the lock, which raises that revision
 * and drops every kept number. A regular beat grid is stored as three numbers and expanded into
 * m_beats under the lock by the first reader or by a later append. snapshot() copies every stored
 * field while holding the lock once.
 */
#include "library/db/track/track.h"

#include "app/base/file_utils.h"
#include "app/base/folders.h"
#include "app/base/universal_separators.h"
#include "library/db/track/beat_grid.h"
#include "library/db/track/column_numbers.h"
#include "library/db/track/track_dates.h"
#include "library/models/types/volume_roots.h"

#include <QtCore/QDir>

#include <bit>

namespace dj::dbase {

namespace {

// The place of a column here is its index into m_dateSortValues. snapshot() maps it back to the
// column number.
constexpr std::array<int, 4> kDateColumns{COLUMN_file_date, COLUMN_first_seen,
                                          COLUMN_first_played, COLUMN_last_played};

// The number columns in the order of their kept slots: whole numbers, the
// file size, then the decimals.
constexpr std::array<int, 10> kNumberColumns{COLUMN_match, COLUMN_bitrate,   COLUMN_tracknumber, COLUMN_rating,
                                             COLUMN_year,  COLUMN_play_count, COLUMN_key,        COLUMN_file_size,
                                             COLUMN_bpm,   COLUMN_length};
// Slots 0..6 are parsed by textWholeNumber, slot 7 (File Size) by toLongLong, and slots 8 and 9
// (Bpm, Length) as float bit patterns. Reordering kNumberColumns requires moving these two bounds
// with it.
constexpr std::size_t kWholeSlots = 7;
constexpr std::size_t kFileSizeSlot = 7;

// A linear search that returns the slot of a number column, or -1 for any other column. For
// example, COLUMN_bpm gives 8 and COLUMN_title gives -1.
int numberSlot(int k)
{
    for (std::size_t i = 0; i < kNumberColumns.size(); ++i) {
        if (kNumberColumns[i] == k)
            return int(i);
    }
    return -1;
}

bool validColumn(int k)
{
    return k >= 0 && k < ColumnCount;
}

// The place of a date column in the track's sort values; -1 for the others.
int dateIndex(int k)
{
    for (std::size_t i = 0; i < kDateColumns.size(); ++i) {
        if (kDateColumns[i] == k)
            return int(i);
    }
    return -1;
}

// The root folder of a file: the longest registered volume root its path
// begins with; else "/" + the first two folder names + "/", or the first
// character of the folder path when it has fewer names.
QString driveOf(const QFileInfo& file)
{
    const QString root = volumeRootOf(file.absoluteFilePath());
    if (!root.isEmpty())
        return root;
    const QString folder = file.absolutePath();
    // For example, "/home/dj/music" splits into "", "home", "dj" and "music", which gives
    // "/home/dj/". "/music" splits into only two parts and falls back to "/".
    const QStringList parts = folder.split(QLatin1Char('/'), Qt::KeepEmptyParts);
    if (parts.size() >= 3)
        return QLatin1Char('/') + parts.at(1) + QLatin1Char('/') + parts.at(2) + QLatin1Char('/');
    return folder.left(1);
}

// The absolute path of the file from its absolute folder (a relative file
// info gives an absolute path too).
QString absoluteFilePathOf(const QFileInfo& file)
{
    const QString folder = file.absolutePath();
    // A root folder such as "/" already ends with the separator, so this check avoids producing
    // "//file". The separator is the native one, which is why setFilename() passes the result
    // through toUniversalSeparators().
    if (folder.endsWith(QDir::separator()))
        return folder + file.fileName();
    return folder + QDir::separator() + file.fileName();
}

// The application's samples folder and the loop-samples folder, computed once
// per process: both calls create folders, and every scanned file asks.
bool inSampleFolder(const QString& folder)
{
    static const QString samples = FileUtils::getSamplesDir();
    static const QString loopSamples = toUniversalSeparators(get_loop_samples_directory());
    // This is an exact string comparison, so a file in a subfolder of either folder is not counted
    // as a sample.
    return folder == samples || folder == loopSamples;
}

} // namespace

// Columns other than the five placeholders stay empty, and the date sort values stay 0 until
// SetDates() runs.
Track::Track(bool exists)
    : m_inDatabase(exists)
{
    m_columns[COLUMN_title] = QStringLiteral("no title");
    m_columns[COLUMN_artist] = QStringLiteral("unknown artist");
    m_columns[COLUMN_album] = QStringLiteral("unknown album");
    m_columns[COLUMN_genre] = QStringLiteral("unknown genre");
    m_columns[COLUMN_comment] = QStringLiteral("unknown comment");
}

Track::Track(const QFileInfo& file, bool isSample, bool isRecording)
    : m_isSample(isSample)
    , m_isRecording(isRecording)
{
    setFilename(file);
    // This can only raise the sample flag; an isSample of true passed by the caller is never
    // lowered here.
    if (!file.filePath().isEmpty() && inSampleFolder(file.absolutePath()))
        m_isSample = true;
}

// The file columns are read again from the file system, so File Size and File date describe the
// file now and First Seen is the current time. Tags, beats and cues are not copied.
Track::Track(const Track& other)
    : Track(QFileInfo(other.column(COLUMN_absolute_path)), false, false)
{
    m_inDatabase = other.IsTrackInDB();
}

void Track::setFilename(const QFileInfo& file)
{
    // An empty path returns before any file-system call, so a default QFileInfo leaves every
    // column and sort value untouched.
    if (file.filePath().isEmpty())
        return;
    // Everything that asks the file system first, outside the lock.
    const QString drive = toUniversalSeparators(driveOf(file));
    const QString filePath = toUniversalSeparators(file.dir().absolutePath());
    const QString fileName = file.fileName();
    const QString absolutePath = toUniversalSeparators(absoluteFilePathOf(file));
    const QString title = file.completeBaseName();
    const QString fileType = file.suffix();
    const QString fileSize = QString::number(file.size());
    const QString fileDate = trackDateText(file.lastModified());
    // First Seen is reset to the current time on every call, not only on the first one.
    const QString firstSeen = trackDateText(QDateTime::currentDateTime());
    const qint64 fileDateValue = trackDateSortValue(fileDate);
    const qint64 firstSeenValue = trackDateSortValue(firstSeen);

    QMutexLocker lock(&m_trackMutex);
    m_columns[COLUMN_drive] = drive;
    m_columns[COLUMN_file_path] = filePath;
    m_columns[COLUMN_file_name] = fileName;
    m_columns[COLUMN_absolute_path] = absolutePath;
    m_columns[COLUMN_title] = title;
    m_columns[COLUMN_file_type] = fileType;
    m_columns[COLUMN_file_size] = fileSize;
    m_columns[COLUMN_file_date] = fileDate;
    m_columns[COLUMN_first_seen] = firstSeen;
    m_columns[COLUMN_play_count] = QStringLiteral("0");
    // First Played and Last Played get sort value 0 while their texts stay as they were;
    // SetDates() recomputes all four sort values from the texts.
    const std::array<qint64, 4> dates{fileDateValue, firstSeenValue, 0, 0};
    for (std::size_t i = 0; i < dates.size(); ++i)
        m_dateSortValues[i].store(dates[i], std::memory_order_relaxed);
    // Raising the revision here invalidates the kept File Size and Play count.
    columnsChanged();
}

QFileInfo Track::getFilename() const
{
    return QFileInfo(column(COLUMN_absolute_path));
}

void Track::updateFileTrack(const QFileInfo& file)
{
    // The paths are gathered outside the lock, then setColumns() writes all four columns in one
    // step.
    const QString drive = driveOf(file);
    const QString filePath = file.dir().absolutePath();
    const QString fileName = file.fileName();
    const QString absolutePath = file.canonicalFilePath();
    setColumns({{COLUMN_drive, drive},
                {COLUMN_file_path, filePath},
                {COLUMN_file_name, fileName},
                {COLUMN_absolute_path, absolutePath}});
}

void Track::SetDates(TrackDateCache* cache)
{
    QMutexLocker lock(&m_trackMutex);
    for (std::size_t i = 0; i < kDateColumns.size(); ++i) {
        const QString& text = m_columns[static_cast<std::size_t>(kDateColumns[i])];
        // Without a cache, each text is parsed by trackDateSortValue(), and a text it cannot parse
        // gets the smallest qint64.
        m_dateSortValues[i].store(cache ? cache->sortValue(text) : trackDateSortValue(text), std::memory_order_relaxed);
    }
}

// One lock for reading the tempo and length and keeping the grid: a writer
// between the two would leave a grid of values the track no longer has.
void Track::UpdateBeats()
{
    QMutexLocker lock(&m_trackMutex);
    if (hasBeats())
        return;
    // Bpm is read through float while Length is read as a double. For example, Bpm "128" and
    // Length "300" keep the pending grid {0, 128, 300}.
    const double bpm = m_columns[COLUMN_bpm].toFloat();
    const double length = m_columns[COLUMN_length].toDouble();
    if (beatGridAppends(0.0, bpm, length))
        m_pendingGrid = {0.0, bpm, length, true};
}

void Track::appendRegularBeats(double start, double bpm, double lengthSeconds, int timeSignature, double bpmOffset)
{
    QMutexLocker lock(&m_trackMutex);
    // Any pending grid is expanded first. Otherwise m_beats would look empty, the new grid would
    // overwrite m_pendingGrid, and the earlier grid would be lost.
    expandGrid();
    if (m_beats.isEmpty() && beatGridAppends(start, bpm, lengthSeconds))
        m_pendingGrid = {start, bpm, lengthSeconds, true};
    else
        appendBeatGrid(m_beats, start, bpm, lengthSeconds);
    m_timeSignature = timeSignature;
    m_bpmOffset = bpmOffset;
}

void Track::expandGrid() const
{
    // This is a const method that changes mutable members, so callers must hold the mutex.
    if (!m_pendingGrid.pending)
        return;
    appendBeatGrid(m_beats, m_pendingGrid.start, m_pendingGrid.bpm, m_pendingGrid.length);
    m_pendingGrid = {};
}

bool Track::hasBeats() const
{
    // This answers without expanding, so UpdateBeats() and CheckIsAnalyzed() do not pay for
    // building the beat list.
    return m_pendingGrid.pending || !m_beats.isEmpty();
}

void Track::CheckIsAnalyzed()
{
    QMutexLocker lock(&m_trackMutex);
    const bool hasKey = !m_columns[COLUMN_key].isEmpty();
    const bool hasGrid = m_columns[COLUMN_bpm].toFloat() > 0.0f && hasBeats();
    // The flag is only ever set here, never cleared. A sample needs only a key, while any other
    // track also needs a positive Bpm and beats.
    if (hasKey && (m_isSample || hasGrid))
        m_analyzed = true;
}

QString Track::getTitle() const
{
    return column(COLUMN_title);
}

QString Track::getArtist() const
{
    return column(COLUMN_artist);
}

QString Track::getAlbum() const
{
    return column(COLUMN_album);
}

QString Track::getGenre() const
{
    return column(COLUMN_genre);
}

QString Track::getComment() const
{
    return column(COLUMN_comment);
}

int Track::getBPM() const
{
    return column(COLUMN_bpm).toInt();
}

float Track::getFloatBpm() const
{
    return column(COLUMN_bpm).toFloat();
}

int Track::getKey() const
{
    bool ok = false;
    // The ok flag tells an empty or non-numeric Key (which returns -1) apart from the text "0"
    // (which returns key 0).
    const int key = column(COLUMN_key).toInt(&ok);
    return ok ? key : -1;
}

int Track::getTrackNumber() const
{
    return column(COLUMN_tracknumber).toInt();
}

int Track::getPlayCount() const
{
    return column(COLUMN_play_count).toInt();
}

QDateTime Track::getFirstSeenTime() const
{
    return parseTrackDate(column(COLUMN_first_seen));
}

QDateTime Track::getPlayedTime() const
{
    return parseTrackDate(column(COLUMN_last_played));
}

QDateTime Track::getTime() const
{
    return {};
}

QString Track::column(int k) const
{
    // The range is checked before locking, so an invalid k never touches the mutex.
    if (!validColumn(k))
        return {};
    QMutexLocker lock(&m_trackMutex);
    return m_columns[static_cast<std::size_t>(k)];
}

void Track::setColumn(int k, const QString& text)
{
    if (!validColumn(k))
        return;
    QMutexLocker lock(&m_trackMutex);
    m_columns[static_cast<std::size_t>(k)] = text;
    // The revision is raised even when the text did not change, so the kept numbers are parsed
    // again.
    columnsChanged();
}

void Track::setColumns(const QList<std::pair<int, QString>>& values)
{
    QMutexLocker lock(&m_trackMutex);
    for (const auto& [k, text] : values) {
        // Out-of-range entries are skipped silently. An empty list still raises the revision.
        if (validColumn(k))
            m_columns[static_cast<std::size_t>(k)] = text;
    }
    columnsChanged();
}

void Track::setAllColumns(std::array<QString, ColumnCount>&& values)
{
    QMutexLocker lock(&m_trackMutex);
    // After the swap, the caller's array holds the old texts. The date sort values are left as
    // they were until SetDates() runs.
    m_columns.swap(values);
    columnsChanged();
}

QVector<QString> Track::columns() const
{
    QMutexLocker lock(&m_trackMutex);
    return QVector<QString>(m_columns.begin(), m_columns.end());
}

qint64 Track::sortValue(int k) const
{
    const int i = dateIndex(k);
    // No lock is taken. A non-date column always gives 0.
    if (i < 0)
        return 0;
    return m_dateSortValues[static_cast<std::size_t>(i)].load(std::memory_order_relaxed);
}

qint64 Track::keptNumber(std::size_t slot, bool* ok) const
{
    // Each slot s has a kept bit s and a number bit s+16. For slot 3 (Rating), keptBit is 8 and
    // numberBit is 0x80000.
    const quint64 keptBit = quint64(1) << slot;
    const quint64 numberBit = keptBit << 16;
    const quint64 revision = m_columnsRevision.load(std::memory_order_acquire);
    quint64 state = m_numbersState.load(std::memory_order_acquire);
    // This is the fast path. The state tagged with the current revision and the slot's kept bit
    // means the stored value still matches the text.
    if ((state >> 32) == revision && (state & keptBit)) {
        *ok = (state & numberBit) != 0;
        return m_numbers[slot].load(std::memory_order_relaxed);
    }
    QMutexLocker lock(&m_trackMutex);
    const quint64 current = m_columnsRevision.load(std::memory_order_relaxed);
    state = m_numbersState.load(std::memory_order_relaxed);
    // When the revision has moved, every slot's bits are dropped. For example, a state of
    // (5<<32)|8|0x80000 becomes 6<<32 after one write.
    if ((state >> 32) != current)
        state = current << 32;
    const QString& text = m_columns[static_cast<std::size_t>(kNumberColumns[slot])];
    qint64 value = 0;
    *ok = true;
    if (slot < kWholeSlots)
        value = textWholeNumber(text, ok);
    else if (slot == kFileSizeSlot)
        value = text.toLongLong(ok);
    else
        value = std::bit_cast<quint32>(lengthFloat(text));
    m_numbers[slot].store(value, std::memory_order_relaxed);
    state |= keptBit | (*ok ? numberBit : 0);
    m_numbersState.store(state, std::memory_order_release);
    return value;
}

std::optional<qint64> Track::keptWholeNumber(int k) const
{
    const int slot = numberSlot(k);
    // Only slots 0..7 are whole numbers, so Bpm and Length give nullopt here.
    if (slot < 0 || std::size_t(slot) > kFileSizeSlot)
        return std::nullopt;
    bool ok = false;
    const qint64 value = keptNumber(std::size_t(slot), &ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

float Track::keptDecimal(int k) const
{
    const int slot = numberSlot(k);
    // Only slots 8 and 9 are decimals; every other column gives 0.0f, and ok is ignored.
    if (slot < 0 || std::size_t(slot) <= kFileSizeSlot)
        return 0.0f;
    bool ok = false;
    return std::bit_cast<float>(quint32(keptNumber(std::size_t(slot), &ok)));
}

QVector<double> Track::beats() const
{
    QMutexLocker lock(&m_trackMutex);
    // The first reader pays for expanding a pending grid, and the caller receives a copy of the
    // beats.
    expandGrid();
    return m_beats;
}

int Track::timeSignature() const
{
    return locked(m_timeSignature);
}

double Track::bpmOffset() const
{
    return locked(m_bpmOffset);
}

void Track::setBeatGrid(const QVector<double>& beats, int timeSignature, double bpmOffset)
{
    QMutexLocker lock(&m_trackMutex);
    m_beats = beats;
    // Clearing the pending grid stops a later expandGrid() from appending the old regular grid to
    // the replaced beats.
    m_pendingGrid = {};
    m_timeSignature = timeSignature;
    m_bpmOffset = bpmOffset;
}

QMap<int, AudioCue> Track::cues() const
{
    return locked(m_cues);
}

// The cue map is shared with the copies handed out by cues() and snapshot():
// a change is made on a fresh copy and assigned, never in the shared map.
void Track::setCue(const AudioCue& cue)
{
    QMutexLocker lock(&m_trackMutex);
    QMap<int, AudioCue> changed = m_cues;
    changed.insert(cue.number, cue);
    m_cues = std::move(changed);
}

void Track::setCues(const QList<AudioCue>& cues)
{
    // An empty list returns without taking the lock or copying the map.
    if (cues.isEmpty())
        return;
    QMutexLocker lock(&m_trackMutex);
    QMap<int, AudioCue> changed = m_cues;
    for (const AudioCue& cue : cues)
        changed.insert(cue.number, cue);
    m_cues = std::move(changed);
}

void Track::removeCue(int number)
{
    QMutexLocker lock(&m_trackMutex);
    // Removing a number that is not in the map still copies and reassigns it, with the same
    // contents.
    QMap<int, AudioCue> changed = m_cues;
    changed.remove(number);
    m_cues = std::move(changed);
}

int Track::mixCount() const
{
    return locked(m_mixCount);
}

void Track::raiseMixCount()
{
    QMutexLocker lock(&m_trackMutex);
    ++m_mixCount;
}

bool Track::playedSinceStart() const
{
    QMutexLocker lock(&m_trackMutex);
    return m_playedSinceStart.isSet();
}

void Track::setPlayedSinceStart(bool played)
{
    QMutexLocker lock(&m_trackMutex);
    m_playedSinceStart.set(played);
}

bool Track::tagsLoaded() const
{
    return locked(m_tagsLoaded);
}

void Track::setTagsLoaded(bool loaded)
{
    setLocked(m_tagsLoaded, loaded);
}

bool Track::tagsRead() const
{
    return locked(m_tagsRead);
}

void Track::setTagsRead(bool read)
{
    setLocked(m_tagsRead, read);
}

bool Track::lengthExact() const
{
    return locked(m_lengthExact);
}

void Track::setLengthExact(bool exact)
{
    setLocked(m_lengthExact, exact);
}

bool Track::deletePending() const
{
    return locked(m_deletePending);
}

void Track::setDeletePending(bool pending)
{
    setLocked(m_deletePending, pending);
}

bool Track::isAnalyzed() const
{
    return locked(m_analyzed);
}

void Track::setAnalyzed(bool analyzed)
{
    setLocked(m_analyzed, analyzed);
}

float Track::maxValGain() const
{
    return locked(m_maxValGain);
}

void Track::setMaxValGain(float gain)
{
    setLocked(m_maxValGain, gain);
}

QString Track::matchReference() const
{
    return locked(m_matchReference);
}

void Track::setMatchReference(const QString& path)
{
    setLocked(m_matchReference, path);
}

QString Track::newPath() const
{
    return locked(m_newPath);
}

void Track::setNewPath(const QString& path)
{
    setLocked(m_newPath, path);
}

void Track::commitNewPath()
{
    QMutexLocker lock(&m_trackMutex);
    // An empty new path changes nothing and does not raise the revision.
    if (m_newPath.isEmpty())
        return;
    m_columns[COLUMN_absolute_path] = m_newPath;
    m_newPath.clear();
    columnsChanged();
}

void Track::commitSavedPath(const QString& saved)
{
    QMutexLocker lock(&m_trackMutex);
    m_columns[COLUMN_absolute_path] = saved;
    // For example, if a rename to B is made while a save to A is running, newPath stays B and
    // remains pending after A is committed.
    if (m_newPath == saved)
        m_newPath.clear();
    columnsChanged();
}

bool Track::isSample() const
{
    return locked(m_isSample);
}

void Track::SetIsSample(bool isSample)
{
    setLocked(m_isSample, isSample);
}

bool Track::isRecording() const
{
    return locked(m_isRecording);
}

void Track::SetTrackExistsInDatabase(bool exists)
{
    setLocked(m_inDatabase, exists);
}

bool Track::IsTrackInDB() const
{
    return locked(m_inDatabase);
}

void Track::Set_Path_is_relative(bool relative)
{
    setLocked(m_pathIsRelative, relative);
}

bool Track::Path_is_relative() const
{
    return locked(m_pathIsRelative);
}

QString Track::storedColumn(int k) const
{
    QMutexLocker lock(&m_trackMutex);
    // k is not range-checked here. The Drive text is passed even when the column being converted
    // is Drive itself.
    return storedPathForm(m_columns[static_cast<std::size_t>(k)], m_columns[COLUMN_drive], m_pathIsRelative);
}

QString Track::absolutepath_2_db() const
{
    return storedColumn(COLUMN_absolute_path);
}

QString Track::filepath_2_db() const
{
    return storedColumn(COLUMN_file_path);
}

QString Track::drive_2_db() const
{
    return storedColumn(COLUMN_drive);
}

QString Track::coverimage_2_db() const
{
    return storedColumn(COLUMN_coverimage);
}

TrackSnapshot Track::snapshot() const
{
    QMutexLocker lock(&m_trackMutex);
    TrackSnapshot copy;
    copy.columns = m_columns;
    for (std::size_t i = 0; i < kDateColumns.size(); ++i)
        copy.sortValues[static_cast<std::size_t>(kDateColumns[i])] = m_dateSortValues[i].load(std::memory_order_relaxed);
    // Taking a snapshot expands a pending grid in the track itself, so later readers find the
    // beats already built.
    expandGrid();
    copy.beats = m_beats;
    copy.timeSignature = m_timeSignature;
    copy.bpmOffset = m_bpmOffset;
    copy.cues = m_cues;
    copy.maxValGain = m_maxValGain;
    copy.tagsRead = m_tagsRead;
    copy.tagsLoaded = m_tagsLoaded;
    copy.deletePending = m_deletePending;
    copy.analyzed = m_analyzed;
    copy.isSample = m_isSample;
    copy.isRecording = m_isRecording;
    copy.inDatabase = m_inDatabase;
    copy.pathIsRelative = m_pathIsRelative;
    copy.newPath = m_newPath;
    return copy;
}

void registerTrackMetaTypes()
{
    qRegisterMetaType<TrackPtr>("dj::dbase::TrackPtr");
    qRegisterMetaType<TrackList>("dj::dbase::TrackList");
    qRegisterMetaType<TrackPtr>("TrackPtr");
    qRegisterMetaType<TrackList>("TrackList");
}

} // namespace dj::dbase

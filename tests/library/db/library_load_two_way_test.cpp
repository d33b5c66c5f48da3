// The load of a large library gives, field by field and beat by beat, the
// tracks that a plain per-row reading gives: every column through QSqlQuery's
// values, the grid of each beat row built in full, the regular grid built at
// once. A generated library of 20,000 tracks and rows of every value kind
// (NULL, whole and real numbers in text columns, bytes, relative paths,
// paths under both separators, beat rows out of range or without a tempo).
#include "library/db/library_db_test_support.h"
#include "library/db/track/beat_grid.h"
#include "library/db/track/track_dates.h"
#include "library/db/volume_listing.h"

#include "library_database_generator.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QSet>
#include <QtCore/QThread>

#include <numeric>
#include <vector>

namespace load_two_way_test {

using namespace library_db_test;
using dj::AudioCue;
using dj::dbase::Track;
using dj::dbase::TrackPtr;
namespace col = dj::dbase;

QStringList noVolumes() { return {}; }

QString plainText(const QVariant& value) { return value.toString(); }

QString numberText(const QVariant& value)
{
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 6);
    return value.toString();
}

QString universal(QString path) { return path.replace(QLatin1Char('\\'), QLatin1Char('/')); }

struct Position {
    int position;
    int column;
    QString (*text)(const QVariant&);
};

const Position kPositions[] = {
    {1, col::COLUMN_album, plainText},         {2, col::COLUMN_album_artist, plainText},
    {3, col::COLUMN_artist, plainText},        {4, col::COLUMN_bitrate, numberText},
    {5, col::COLUMN_comment, plainText},       {6, col::COLUMN_composer, plainText},
    {8, col::COLUMN_title, plainText},         {10, col::COLUMN_bpm, numberText},
    {12, col::COLUMN_tracknumber, plainText},  {17, col::COLUMN_file_type, plainText},
    {18, col::COLUMN_key, plainText},          {19, col::COLUMN_genre, plainText},
    {20, col::COLUMN_file_size, plainText},    {21, col::COLUMN_length, numberText},
    {22, col::COLUMN_rating, plainText},       {23, col::COLUMN_file_date, plainText},
    {24, col::COLUMN_year, plainText},         {25, col::COLUMN_play_count, plainText},
    {26, col::COLUMN_first_played, plainText}, {27, col::COLUMN_last_played, plainText},
    {28, col::COLUMN_first_seen, plainText},
};

// The main database read row by row into records that hold every beat.
QHash<QString, TrackPtr> plainReading(QSqlDatabase* db)
{
    QSet<QString> samples;
    QSqlQuery sampleRows(QStringLiteral("SELECT sampleId FROM samples"), *db);
    while (sampleRows.next())
        samples.insert(sampleRows.value(0).toString());
    QHash<QString, TrackPtr> tracks;
    QSqlQuery rows(*db);
    rows.setForwardOnly(true);
    EXPECT_TRUE(rows.exec(QStringLiteral("SELECT * FROM tracks")));
    while (rows.next()) {
        auto text = [&rows](int position) { return universal(rows.value(position).toString()); };
        const TrackPtr track = TrackPtr::create(true);
        const QString stored = text(16);
        const bool relative = stored.size() >= 2 && stored.startsWith(QLatin1Char('#'));
        const QString absolute = relative ? stored.mid(1) : stored;
        auto fromStored = [](const QString& s) { return s.startsWith(QLatin1Char('#')) ? s.mid(1) : s; };
        QList<std::pair<int, QString>> columns = {
            {col::COLUMN_drive, relative ? QString() : text(13)},
            {col::COLUMN_file_path, relative ? fromStored(text(14)) : text(14)},
            {col::COLUMN_coverimage, relative ? fromStored(text(7)) : text(7)},
            {col::COLUMN_file_name, text(15)},
            {col::COLUMN_absolute_path, absolute},
        };
        for (const Position& p : kPositions)
            columns.append({p.column, p.text(rows.value(p.position))});
        track->setColumns(columns);
        track->Set_Path_is_relative(relative);
        track->SetIsSample(samples.contains(absolute));
        track->setMaxValGain(rows.value(11).toFloat());
        track->setTagsRead(rows.value(29).toBool());
        track->SetDates();
        track->setTagsLoaded(true);
        tracks.insert(absolute, track);
        // A relative row of the main database finds its beats under its
        // stored id only when a track has that as its path.
        const TrackPtr owner = tracks.value(relative ? stored : absolute);
        if (owner) {
            QSqlQuery beats(*db);
            beats.prepare(QStringLiteral(
                "SELECT beatpos, timesignature, bpmoffset FROM trackBeats WHERE trackId = ? ORDER BY id"));
            beats.addBindValue(relative ? stored : absolute);
            beats.exec();
            while (beats.next()) {
                const double length = owner->column(col::COLUMN_length).toDouble();
                const float bpm = owner->getFloatBpm();
                QVector<double> grid = owner->beats();
                const double position = beats.value(0).toDouble();
                if (length > position) {
                    if (bpm > 0.0f)
                        dj::dbase::appendBeatGrid(grid, position, bpm, length);
                    else
                        grid.append(position);
                }
                owner->setBeatGrid(grid, beats.value(1).toInt(), beats.value(2).toDouble());
            }
            QSqlQuery cues(*db);
            cues.prepare(
                QStringLiteral("SELECT cuename, cuenumber, cuepos FROM trackCues WHERE trackId = ? ORDER BY id"));
            cues.addBindValue(relative ? stored : absolute);
            cues.exec();
            while (cues.next()) {
                AudioCue cue;
                cue.name = cues.value(0).toString();
                cue.number = cues.value(1).toInt();
                cue.seconds = cues.value(2).toDouble();
                owner->setCue(cue);
            }
        }
        if (track->beats().isEmpty())
            track->setBeatGrid(
                dj::dbase::regularBeatGrid(track->getFloatBpm(), track->column(col::COLUMN_length).toDouble()),
                track->timeSignature(), track->bpmOffset());
        track->CheckIsAnalyzed();
    }
    return tracks;
}

void insert(QSqlDatabase* db, const QString& table, const QVariantMap& columns)
{
    QSqlQueryDebugOnError query(*db);
    query.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(table, columns.keys().join(QLatin1Char(',')),
                           QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))));
    for (const QVariant& value : columns)
        query.addBindValue(value);
    ASSERT_TRUE(query.exec()) << table.toStdString();
}

// Rows of every kind of value the generator does not write.
void insertOddRows(QSqlDatabase* db)
{
    const QString textDate = QDateTime(QDate(2023, 7, 14), QTime(21, 5, 9)).toString(Qt::TextDate);
    const QString t = QStringLiteral("tracks");
    insert(db, t, {{"absolutepath", "/odd/only-path.mp3"}});
    insert(db, t,
           {{"absolutepath", "/odd/numbers.mp3"},
            {"title", 42},
            {"artist", 1.5},
            {"year", "1999"},
            {"bitrate", 319.6},
            {"bpm", 128},
            {"length", "300"},
            {"key", 7},
            {"rating", 2.0},
            {"filedate", textDate},
            {"first_seen", textDate},
            {"last_played", textDate},
            {"first_played", "not a date"},
            {"max_val_gain", "-6.5"},
            {"tags_read", "1"}});
    insert(db, t,
           {{"absolutepath", "/odd/bytes.mp3"},
            {"comment", QByteArray("bytes \xc3\xa9")},
            {"album", QString()},
            {"genre", ""},
            {"bpm", 126.0},
            {"length", 20.0},
            {"key", ""}});
    insert(
        db, t,
        {{"absolutepath", "#/relative.mp3"}, {"filepath", "#/"}, {"drive", "/x/"}, {"bpm", 100.0}, {"length", 30.0}});
    insert(db, t, {{"absolutepath", "/odd/dup.mp3"}, {"title", "first"}, {"bpm", 90.0}, {"length", 10.0}});
    insert(db, t, {{"absolutepath", "/odd\\dup.mp3"}, {"title", "second"}, {"bpm", 91.0}, {"length", 11.0}});
    insert(db, t, {{"absolutepath", "/odd/offgrid.mp3"}, {"bpm", 120.0}, {"length", 8.0}, {"key", 3}});
    insert(db, t, {{"absolutepath", "/odd/nobpm.mp3"}, {"bpm", 0.0}, {"length", 8.0}, {"key", 3}});
    insert(db, t, {{"absolutepath", "/odd/sample.wav"}, {"key", 1}, {"bpm", 0.0}, {"length", 2.0}});
    insert(db, t, {{"absolutepath", "/odd/huge.mp3"}, {"bpm", 120.0}, {"length", 1e12}});
    const QString b = QStringLiteral("trackBeats");
    insert(db, b, {{"trackId", "/odd/offgrid.mp3"}, {"beatpos", 0.25}, {"timesignature", 4}, {"bpmoffset", 0.1}});
    insert(db, b, {{"trackId", "/odd/nobpm.mp3"}, {"beatpos", 1.5}, {"timesignature", 4}, {"bpmoffset", 0.0}});
    insert(db, b, {{"trackId", "/odd/numbers.mp3"}, {"beatpos", 400.0}, {"timesignature", 4}, {"bpmoffset", 0.0}});
    insert(db, b, {{"trackId", "#/relative.mp3"}, {"beatpos", 0.5}, {"timesignature", 4}, {"bpmoffset", 0.0}});
    insert(db, b, {{"trackId", "/odd\\dup.mp3"}, {"beatpos", 0.5}, {"timesignature", 2}, {"bpmoffset", 0.0}});
    insert(db, QStringLiteral("trackCues"),
           {{"trackId", "/odd/offgrid.mp3"}, {"cuename", "a"}, {"cuenumber", 1}, {"cuepos", 1.0}});
    insert(db, QStringLiteral("trackCues"),
           {{"trackId", "/odd/offgrid.mp3"}, {"cuename", "b"}, {"cuenumber", 1}, {"cuepos", 2.0}});
    insert(db, QStringLiteral("trackCues"),
           {{"trackId", "/odd/bytes.mp3"}, {"cuename", QVariant()}, {"cuenumber", 3}, {"cuepos", 0.5}});
    insert(db, QStringLiteral("samples"), {{"sampleId", "/odd/sample.wav"}});
}

void expectSameTrack(const Track& loaded, const Track& plain)
{
    const QVector<QString> a = loaded.columns();
    const QVector<QString> b = plain.columns();
    for (int k = 0; k < col::ColumnCount; ++k) {
        EXPECT_EQ(a.at(k), b.at(k)) << "column " << k;
        EXPECT_EQ(a.at(k).isNull(), b.at(k).isNull()) << "column " << k;
        // Texts that share one block stay whole strings, each ended by a zero.
        if (!b.at(k).isNull()) {
            EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(a.at(k).utf16())), b.at(k)) << "column " << k;
        }
        EXPECT_EQ(loaded.sortValue(k), plain.sortValue(k)) << "column " << k;
    }
    EXPECT_EQ(loaded.beats(), plain.beats());
    EXPECT_EQ(loaded.timeSignature(), plain.timeSignature());
    EXPECT_EQ(loaded.bpmOffset(), plain.bpmOffset());
    EXPECT_EQ(loaded.cues(), plain.cues());
    EXPECT_EQ(loaded.maxValGain(), plain.maxValGain());
    EXPECT_EQ(loaded.tagsRead(), plain.tagsRead());
    EXPECT_EQ(loaded.tagsLoaded(), plain.tagsLoaded());
    EXPECT_EQ(loaded.isAnalyzed(), plain.isAnalyzed());
    EXPECT_EQ(loaded.isSample(), plain.isSample());
    EXPECT_EQ(loaded.Path_is_relative(), plain.Path_is_relative());
    EXPECT_TRUE(loaded.IsTrackInDB());
    const dj::dbase::TrackSnapshot snapshot = loaded.snapshot();
    EXPECT_EQ(snapshot.beats, plain.beats());
    for (int k = 0; k < col::ColumnCount; ++k)
        EXPECT_EQ(snapshot.sortValues[std::size_t(k)], plain.sortValue(k)) << "column " << k;
}

// The loaded tracks are those of a plain reading of `db`, at least `least`.
// The loaded tracks against those of a plain reading.
void expectTheTracksOf(const QHash<QString, TrackPtr>& plain, qsizetype least)
{
    const dj::dbase::TrackList loaded = dj::dbase::HPlaylistDatabase::getInstance()->m_allTracksValues();
    ASSERT_EQ(loaded.size(), plain.size());
    ASSERT_GE(loaded.size(), least);
    for (const TrackPtr& track : loaded) {
        const QString key = track->column(col::COLUMN_absolute_path);
        SCOPED_TRACE(key.toStdString());
        ASSERT_TRUE(plain.contains(key));
        ASSERT_NO_FATAL_FAILURE(expectSameTrack(*track, *plain.value(key)));
        if (::testing::Test::HasFailure())
            return;
    }
}

void expectTheTracksOfAPlainReading(QSqlDatabase* db, qsizetype least) { expectTheTracksOf(plainReading(db), least); }

TEST_F(LibraryDatabase, TheLoadGivesTheTracksOfAPlainRowByRowReading)
{
    dj::dbase::setVolumeLister(noVolumes);
    library()->CheckDatabase(mainFile());
    QSqlDatabase* db = library()->MainDatabasePtr();
    // Two rows of one path at the two ends of the table: the later row's
    // track is the one kept, however the rows are divided for reading.
    ASSERT_NO_FATAL_FAILURE(insert(db, QStringLiteral("tracks"),
                                   {{"absolutepath", "/odd/twin.mp3"}, {"title", "first row"}, {"length", 5.0}}));
    ASSERT_TRUE(orvane::bench::fillLibraryDatabase(*db, 20000));
    ASSERT_NO_FATAL_FAILURE(insertOddRows(db));
    ASSERT_NO_FATAL_FAILURE(insert(db, QStringLiteral("tracks"),
                                   {{"absolutepath", "#/odd/twin.mp3"}, {"title", "last row"}, {"length", 6.0}}));
    library()->LoadTracksFromDb(nullptr, nullptr);
    // After the load: its repair of backslash paths is part of what both read.
    ASSERT_NO_FATAL_FAILURE(expectTheTracksOfAPlainReading(db, 20000));
    if (HasFailure())
        return;
    // The rows that the generator does not write are all there and distinct.
    const TrackPtr offgrid = library()->m_allTracksValue(QStringLiteral("/odd/offgrid.mp3"));
    ASSERT_TRUE(offgrid);
    EXPECT_EQ(offgrid->beats().size(), 16);
    EXPECT_EQ(offgrid->timeSignature(), 4);
    EXPECT_TRUE(library()->m_allTracksValue(QStringLiteral("/odd/sample.wav"))->isSample());
    EXPECT_TRUE(library()->m_allTracksValue(QStringLiteral("/relative.mp3"))->Path_is_relative());
    EXPECT_EQ(library()->m_allTracksValue(QStringLiteral("/odd/twin.mp3"))->getTitle(), QStringLiteral("last row"));
}

// A large library's load reports every whole percent once, rising, on the
// thread that asked for the load.
struct Reports {
    std::vector<int> percents;
    bool elsewhere = false;  // a report came on another thread
    Qt::HANDLE thread = QThread::currentThreadId();
};

bool recordReport(int percent, void* context)
{
    auto* reports = static_cast<Reports*>(context);
    reports->percents.push_back(percent);
    reports->elsewhere = reports->elsewhere || QThread::currentThreadId() != reports->thread;
    return true;
}

TEST_F(LibraryDatabase, ALargeLoadReportsEachWholePercentOnTheCallingThread)
{
    dj::dbase::setVolumeLister(noVolumes);
    library()->CheckDatabase(mainFile());
    ASSERT_TRUE(orvane::bench::fillLibraryDatabase(*library()->MainDatabasePtr(), 12000));
    Reports reports;
    library()->LoadTracksFromDb(recordReport, &reports);
    std::vector<int> expected(99);
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(reports.percents, expected);
    EXPECT_FALSE(reports.elsewhere);
    EXPECT_EQ(library()->m_allTracksSize(), 12000);
}

// While the library's connection has its database open, the file at its
// path is moved away (with its journal files) and another file that is not
// a database takes its place: the load gives the tracks of the open
// database all the same, read on the library's connection.
QString g_replacedFile;

void replaceTheFileAtItsPath(const QString&)
{
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        const QString path = g_replacedFile + suffix;
        if (QFile::exists(path)) {
            EXPECT_TRUE(QFile::rename(path, path + QStringLiteral(".moved")));
        }
    }
    QFile other(g_replacedFile);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write(QByteArray(16384, 'x'));
}

TEST_F(LibraryDatabase, TheLoadReadsTheOpenDatabaseWhenItsFileWasReplaced)
{
    dj::dbase::setVolumeLister(noVolumes);
    library()->CheckDatabase(mainFile());
    QSqlDatabase* db = library()->MainDatabasePtr();
    ASSERT_TRUE(orvane::bench::fillLibraryDatabase(*db, 6000));
    g_replacedFile = mainFile();
    dj::dbase::HPlaylistDatabase::setLoadTablesHook(replaceTheFileAtItsPath);
    library()->LoadTracksFromDb(nullptr, nullptr);
    dj::dbase::HPlaylistDatabase::setLoadTablesHook(nullptr);
    EXPECT_NO_FATAL_FAILURE(expectTheTracksOfAPlainReading(db, 6000));
    EXPECT_EQ(library()->m_allTracksSize(), 6000);
    EXPECT_TRUE(QFile::remove(g_replacedFile));
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        const QString path = g_replacedFile + suffix;
        if (QFile::exists(path + QStringLiteral(".moved"))) {
            EXPECT_TRUE(QFile::rename(path + QStringLiteral(".moved"), path));
        }
    }
}

// Another connection commits while the load's readers read: a new title
// for every track once the beat rows are read, no beat rows any more, and
// new paths for the first tracks. What the load gives is still the database
// at one moment, the one its own read began at: no track of a path written
// meanwhile.
void writeWhileTheReadersRead(const QString& file)
{
    const QString name = QStringLiteral("writer-during-load");
    {
        QSqlDatabase writer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        writer.setDatabaseName(file);
        ASSERT_TRUE(writer.open());
        QSqlQuery query(writer);
        EXPECT_TRUE(query.exec(QStringLiteral("UPDATE tracks SET title = 'Written meanwhile'")));
        EXPECT_TRUE(query.exec(QStringLiteral("DELETE FROM trackBeats")));
        EXPECT_TRUE(query.exec(QStringLiteral("UPDATE tracks SET absolutepath = absolutepath || '.moved' "
                                              "WHERE id IN (SELECT id FROM tracks ORDER BY id LIMIT 10)")));
    }
    QSqlDatabase::removeDatabase(name);
}

TEST_F(LibraryDatabase, AWriteWhileTheLoadReadsLeavesTheLoadAtTheMomentItBegan)
{
    dj::dbase::setVolumeLister(noVolumes);
    library()->CheckDatabase(mainFile());
    QSqlDatabase* db = library()->MainDatabasePtr();
    ASSERT_TRUE(orvane::bench::fillLibraryDatabase(*db, 6000));
    const QHash<QString, TrackPtr> before = plainReading(db);
    dj::dbase::HPlaylistDatabase::setLoadReadersHook(writeWhileTheReadersRead);
    library()->LoadTracksFromDb(nullptr, nullptr);
    dj::dbase::HPlaylistDatabase::setLoadReadersHook(nullptr);
    EXPECT_NO_FATAL_FAILURE(expectTheTracksOf(before, 6000));
    // The write itself did happen.
    QSqlQuery titles(*db);
    ASSERT_TRUE(titles.exec(QStringLiteral("SELECT count(*) FROM tracks WHERE title = 'Written meanwhile'")));
    ASSERT_TRUE(titles.next());
    EXPECT_EQ(titles.value(0).toInt(), 6000);
    ASSERT_TRUE(titles.exec(QStringLiteral("SELECT count(*) FROM tracks WHERE absolutepath LIKE '%.moved'")));
    ASSERT_TRUE(titles.next());
    EXPECT_EQ(titles.value(0).toInt(), 10);
}

// A track's grid read after edits of its tempo keeps the grid of the load;
// an assigned grid replaces the kept one.
TEST(TrackGrid, AKeptGridIsTheGridOfItsNumbers)
{
    Track track(true);
    track.setColumns({{col::COLUMN_bpm, QStringLiteral("120")}, {col::COLUMN_length, QStringLiteral("2")}});
    track.UpdateBeats();
    track.setColumn(col::COLUMN_bpm, QStringLiteral("60"));
    EXPECT_EQ(track.beats(), (QVector<double>{0.0, 0.5, 1.0, 1.5}));

    Track kept(true);
    kept.setColumns({{col::COLUMN_bpm, QStringLiteral("120")}, {col::COLUMN_length, QStringLiteral("2")}});
    kept.appendRegularBeats(0.25, 120.0, 2.0, 3, 0.5);
    kept.appendRegularBeats(1.9, 120.0, 2.0, 4, 0.0);  // appended after the kept grid
    EXPECT_EQ(kept.beats(), (QVector<double>{0.25, 0.75, 1.25, 1.75, 1.9}));
    EXPECT_EQ(kept.timeSignature(), 4);

    Track replaced(true);
    replaced.appendRegularBeats(0.0, 120.0, 2.0, 4, 0.0);
    replaced.setBeatGrid({1.0}, 4, 0.0);
    replaced.UpdateBeats();
    EXPECT_EQ(replaced.beats(), QVector<double>{1.0});
    EXPECT_EQ(replaced.snapshot().beats, QVector<double>{1.0});

    Track none(true);
    none.appendRegularBeats(3.0, 120.0, 2.0, 4, 0.0);  // past the end: no beat
    none.UpdateBeats();                                // no tempo: no grid
    EXPECT_TRUE(none.beats().isEmpty());
}

}  // namespace load_two_way_test

// The record of a file for the decks, its cues, the play count and the
// analysis entries, over the real all-tracks table.
#include "library/db/library_db_test_support.h"

#include <QtCore/QDateTime>
#include <QtCore/QTemporaryDir>

#include <vector>

namespace {

using namespace library_db_test;
using dj::dbase::Track;
using dj::dbase::TrackPtr;

// Tests how the library builds the deck record of a file, hands out its cues, counts plays and
// queues analysis, over the all-tracks table of the LibraryDatabase fixture. The MediaInfo fixture
// installs an analyze hook in SetUp that records each call as an AnalyzeCall in `analyzed`.
// addTrack puts a track, keyed by its path in a temporary folder, straight into the table, so each
// test sees only the tracks it placed. Each test then calls GetMediaInfo, GetTrackCueInfo or
// UpdateTrackPlayCount and checks both the returned values and what changed in the table or the
// hook record.
struct AnalyzeCall {
    QString path;
    float bpm;
    int channel;
    dj::enAnalyzePriority priority;
};

class MediaInfo : public LibraryDatabase {
protected:
    void SetUp() override
    {
        LibraryDatabase::SetUp();
        // Only the first hook is given, and it records every analyze call; the second is left
        // empty.
        HPlaylistDatabase::setAnalyzeHooks(
            [this](const QString& path, float bpm, int channel, dj::enAnalyzePriority priority) {
                analyzed.push_back({path, bpm, channel, priority});
            },
            {});
    }
    void TearDown() override
    {
        // The recording lambda captures this, so the hooks are cleared before the base teardown
        // and do not outlive the fixture.
        HPlaylistDatabase::setAnalyzeHooks({}, {});
        LibraryDatabase::TearDown();
    }
    // A track of the table for a file name in the test folder.
    TrackPtr addTrack(const QString& name, const QList<std::pair<int, QString>>& columns)
    {
        const QString path = folder.filePath(name);
        auto track = TrackPtr::create(QFileInfo(path), false, false);
        track->setColumns(columns);
        library()->m_allTracksInsert(path, track);
        return track;
    }
    // Each test gets its own temporary folder, so paths built from it do not collide between
    // tests.
    QTemporaryDir folder;
    std::vector<AnalyzeCall> analyzed;
};

TEST_F(MediaInfo, EmptyPathGivesTheUnfilledRecordAndAddsNothing)
{
    // With an empty path the record keeps its unfilled defaults (bpm 90, key -1, loudness -9999),
    // and the table stays empty.
    const dj::AUDIOTrackInfo info = library()->GetMediaInfo(QString(), false, -1, dj::ANALYZE_background);
    EXPECT_DOUBLE_EQ(info.bpmResults.bpm, 90.0);
    EXPECT_EQ(info.keyResults.key, -1);
    EXPECT_FLOAT_EQ(info.loudness, -9999.0f);
    EXPECT_TRUE(info.beats.isEmpty());
    EXPECT_FALSE(info.mediaInfoRead);
    EXPECT_TRUE(library()->m_allTracksValues().isEmpty());
}

TEST_F(MediaInfo, NewPathBecomesATrackAndIsNotAnalysed)
{
    const QString path = folder.filePath(QStringLiteral("new.mp3"));
    // The first request for an unknown path adds a track but queues no analysis, even with analyse
    // set and urgent priority.
    const dj::AUDIOTrackInfo first = library()->GetMediaInfo(path, true, 1, dj::ANALYZE_urgent);
    EXPECT_EQ(first.mediaInfo.path, path);
    EXPECT_EQ(first.mediaInfo.fileName, QStringLiteral("new.mp3"));
    EXPECT_TRUE(first.mediaInfo.artist.isEmpty());
    EXPECT_FALSE(first.mediaInfoRead);
    EXPECT_TRUE(analyzed.empty());
    ASSERT_TRUE(library()->m_allTracksContains(path));

    // Asked again, the record comes from the new track, and analysis is queued.
    library()->GetMediaInfo(path, true, 2, dj::ANALYZE_urgent);
    // The second request queues exactly one analysis, and it carries the channel of that call (2),
    // not the channel of the first.
    ASSERT_EQ(analyzed.size(), 1u);
    EXPECT_EQ(analyzed[0].path, path);
    EXPECT_EQ(analyzed[0].channel, 2);
    EXPECT_EQ(analyzed[0].priority, dj::ANALYZE_urgent);
}

TEST_F(MediaInfo, AnalyseOfAKnownTrackFillsOnlyThePath)
{
    addTrack(QStringLiteral("a.mp3"), {{dj::dbase::COLUMN_bpm, QStringLiteral("128")},
                                       {dj::dbase::COLUMN_artist, QStringLiteral("Someone")}});
    const QString path = folder.filePath(QStringLiteral("a.mp3"));
    // For a known track with analyse set, the record holds only the path, and the analysis call
    // takes its bpm of 128 from the track's column.
    const dj::AUDIOTrackInfo info = library()->GetMediaInfo(path, true, 1, dj::ANALYZE_urgent);
    EXPECT_EQ(info.mediaInfo.path, path);
    EXPECT_TRUE(info.mediaInfo.artist.isEmpty());
    EXPECT_TRUE(info.mediaInfo.fileName.isEmpty());
    ASSERT_EQ(analyzed.size(), 1u);
    EXPECT_FLOAT_EQ(analyzed[0].bpm, 128.0f);
    EXPECT_EQ(analyzed[0].channel, 1);
}

TEST_F(MediaInfo, KnownTrackRecord)
{
    const TrackPtr track = addTrack(QStringLiteral("b.mp3"), {{dj::dbase::COLUMN_bpm, QStringLiteral("120")},
                                                              {dj::dbase::COLUMN_length, QStringLiteral("1")},
                                                              {dj::dbase::COLUMN_artist, QStringLiteral("Artist")},
                                                              {dj::dbase::COLUMN_title, QStringLiteral("Title")},
                                                              {dj::dbase::COLUMN_bitrate, QStringLiteral("320")},
                                                              {dj::dbase::COLUMN_year, QStringLiteral("1999")}});
    track->setMaxValGain(-8.5f);
    const QString path = folder.filePath(QStringLiteral("b.mp3"));
    const dj::AUDIOTrackInfo info = library()->GetMediaInfo(path, false, -1, dj::ANALYZE_background);
    EXPECT_EQ(info.mediaInfo.path, path);
    EXPECT_EQ(info.mediaInfo.fileName, QStringLiteral("b.mp3"));
    EXPECT_EQ(info.mediaInfo.artist, QStringLiteral("Artist"));
    EXPECT_EQ(info.mediaInfo.title, QStringLiteral("Title"));
    // The year column holds 1999, yet the record's year stays empty.
    EXPECT_TRUE(info.mediaInfo.year.isEmpty());
    EXPECT_FLOAT_EQ(info.mediaInfo.bpm, 120.0f);
    EXPECT_DOUBLE_EQ(info.mediaInfo.length, 1.0);
    EXPECT_DOUBLE_EQ(info.mediaInfo.bitrate, 320.0);
    // Bpm 120 and Length 1 without beats: the regular grid, kept by the track.
    EXPECT_EQ(info.beats, (QVector<double>{0.0, 0.5}));
    ASSERT_EQ(info.bpmResults.beats.size(), 2);
    EXPECT_DOUBLE_EQ(info.bpmResults.beats[1].time, 0.5);
    EXPECT_FLOAT_EQ(info.bpmResults.beats[1].tempo, 120.0f);
    EXPECT_EQ(info.bpmResults.path, path);
    // The grid is stored on the track, not just returned: at 120 bpm a beat lasts 0.5 s, so a
    // length of 1 gives beats at 0.0 and 0.5.
    EXPECT_EQ(track->beats(), (QVector<double>{0.0, 0.5}));
    EXPECT_FLOAT_EQ(info.loudness, -8.5f);
    EXPECT_EQ(info.keyResults.key, -1);
    EXPECT_FALSE(info.mediaInfoRead);  // no key: not analysed
    EXPECT_TRUE(analyzed.empty());
}

TEST_F(MediaInfo, KeyTrackNumberAndAnalysedFlag)
{
    struct Case {
        QString key;
        QString trackNumber;
        int expectedKey;
        QString expectedNumber;
        bool analysed;
    };
    // Key and track number map as follows. A null key gives -1 and no analysed flag. The key "0"
    // still counts as analysed, so the flag follows whether a key is present, not its value. The
    // track number "12" is kept, while "two" and a null number both become "0".
    const std::vector<Case> cases = {
        {QString(), QStringLiteral("12"), -1, QStringLiteral("12"), false},
        {QStringLiteral("7"), QStringLiteral("two"), 7, QStringLiteral("0"), true},
        {QStringLiteral("0"), QString(), 0, QStringLiteral("0"), true},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString name = QStringLiteral("k%1.mp3").arg(n++);
        addTrack(name, {{dj::dbase::COLUMN_bpm, QStringLiteral("100")},
                        {dj::dbase::COLUMN_length, QStringLiteral("3")},
                        {dj::dbase::COLUMN_key, c.key},
                        {dj::dbase::COLUMN_tracknumber, c.trackNumber}});
        const dj::AUDIOTrackInfo info =
            library()->GetMediaInfo(folder.filePath(name), false, -1, dj::ANALYZE_background);
        EXPECT_EQ(info.keyResults.key, c.expectedKey) << name.toStdString();
        EXPECT_EQ(info.mediaInfo.trackNumber, c.expectedNumber) << name.toStdString();
        EXPECT_EQ(info.mediaInfoRead, c.analysed) << name.toStdString();
    }
}

TEST_F(MediaInfo, CuesAreACopy)
{
    const TrackPtr track = addTrack(QStringLiteral("c.mp3"), {});
    // The cue is stored under its number 2, which is how the returned map is indexed below.
    track->setCue(dj::AudioCue{QStringLiteral("c.mp3"), 2, 1.5, 0, QStringLiteral("drop")});
    QMap<int, dj::AudioCue> cues = library()->GetTrackCueInfo(folder.filePath(QStringLiteral("c.mp3")));
    ASSERT_EQ(cues.size(), 1);
    EXPECT_EQ(cues[2].name, QStringLiteral("drop"));
    // Clearing the returned map leaves the track's own cue in place, so the map is a separate
    // copy. An unknown path gives an empty map.
    cues.clear();
    EXPECT_EQ(track->cues().size(), 1);
    EXPECT_TRUE(library()->GetTrackCueInfo(folder.filePath(QStringLiteral("none.mp3"))).isEmpty());
}

TEST_F(MediaInfo, PlayCount)
{
    const TrackPtr track = addTrack(QStringLiteral("p.mp3"), {});
    // Starting from a null play count, the first play gives "1" and sets first and last played to
    // the same Qt::TextDate time, whose sort value is nonzero.
    track->setColumn(dj::dbase::COLUMN_play_count, QString());
    const QString path = folder.filePath(QStringLiteral("p.mp3"));
    library()->UpdateTrackPlayCount(path);
    EXPECT_EQ(track->column(dj::dbase::COLUMN_play_count), QStringLiteral("1"));
    const QString first = track->column(dj::dbase::COLUMN_first_played);
    EXPECT_FALSE(first.isEmpty());
    EXPECT_EQ(track->column(dj::dbase::COLUMN_last_played), first);
    EXPECT_TRUE(QDateTime::fromString(first, Qt::TextDate).isValid());
    EXPECT_NE(track->sortValue(dj::dbase::COLUMN_last_played), 0);

    // A first-played date that is already set survives the next play, while the count rises to 2.
    track->setColumn(dj::dbase::COLUMN_first_played, QStringLiteral("Mon Jan 1 10:00:00 2024"));
    library()->UpdateTrackPlayCount(path);
    EXPECT_EQ(track->column(dj::dbase::COLUMN_play_count), QStringLiteral("2"));
    EXPECT_EQ(track->column(dj::dbase::COLUMN_first_played), QStringLiteral("Mon Jan 1 10:00:00 2024"));

    // Counting a play for an unknown path adds no track to the table.
    library()->UpdateTrackPlayCount(folder.filePath(QStringLiteral("unknown.mp3")));
    EXPECT_FALSE(library()->m_allTracksContains(folder.filePath(QStringLiteral("unknown.mp3"))));
}

} // namespace

// The engine's reports as the library takes them in, one table of every
// report it handles and one it does not, each with its payload, an empty
// value and a value of the wrong type: what changes in the library's tracks
// and the automix walk, the `database` notices sent back, and what the save
// worker writes (a finished recording becomes one stored track, listed once
// among the recordings). Real main database and tagged MP3 files.
#include "library/db/file_info_thread.h"
#include "library/db/library_db_test_support.h"
#include "library/db/table_track.h"
#include "library/models/tags/tag_writers.h"

#include "audio/engine/types/audio_media_info.h"
#include "audio/engine/types/audio_record.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>

#include <functional>

namespace library_property_intake_test {

using namespace library_db_test;
using dj::dbase::FileInfoThread;
using dj::dbase::Track;
using dj::dbase::TrackList;
using dj::dbase::TrackPtr;
namespace col = dj::dbase;

// A Cleanup callback that returns true for any argument. It is passed at the end of the test,
// before the main file is read.
bool keepSaving(int, void*) { return true; }

// One send_ui_action call as the fixture records it: action, channel and the value's text,
// compared field by field by the defaulted ==.
struct Notice {
    dj::UIActionEnum action;
    int channel;
    QString text;
    bool operator==(const Notice&) const = default;
};

// Prints a Notice as action/channel/text in GoogleTest failure messages.
void PrintTo(const Notice& n, std::ostream* os)
{
    *os << int(n.action) << "/" << n.channel << "/" << n.text.toStdString();
}

// Each test gets a loaded main library and a record of its send_ui_action calls. Its tracks and
// files live in a temporary folder the fixture owns.
class PropertyIntake : public LibraryDatabase {
protected:
    void SetUp() override
    {
        LibraryDatabase::SetUp();
        library()->LoadDatabase(mainFile());  // starts the save worker
        QObject::connect(library(), &HPlaylistDatabase::send_ui_action, library(),
                         [this](dj::UIActionEnum action, int channel, const dj::control_value& value) {
                             // The count of tags still to read is left out, because no case
                             // compares it.
                             if (action == dj::ACTION_tags_to_read_number)
                                 return;
                             notices.append({action, channel, value.text});
                             // Only database notices have their value checked: the text carries
                             // the path and nothing else, the kind is auto and every number is
                             // zero.
                             if (action != dj::ACTION_database)
                                 return;
                             EXPECT_EQ(value.kind, dj::VALUE_auto);
                             EXPECT_EQ(value.value, 0.0);
                             EXPECT_EQ(value.range_min, 0.0f);
                             EXPECT_EQ(value.range_max, 0.0f);
                             EXPECT_EQ(value.extra, QVariant(0));
                         });
    }
    QString pathOf(const QString& name) const { return folder.filePath(name); }
    TrackPtr addTrack(const QString& name, const QList<std::pair<int, QString>>& columns = {})
    {
        return tableTrack(pathOf(name), columns);
    }
    // A tagged MP3 of the test folder, not in the library.
    QString taggedFile(const QString& name, const QString& title)
    {
        const QString path = pathOf(name);
        EXPECT_TRUE(QFile::copy(tags_test::plainFile(QStringLiteral("mp3")), path));
        // The copy is made writable by its owner before the tag is written into it.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Writes an ID3v2 tag with the given title and the artist "Recorder". The test later
        // expects that title to reach the track.
        tags_test::tagMp3(path, 4, [&](TagLib::ID3v2::Tag* tag) {
            tag->setTitle(tags_test::utf8(title));
            tag->setArtist(tags_test::utf8(QStringLiteral("Recorder")));
        });
        return path;
    }
    // Every track of the table with its texts, grid, cues and flags, and the
    // automix position: what a report may change.
    QStringList libraryState()
    {
        QStringList state;
        for (const TrackPtr& t : library()->m_allTracksValues()) {
            QStringList cues;
            for (const dj::AudioCue& cue : t->cues())
                cues.append(QStringLiteral("%1:%2@%3").arg(cue.number).arg(cue.name).arg(cue.seconds));
            QStringList beats;
            for (double b : t->beats())
                beats.append(QString::number(b));
            // Each track becomes one line: its columns joined by '|', then its cues as
            // number:name@seconds, its beat positions, and the flags a report may set.
            state.append(QStringList(t->columns().toList()).join(QLatin1Char('|')) + QStringLiteral(" cues ") +
                         cues.join(QLatin1Char(',')) + QStringLiteral(" beats ") + beats.join(QLatin1Char(',')) +
                         QStringLiteral(" ts %1 offset %2 rec %3 sample %4 analysed %5")
                             .arg(t->timeSignature())
                             .arg(t->bpmOffset())
                             .arg(t->isRecording())
                             .arg(t->isSample())
                             .arg(t->isAnalyzed()));
        }
        // Sorted so the result does not depend on the order in which the table yields its tracks.
        // The automix position goes after the sort, as the last entry.
        state.sort();
        state.append(QStringLiteral("automix %1").arg(library()->GetCurrentAutomixTrack()));
        return state;
    }

    QTemporaryDir folder;
    QList<Notice> notices;
};

// One report: what it changes (nothing when `check` is empty: the library's
// state stays as it was) and the notices it sends.
struct IntakeCase {
    const char* name;
    dj::AUDIOEnum property;
    int channel;
    QVariant value;
    // The notices the report must send, in order; counts of tags still to read are not recorded.
    QList<Notice> notices;
    // Empty means the case must leave libraryState() exactly as it was before.
    std::function<void()> check;
};

TEST_F(PropertyIntake, EveryReportWithItsPayloadAnEmptyValueAndAWrongOne)
{
    // deck.mp3 starts with bpm 120 and key 4. The media info case must change the bpm and leave
    // the key.
    const QString deck = pathOf(QStringLiteral("deck.mp3"));
    const TrackPtr deckTrack = addTrack(
        QStringLiteral("deck.mp3"), {{col::COLUMN_bpm, QStringLiteral("120")}, {col::COLUMN_key, QStringLiteral("4")}});
    const QString read = pathOf(QStringLiteral("read.mp3"));
    const TrackPtr readTrack = addTrack(QStringLiteral("read.mp3"), {{col::COLUMN_artist, QStringLiteral("Old")},
                                                                     {col::COLUMN_bpm, QStringLiteral("99")}});
    // Real tagged files: rec.mp3 is not in the table until its recording is reported finished,
    // while earlier.mp3 is in the table from the start.
    const QString recording = taggedFile(QStringLiteral("rec.mp3"), QStringLiteral("Live Set"));
    const QString earlier = taggedFile(QStringLiteral("earlier.mp3"), QStringLiteral("Earlier"));
    const TrackPtr earlierTrack = addTrack(QStringLiteral("earlier.mp3"));
    TrackList automix;
    // Three empty files form playlist 7 for the automix walk, which starts at the first of them.
    for (const char* name : {"p1.mp3", "p2.mp3", "p3.mp3"}) {
        QFile file(pathOf(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        automix.append(TrackPtr::create(QFileInfo(file.fileName()), false, false));
    }
    library()->setTrackList(7, automix);
    library()->SetPlaylist(QStringLiteral("list"), true);
    // Automix stands on p1.mp3, position 0, before the cases move it.
    ASSERT_EQ(library()->StartAutomix(7, false).mediaInfo.path, pathOf(QStringLiteral("p1.mp3")));

    // Only the path and bpm are set, so only the bpm column may change.
    dj::AudioMediaInfo deckInfo;
    deckInfo.path = deck;
    deckInfo.bpm = 124.5f;
    dj::AudioMediaInfo readInfo;
    readInfo.path = read;
    readInfo.artist = QStringLiteral("Artist");
    readInfo.title = QStringLiteral("Title");
    readInfo.album = QStringLiteral("Album");
    readInfo.genre = QStringLiteral("Genre");
    readInfo.year = QStringLiteral("1999");
    readInfo.comment = QStringLiteral("Comment");
    readInfo.trackNumber = QStringLiteral("12");
    readInfo.composer = QStringLiteral("Composer");
    readInfo.albumArtist = QStringLiteral("Album Artist");
    readInfo.bpm = 127.25f;
    // The length reaches the track as "201.123" and the bpm as "127.25".
    readInfo.length = 201.123456789;
    readInfo.bitrate = 320.0;
    // The same information for a path the table lacks, which must change nothing.
    dj::AudioMediaInfo unknownInfo = readInfo;
    unknownInfo.path = pathOf(QStringLiteral("elsewhere.mp3"));
    dj::AUDIOBPMResults grid;
    grid.path = deck;
    // Two beats at 0.25 s and 0.75 s. Only their positions end up in the track's beats, and the
    // first one reaches trackBeats.
    grid.beats = {{0.25, 120.0f, 1.0f}, {0.75, 120.0f, 1.0f}};
    grid.timeSignature = 4;
    grid.gridOffset = 0.05;
    // A cue of deck.mp3 at 1.5 s with the given number and name.
    const auto cue = [&](int number, const QString& name) {
        return QVariant::fromValue(dj::AudioCue{deck, number, 1.5, 66150, name});
    };
    const QVariant wrong = QVariant(QStringLiteral("not a record"));
    // An invalid QVariant, used for the empty value of each report.
    const QVariant none;
    const auto cueNames = [&] {
        QStringList names;
        for (const dj::AudioCue& c : deckTrack->cues())
            names.append(QString::number(c.number) + c.name);
        return names;
    };

    // The cases run in order on shared state: the cue is set, renamed and deleted; the recording
    // is reported finished twice; automix moves from 0 to 1 to 2, as the value 5 does not change
    // the step.
    const std::vector<IntakeCase> cases = {
        {"cue set",
         dj::AUDIO_cue_set,
         1,
         cue(3, QStringLiteral("Drop")),
         {},
         [&] { EXPECT_EQ(cueNames(), QStringList{QStringLiteral("3Drop")}); }},
        {"cue set renames",
         dj::AUDIO_cue_set,
         1,
         cue(3, QStringLiteral("Break")),
         {},
         [&] { EXPECT_EQ(cueNames(), QStringList{QStringLiteral("3Break")}); }},
        {"cue set, empty", dj::AUDIO_cue_set, 1, none, {}, {}},
        {"cue set, wrong type", dj::AUDIO_cue_set, 1, wrong, {}, {}},
        {"cue set, file the table lacks",
         dj::AUDIO_cue_set,
         1,
         QVariant::fromValue(dj::AudioCue{pathOf(QStringLiteral("x.mp3")), 2, 0.0, 0, QString()}),
         {},
         {}},
        {"cue deleted", dj::AUDIO_cue_deleted, 1, cue(3, QString()), {}, [&] { EXPECT_TRUE(cueNames().isEmpty()); }},
        {"cue deleted, empty", dj::AUDIO_cue_deleted, 1, none, {}, {}},
        {"cue deleted, wrong type", dj::AUDIO_cue_deleted, 1, wrong, {}, {}},
        {"media info",
         dj::AUDIO_media_info,
         2,
         QVariant::fromValue(deckInfo),
         {{dj::ACTION_database, 2, deck}},
         [&] {
             // The bpm comes from the report, while the key the report does not carry keeps "4".
             EXPECT_EQ(deckTrack->column(col::COLUMN_bpm), QStringLiteral("124.5"));
             EXPECT_EQ(deckTrack->column(col::COLUMN_key), QStringLiteral("4"));
         }},
        {"media info, empty", dj::AUDIO_media_info, 2, none, {}, {}},
        {"media info, wrong type", dj::AUDIO_media_info, 2, wrong, {}, {}},
        {"bpm results",
         dj::AUDIO_bpm_results,
         1,
         QVariant::fromValue(grid),
         {{dj::ACTION_database, 1, deck}},
         [&] {
             // The track keeps only the beat times from the grid; the time signature and offset
             // are taken from the grid as well.
             EXPECT_EQ(deckTrack->beats(), (QVector<double>{0.25, 0.75}));
             EXPECT_EQ(deckTrack->timeSignature(), 4);
             EXPECT_DOUBLE_EQ(deckTrack->bpmOffset(), 0.05);
         }},
        {"bpm results, empty", dj::AUDIO_bpm_results, 1, none, {}, {}},
        {"bpm results, wrong type", dj::AUDIO_bpm_results, 1, wrong, {}, {}},
        {"media information read",
         dj::AUDIO_media_info_read,
         0,
         QVariant::fromValue(readInfo),
         {},
         [&] {
             // Every field of the read information lands in its column, and the length is shown to
             // three decimals. Nothing of it is saved, as the query at the end checks.
             const QList<std::pair<int, QString>> expected = {
                 {col::COLUMN_artist, QStringLiteral("Artist")},
                 {col::COLUMN_title, QStringLiteral("Title")},
                 {col::COLUMN_album, QStringLiteral("Album")},
                 {col::COLUMN_genre, QStringLiteral("Genre")},
                 {col::COLUMN_year, QStringLiteral("1999")},
                 {col::COLUMN_comment, QStringLiteral("Comment")},
                 {col::COLUMN_tracknumber, QStringLiteral("12")},
                 {col::COLUMN_composer, QStringLiteral("Composer")},
                 {col::COLUMN_album_artist, QStringLiteral("Album Artist")},
                 {col::COLUMN_bpm, QStringLiteral("127.25")},
                 {col::COLUMN_length, QStringLiteral("201.123")},
                 {col::COLUMN_bitrate, QStringLiteral("320")},
             };
             for (const auto& [column, text] : expected)
                 EXPECT_EQ(readTrack->column(column), text) << "column " << column;
         }},
        {"media information read, empty", dj::AUDIO_media_info_read, 0, none, {}, {}},
        {"media information read, wrong type", dj::AUDIO_media_info_read, 0, wrong, {}, {}},
        {"media information read, file the table lacks",
         dj::AUDIO_media_info_read,
         0,
         QVariant::fromValue(unknownInfo),
         {},
         {}},
        {"record still running", dj::AUDIO_record, 0, QVariant::fromValue(dj::AudioRecord{recording, 1}), {}, {}},
        {"record finished",
         dj::AUDIO_record,
         0,
         QVariant::fromValue(dj::AudioRecord{recording, 0}),
         {},
         [&] {
             // A finished recording (second field 0) of a file not yet in the table becomes a
             // track marked as a recording, not a sample. While that field is 1, nothing changes.
             const TrackPtr track = library()->m_allTracksValue(recording);
             ASSERT_TRUE(track);
             EXPECT_TRUE(track->isRecording());
             EXPECT_FALSE(track->isSample());
         }},
        {"record finished again",
         dj::AUDIO_record,
         0,
         QVariant::fromValue(dj::AudioRecord{recording, 0}),
         {},
         [&] { EXPECT_TRUE(library()->m_allTracksValue(recording)->isRecording()); }},
        {"record of a file the table holds",
         dj::AUDIO_record,
         0,
         QVariant::fromValue(dj::AudioRecord{earlier, 0}),
         {},
         [&] {
             // A file the table already holds keeps its own track object and is not marked as a
             // recording.
             EXPECT_EQ(library()->m_allTracksValue(earlier), earlierTrack);
             EXPECT_FALSE(earlierTrack->isRecording());
         }},
        {"record of a file that is not there",
         dj::AUDIO_record,
         0,
         QVariant::fromValue(dj::AudioRecord{pathOf(QStringLiteral("gone.mp3")), 0}),
         {},
         {}},
        {"record of a folder", dj::AUDIO_record, 0, QVariant::fromValue(dj::AudioRecord{folder.path(), 0}), {}, {}},
        {"record, empty", dj::AUDIO_record, 0, none, {}, {}},
        {"record, wrong type", dj::AUDIO_record, 0, wrong, {}, {}},
        {"automix next",
         dj::AUDIO_automix_next,
         0,
         none,
         {},
         [&] { EXPECT_EQ(library()->GetCurrentAutomixTrack(), 1); }},
        {"automix next with a value",
         dj::AUDIO_automix_next,
         0,
         QVariant(5),
         {},
         [&] { EXPECT_EQ(library()->GetCurrentAutomixTrack(), 2); }},
        {"another report", dj::AUDIO_play, 1, cue(8, QStringLiteral("Eight")), {}, {}},
        {"another report, empty", dj::AUDIO_play, 1, none, {}, {}},
    };

    // Each case starts from the state the previous one left. The notices are cleared so each case
    // sees only its own.
    for (const IntakeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = libraryState();
        notices.clear();
        // Called directly on the test thread, one report per case.
        library()->received_audio_property_changed(c.property, c.channel, c.value);
        EXPECT_EQ(notices, c.notices);
        if (c.check)
            c.check();
        else
            EXPECT_EQ(libraryState(), before);
    }

    // The recording's tags are read into its track, and the earlier file's.
    if (FileInfoThread* thread = library()->fileInfoThread())
        thread->wait();
    QCoreApplication::processEvents();
    EXPECT_EQ(library()->m_allTracksValue(recording)->getTitle(), QStringLiteral("Live Set"));
    EXPECT_EQ(earlierTrack->getTitle(), QStringLiteral("Earlier"));

    // Ends the library with keepSaving, then reads the main database through the library's
    // connection.
    HPlaylistDatabase::Cleanup(keepSaving, nullptr);
    QSqlDatabase* db = library()->MainDatabasePtr();
    // Restricted to the test's four paths. read.mp3 must be absent, because the read information
    // is not saved.
    const QString mine = QStringLiteral("SELECT absolutepath, title FROM tracks WHERE absolutepath IN ('%1', '%2', "
                                        "'%3', '%4') ORDER BY absolutepath")
                             .arg(deck, read, earlier, recording);
    EXPECT_EQ(rowTexts(db, mine),
              (QStringList{deck + QStringLiteral("|") + deckTrack->getTitle(), earlier + QStringLiteral("|Earlier"),
                           recording + QStringLiteral("|Live Set")}))
        << "the media information read is not saved";
    // The cue was set and then deleted, so no cue row remains.
    EXPECT_EQ(rowTexts(db, QStringLiteral("SELECT cuenumber FROM trackCues")), QStringList()) << "set, then deleted";
    // One beat row, holding deck's first beat position from the grid.
    EXPECT_EQ(rowTexts(db, QStringLiteral("SELECT trackId, beatpos FROM trackBeats")),
              QStringList{deck + QStringLiteral("|0.25")});
    // The recording is listed once, although it was reported finished twice.
    EXPECT_EQ(rowTexts(db, QStringLiteral("SELECT recordId FROM recordings")), QStringList{recording});
}

}  // namespace library_property_intake_test

// The iTunes library import through the importer: the file in the music
// folder, the fields of the tracks, the playlists, and a missing library;
// the decoding of escaped texts.
#include "itunes_import_test_support.h"

#include "library/db/track/track_dates.h"
#include "library/playlists/itunes_track_fields.h"

#include <QtCore/QDateTime>
#include <QtCore/QTemporaryDir>

namespace {

using dj::dbase::ITunesImporter;
using dj::dbase::TrackPtr;
using namespace itunes_test;

// One column check for expectColumns: the column index of the track and the exact text it must
// hold.
struct ItunesExpectedColumn {
    int column;
    QString text;
};

// The escapes of a text decode together with the letters around them, all
// read as UTF-8.
TEST(ItunesText, EscapesDecodeAsUtf8WithTheLettersAroundThem)
{
    // Each case pairs a raw library text with its expected decoding. An escape sequence spanning
    // two bytes, as in "Caf%C3%A9", must form one letter. A lone "%", or one followed by non-hex
    // or missing digits, as in "100%" and "a%zz%2", stays as written.
    const struct {
        QString value;
        QString decoded;
    } cases[] = {
        {QStringLiteral("LOUD%20ONE"), QStringLiteral("LOUD ONE")},
        {QStringLiteral("Caf%C3%A9"), QStringLiteral("Café")},
        {QStringLiteral("Été%20été"), QStringLiteral("Été été")},
        {QStringLiteral("東京%20Live"), QStringLiteral("東京 Live")},
        {QStringLiteral("100%"), QStringLiteral("100%")},
        {QStringLiteral("a%zz%2"), QStringLiteral("a%zz%2")},
        {QStringLiteral("Été 東京"), QStringLiteral("Été 東京")},
    };
    // The raw value goes into the failure message, so a failing case can be told apart from the
    // others in the same loop.
    for (const auto& c : cases)
        EXPECT_EQ(dj::dbase::decodeItunesText(c.value), c.decoded) << c.value.toStdString();
}

// Fixture whose parameter is the library file name. It inherits the clearing of the iTunes folder,
// and adds a real track file in its own temporary folder so that the import can read a file date
// from disk.
class ItunesLibraryImport : public ItunesMusicFolder, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        // The base SetUp runs first, so the iTunes folder is gone before the test writes its
        // library.
        ItunesMusicFolder::SetUp();
        // QTemporaryDir creates its folder on construction; if that failed, every path below would
        // point nowhere.
        ASSERT_TRUE(tracksFolder.isValid());
        // A real track file, with a blank and letters beyond ASCII in its
        // name, whose modification time becomes File date.
        existingFolder = tracksFolder.path() + QStringLiteral("/Live Sets");
        // locationOf percent-encodes the blank and the non-ASCII letters of this path, so the
        // import gets the path back only if it decodes the Location.
        existingPath = existingFolder + QStringLiteral("/Été 東京.mp3");
        QDir().mkpath(existingFolder);
        QFile file(existingPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not really audio");
        // The bytes are flushed before the time is set. Otherwise, closing the file at the end of
        // SetUp could write them afterwards and change the modification time again.
        file.flush();
        // A local time, compared later both through trackDateText and as milliseconds since the
        // epoch.
        modified = QDateTime(QDate(2021, 6, 7), QTime(8, 9, 10));
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }

    // Builds a library covering these cases: a full track, a sparse track, two tracks with
    // unwanted locations and one without an id. It also covers playlists with a master flag, with
    // no name, with a stray item key, and with a repeated name.
    QByteArray library() const
    {
        LibraryXml xml;
        // Track 101 sets every field checked below. The escapes in Artist and Comments must
        // decode, the lone "%" in Name must stay, and its Location points at the real file from
        // SetUp.
        xml.addTrack({integerEntry(QStringLiteral("Track ID"), 101),
                      stringEntry(QStringLiteral("Name"), QStringLiteral("Café 100%")),
                      stringEntry(QStringLiteral("Artist"), QStringLiteral("AC%2FDC")),
                      stringEntry(QStringLiteral("Album Artist"), QStringLiteral("Various")),
                      stringEntry(QStringLiteral("Album"), QStringLiteral("Summer")),
                      stringEntry(QStringLiteral("Genre"), QStringLiteral("Deep House")),
                      stringEntry(QStringLiteral("Comments"), QStringLiteral("warm-up 50%OFF %41")),
                      integerEntry(QStringLiteral("Year"), 2019),
                      integerEntry(QStringLiteral("BPM"), 124),
                      integerEntry(QStringLiteral("Play Count"), 7),
                      integerEntry(QStringLiteral("Size"), 9876543),
                      integerEntry(QStringLiteral("Bit Rate"), 320),
                      integerEntry(QStringLiteral("Total Time"), 245900),
                      integerEntry(QStringLiteral("Rating"), 80),
                      dateEntry(QStringLiteral("Date Added"), QStringLiteral("2019-03-01T10:00:00Z")),
                      integerEntry(QStringLiteral("Sample Rate"), 44100),
                      stringEntry(QStringLiteral("Location"), locationOf(existingPath))});
        // Track 102 has no artist or album. Its Location names a path that does not exist, so File
        // date stays empty, while the upper-case suffix still gives the type "mp3".
        xml.addTrack({integerEntry(QStringLiteral("Track ID"), 102),
                      stringEntry(QStringLiteral("Name"), QStringLiteral("夏祭り 100%ライブ")),
                      integerEntry(QStringLiteral("Rating"), 0),
                      stringEntry(QStringLiteral("Location"), QStringLiteral("file://localhost/Music/Shouting/LOUD%20ONE.MP3"))});
        // A video file, which the import is expected to leave out.
        xml.addTrack({integerEntry(QStringLiteral("Track ID"), 103),
                      stringEntry(QStringLiteral("Location"), QStringLiteral("file://localhost/Music/Videos/clip.m4v"))});
        // A Location whose last part has no suffix, also expected to be left out.
        xml.addTrack({integerEntry(QStringLiteral("Track ID"), 104),
                      stringEntry(QStringLiteral("Location"), QStringLiteral("file://localhost/Music/Odd/no_suffix"))});
        // No Track ID: the test looks this track up under the key -1.
        xml.addTrack({stringEntry(QStringLiteral("Name"), QStringLiteral("Nameless id")),
                      stringEntry(QStringLiteral("Location"), QStringLiteral("file://localhost/Music/anon.wav"))});

        // The master playlist, hidden by Visible false, is still expected under the name "Library"
        // with both of its tracks.
        xml.addPlaylist({stringEntry(QStringLiteral("Name"), QStringLiteral("Library")), flagEntry(QStringLiteral("Master"), true),
                         integerEntry(QStringLiteral("Playlist ID"), 1), flagEntry(QStringLiteral("Visible"), false)},
                        {{integerEntry(QStringLiteral("Track ID"), 101)}, {integerEntry(QStringLiteral("Track ID"), 102)}});
        xml.addPlaylist({stringEntry(QStringLiteral("Name"), QStringLiteral("Warm-up"))},
                        {{integerEntry(QStringLiteral("Track ID"), 101)}});
        // No Name key. The item keyed "Playlist ID" between the two tracks must be skipped, which
        // leaves 102 and then 101.
        xml.addPlaylist({integerEntry(QStringLiteral("Playlist ID"), 3)},
                        {{integerEntry(QStringLiteral("Track ID"), 102)},
                         {integerEntry(QStringLiteral("Playlist ID"), 99)},
                         {integerEntry(QStringLiteral("Track ID"), 101)}});
        // A second "Warm-up": its track ids must replace those of the first, and the name must
        // appear only once in playlistNames.
        xml.addPlaylist({stringEntry(QStringLiteral("Name"), QStringLiteral("Warm-up"))},
                        {{integerEntry(QStringLiteral("Track ID"), 102)}, {integerEntry(QStringLiteral("Track ID"), 104)}});
        return xml.bytes();
    }

    // A fatal ASSERT_TRUE inside a void helper returns only from the helper, so a missing track
    // skips its column checks without ending the test.
    static void expectColumns(const TrackPtr& track, const QList<ItunesExpectedColumn>& expected)
    {
        ASSERT_TRUE(track);
        for (const ItunesExpectedColumn& entry : expected)
            EXPECT_EQ(track->column(entry.column), entry.text) << "column " << entry.column;
    }

    // Holds the real track file; the folder and its contents are deleted together with the
    // fixture.
    QTemporaryDir tracksFolder;
    QString existingFolder;
    QString existingPath;
    // The modification time given to the file, which the import must report as File date.
    QDateTime modified;
};

TEST_P(ItunesLibraryImport, ReadsTracksAndPlaylistsOfTheLibraryFile)
{
    // The same library is written under the file name of the current parameter.
    writeLibrary(QString::fromUtf8(GetParam()), library());
    ITunesImporter importer(nullptr);
    const ImportOutcome outcome = runImport(importer);
    // runImport counts signals, so this means exactly one importSucceeded and no importFailed.
    EXPECT_EQ(outcome.succeeded, 1);
    EXPECT_EQ(outcome.failed, 0);
    // After the success signal the importer must report itself idle.
    EXPECT_FALSE(importer.importing());

    // The video and the location without a suffix are dropped.
    EXPECT_EQ(importer.tracks.size(), 3);
    EXPECT_FALSE(importer.tracks.contains(103));
    EXPECT_FALSE(importer.tracks.contains(104));

    using namespace dj::dbase;
    // Date Added is parsed the same way here, so first seen can be compared both as text and as
    // milliseconds.
    const QDateTime added = QDateTime::fromString(QStringLiteral("2019-03-01T10:00:00Z"), Qt::ISODate);
    // Expected conversions: Total Time 245900 ms gives length "245" seconds, and Rating 80 gives
    // "8". The path, the folder and the file name come from the decoded Location.
    expectColumns(importer.tracks.value(101),
                  {{COLUMN_title, QStringLiteral("Café 100%")},
                   {COLUMN_artist, QStringLiteral("AC/DC")},
                   {COLUMN_album_artist, QStringLiteral("Various")},
                   {COLUMN_album, QStringLiteral("Summer")},
                   {COLUMN_genre, QStringLiteral("Deep House")},
                   {COLUMN_comment, QStringLiteral("warm-up 50%OFF A")},
                   {COLUMN_year, QStringLiteral("2019")},
                   {COLUMN_bpm, QStringLiteral("124")},
                   {COLUMN_play_count, QStringLiteral("7")},
                   {COLUMN_file_size, QStringLiteral("9876543")},
                   {COLUMN_bitrate, QStringLiteral("320")},
                   {COLUMN_length, QStringLiteral("245")},
                   {COLUMN_rating, QStringLiteral("8")},
                   {COLUMN_first_seen, trackDateText(added)},
                   {COLUMN_absolute_path, existingPath},
                   {COLUMN_file_path, existingFolder},
                   {COLUMN_file_name, QStringLiteral("Été 東京.mp3")},
                   {COLUMN_file_type, QStringLiteral("mp3")},
                   {COLUMN_file_date, trackDateText(modified)}});
    // The sort value of a date column is expected to be its time in milliseconds since the epoch.
    EXPECT_EQ(importer.tracks.value(101)->sortValue(COLUMN_first_seen), added.toMSecsSinceEpoch());
    EXPECT_EQ(importer.tracks.value(101)->sortValue(COLUMN_file_date), modified.toMSecsSinceEpoch());
    // An imported track is not yet a track in the database.
    EXPECT_FALSE(importer.tracks.value(101)->IsTrackInDB());

    expectColumns(importer.tracks.value(102),
                  {{COLUMN_title, QStringLiteral("夏祭り 100%ライブ")},
                   {COLUMN_artist, QStringLiteral("unknown artist")},
                   {COLUMN_album, QStringLiteral("unknown album")},
                   {COLUMN_rating, QStringLiteral("0")},
                   {COLUMN_absolute_path, QStringLiteral("/Music/Shouting/LOUD ONE.MP3")},
                   {COLUMN_file_path, QStringLiteral("/Music/Shouting")},
                   {COLUMN_file_name, QStringLiteral("LOUD ONE.MP3")},
                   {COLUMN_file_type, QStringLiteral("mp3")},
                   {COLUMN_file_date, QString()}});
    // The track without a Track ID: only its title and the wav type taken from its suffix are
    // checked.
    expectColumns(importer.tracks.value(-1), {{COLUMN_title, QStringLiteral("Nameless id")},
                                              {COLUMN_file_type, QStringLiteral("wav")}});

    // Two playlists named "Warm-up": one name, the later ids.
    EXPECT_EQ(importer.playlistNames, (QStringList{QStringLiteral("Library"), QStringLiteral("Warm-up"), QString()}));
    // Four playlists were read but three entries remain, because the second "Warm-up" takes the
    // key of the first.
    ASSERT_EQ(importer.playlists.size(), 3);
    EXPECT_EQ(importer.playlists.value(QStringLiteral("Library"))->trackIds, (QVector<int>{101, 102}));
    EXPECT_EQ(importer.playlists.value(QStringLiteral("Warm-up"))->trackIds, (QVector<int>{102, 104}));
    EXPECT_EQ(importer.playlists.value(QStringLiteral("Warm-up"))->name, QStringLiteral("Warm-up"));
    // No "Name": the empty name; an item keyed otherwise is passed over.
    EXPECT_EQ(importer.playlists.value(QString())->trackIds, (QVector<int>{102, 101}));
}

// Runs every test of the fixture once for each of the two library file names the import looks for.
INSTANTIATE_TEST_SUITE_P(EitherFileName, ItunesLibraryImport,
                         ::testing::Values("iTunes Music Library.xml", "iTunes Library.xml"));

// With both library files present, only "iTunes Music Library.xml" may be read: the playlist names
// come from it alone.
TEST_F(ItunesMusicFolder, TheMusicLibraryFileGoesFirst)
{
    LibraryXml first;
    first.addPlaylist({stringEntry(QStringLiteral("Name"), QStringLiteral("from the first"))});
    LibraryXml second;
    second.addPlaylist({stringEntry(QStringLiteral("Name"), QStringLiteral("from the second"))});
    writeLibrary(QStringLiteral("iTunes Music Library.xml"), first.bytes());
    writeLibrary(QStringLiteral("iTunes Library.xml"), second.bytes());
    ITunesImporter importer(nullptr);
    EXPECT_EQ(runImport(importer).succeeded, 1);
    EXPECT_EQ(importer.playlistNames, QStringList{QStringLiteral("from the first")});
}

// With no library file: one importFailed, one importError whose first argument is an empty text,
// and empty collections.
TEST_F(ItunesMusicFolder, WithoutALibraryFileTheImportFails)
{
    ITunesImporter importer(nullptr);
    const ImportOutcome outcome = runImport(importer);
    EXPECT_EQ(outcome.failed, 1);
    EXPECT_EQ(outcome.succeeded, 0);
    ASSERT_EQ(outcome.errors.size(), 1);
    EXPECT_EQ(outcome.errors.first().value(0).toString(), QString());
    EXPECT_TRUE(importer.tracks.isEmpty());
    EXPECT_TRUE(importer.playlists.isEmpty());
    EXPECT_TRUE(importer.playlistNames.isEmpty());
    EXPECT_FALSE(importer.importing());
}

// Imports twice with the same importer and the same file. playlistNames must gain no duplicate,
// and the track with id 5 must be a new object in the same slot, not a second entry.
TEST_F(ItunesMusicFolder, ASecondImportAddsToTheCollections)
{
    LibraryXml xml;
    xml.addTrack({integerEntry(QStringLiteral("Track ID"), 5), stringEntry(QStringLiteral("Location"), QStringLiteral("/a.ogg"))});
    xml.addPlaylist({stringEntry(QStringLiteral("Name"), QStringLiteral("One"))});
    writeLibrary(QStringLiteral("iTunes Library.xml"), xml.bytes());
    ITunesImporter importer(nullptr);
    EXPECT_EQ(runImport(importer).succeeded, 1);
    const TrackPtr first = importer.tracks.value(5);
    EXPECT_EQ(runImport(importer).succeeded, 1);
    EXPECT_EQ(importer.playlistNames, QStringList{QStringLiteral("One")});
    ASSERT_EQ(importer.tracks.size(), 1);
    EXPECT_NE(importer.tracks.value(5), first);  // the later track replaces the earlier
}

} // namespace

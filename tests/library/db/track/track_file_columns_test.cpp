// The file columns of a track made for a file, its Drive on removable volumes
// and the "#" form stored in a volume's own database.
#include "library/db/track/track.h"
#include "library/db/track/track_dates.h"

#include "app/base/file_utils.h"
#include "app/base/folders.h"
#include "library/models/types/volume_roots.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using namespace dj;
using namespace dj::dbase;

// Every column except those listed is empty.
void expectOnlyColumns(const Track& track, std::initializer_list<int> filled)
{
    for (int k = 0; k < ColumnCount; ++k) {
        const bool expectFilled = std::find(filled.begin(), filled.end(), k) != filled.end();
        // The column name is printed so a failure shows which column was wrong.
        EXPECT_EQ(track.column(k).isEmpty(), !expectFilled) << columnNames.at(k).toStdString();
    }
}

// Expected column texts for one path given to the file constructor.
struct PathCase {
    const char* path;
    const char* drive;
    const char* filePath;
    const char* fileName;
    const char* absolutePath;
    const char* title;
    const char* fileType;
};

void expectPathCase(const PathCase& c)
{
    // None of these paths exist. Size and play count read "0", the file date stays empty, and
    // first seen is still set to a valid time.
    const Track track(QFileInfo(QString::fromUtf8(c.path)), false, false);
    EXPECT_EQ(track.column(COLUMN_drive), c.drive) << c.path;
    EXPECT_EQ(track.column(COLUMN_file_path), c.filePath) << c.path;
    EXPECT_EQ(track.column(COLUMN_file_name), c.fileName) << c.path;
    EXPECT_EQ(track.column(COLUMN_absolute_path), c.absolutePath) << c.path;
    EXPECT_EQ(track.getTitle(), c.title) << c.path;
    EXPECT_EQ(track.column(COLUMN_file_type), c.fileType) << c.path;
    EXPECT_EQ(track.column(COLUMN_file_size), "0") << c.path;
    EXPECT_EQ(track.column(COLUMN_play_count), "0") << c.path;
    // No tag defaults for a file; no file date for a file that is not there.
    EXPECT_TRUE(track.getArtist().isEmpty());
    EXPECT_TRUE(track.getAlbum().isEmpty());
    EXPECT_TRUE(track.column(COLUMN_file_date).isEmpty());
    EXPECT_TRUE(track.getFirstSeenTime().isValid());
}

class TrackFileColumns : public ::testing::Test {
protected:
    // Clearing on both sides keeps a root registered by one test from changing the Drive in
    // another.
    void SetUp() override { clearVolumeRoots(); }
    void TearDown() override { clearVolumeRoots(); }
};

// These give the same Drive whether or not "/Volumes/STICK/" is registered, so both tests below
// use them.
const PathCase kVolumeCases[] = {
    {"/Volumes/STICK/Music/a.mp3", "/Volumes/STICK/", "/Volumes/STICK/Music", "a.mp3",
     "/Volumes/STICK/Music/a.mp3", "a", "mp3"},
    {"/Volumes/STICK/a.mp3", "/Volumes/STICK/", "/Volumes/STICK", "a.mp3",
     "/Volumes/STICK/a.mp3", "a", "mp3"},
};

TEST_F(TrackFileColumns, PathExamplesWithoutListedRoots)
{
    // Without roots the Drive is the first two folder names, or "/" when there is only one, as in
    // "/Music". The title drops only the last suffix ("live.set"), and the type keeps its case
    // ("Mp3").
    const PathCase cases[] = {
        {"/Music/a.mp3", "/", "/Music", "a.mp3", "/Music/a.mp3", "a", "mp3"},
        {"/a.mp3", "/", "/", "a.mp3", "/a.mp3", "a", "mp3"},
        {"/media/dj/STICK/Music/live.set.Mp3", "/media/dj/", "/media/dj/STICK/Music",
         "live.set.Mp3", "/media/dj/STICK/Music/live.set.Mp3", "live.set", "Mp3"},
    };
    for (const PathCase& c : cases)
        expectPathCase(c);
    for (const PathCase& c : kVolumeCases)
        expectPathCase(c);
}

TEST_F(TrackFileColumns, DriveIsTheLongestListedVolumeRoot)
{
    // One root is registered without a trailing slash, yet its Drive still ends in "/". Under
    // "/media/dj/STICK/deep" the deeper root wins.
    registerVolumeRoot("/Volumes/STICK/");
    registerVolumeRoot("/media/dj/STICK");
    registerVolumeRoot("/media/dj/STICK/deep");
    for (const PathCase& c : kVolumeCases)
        expectPathCase(c);
    const PathCase linuxCases[] = {
        {"/media/dj/STICK/Music/a.mp3", "/media/dj/STICK/", "/media/dj/STICK/Music", "a.mp3",
         "/media/dj/STICK/Music/a.mp3", "a", "mp3"},
        {"/media/dj/STICK/deep/x/a.mp3", "/media/dj/STICK/deep/", "/media/dj/STICK/deep/x",
         "a.mp3", "/media/dj/STICK/deep/x/a.mp3", "a", "mp3"},
        // Under no listed root: the first two folder names.
        {"/media/dj/OTHER/a.mp3", "/media/dj/", "/media/dj/OTHER", "a.mp3",
         "/media/dj/OTHER/a.mp3", "a", "mp3"},
        {"/home/dj/Music/a.mp3", "/home/dj/", "/home/dj/Music", "a.mp3", "/home/dj/Music/a.mp3",
         "a", "mp3"},
    };
    for (const PathCase& c : linuxCases)
        expectPathCase(c);
}

TEST_F(TrackFileColumns, EmptyFileInfoLeavesEveryColumnEmpty)
{
    // An empty QFileInfo fills nothing: every sort value is 0 and the track is not a sample.
    const Track track(QFileInfo(), false, false);
    expectOnlyColumns(track, {});
    for (int k = 0; k < ColumnCount; ++k)
        EXPECT_EQ(track.sortValue(k), 0);
    EXPECT_FALSE(track.isSample());

    Track named(true);
    // setFilename with an empty file info leaves the title at its placeholder.
    named.setFilename(QFileInfo());
    EXPECT_EQ(named.getTitle(), "no title");
}

TEST_F(TrackFileColumns, RealFileGivesSizeDatesAndKeepsTheSuffixCase)
{
    const QString folder = QDir::homePath() + QStringLiteral("/Music");
    ASSERT_TRUE(QDir().mkpath(folder));
    // 1500 bytes with a fixed modification time, so size and file date can be compared exactly.
    // The file is reopened because setFileTime works on an open file.
    QFile file(folder + QStringLiteral("/Track.MP3"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1500, 'x'));
    file.close();
    const QDateTime modified = QDateTime::fromString("2015-01-05T14:03:01", Qt::ISODate);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    file.close();

    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const Track track(QFileInfo(file.fileName()), false, false);
    // These are the columns filled for a real file. Tag columns stay empty because tags are not
    // loaded.
    expectOnlyColumns(track, {COLUMN_title, COLUMN_drive, COLUMN_file_path, COLUMN_file_name,
                              COLUMN_absolute_path, COLUMN_file_type, COLUMN_file_size,
                              COLUMN_file_date, COLUMN_play_count, COLUMN_first_seen});
    EXPECT_EQ(track.getTitle(), "Track");
    EXPECT_EQ(track.column(COLUMN_file_type), "MP3");
    EXPECT_EQ(track.column(COLUMN_file_size), "1500");
    EXPECT_EQ(track.column(COLUMN_file_path), folder);
    EXPECT_EQ(track.column(COLUMN_absolute_path), folder + "/Track.MP3");
    EXPECT_EQ(track.getFilename().absoluteFilePath(), folder + "/Track.MP3");
    EXPECT_EQ(track.column(COLUMN_file_date), trackDateText(modified));
    EXPECT_EQ(track.sortValue(COLUMN_file_date), modified.toMSecsSinceEpoch());
    EXPECT_GE(track.getFirstSeenTime(), before);
    EXPECT_EQ(track.sortValue(COLUMN_first_seen), track.getFirstSeenTime().toMSecsSinceEpoch());
    // Never played: both sort values are 0.
    EXPECT_EQ(track.sortValue(COLUMN_first_played), 0);
    EXPECT_EQ(track.sortValue(COLUMN_last_played), 0);
    EXPECT_FALSE(track.IsTrackInDB());
    EXPECT_FALSE(track.tagsLoaded());
    EXPECT_EQ(track.maxValGain(), -9999.0f);

    // A relative file info still gives an absolute path.
    const QString previous = QDir::currentPath();
    // The current folder is changed so the relative name resolves there. It is put back before the
    // checks.
    ASSERT_TRUE(QDir::setCurrent(folder));
    const Track relative(QFileInfo(QStringLiteral("Track.MP3")), false, false);
    QDir::setCurrent(previous);
    EXPECT_EQ(relative.column(COLUMN_absolute_path), folder + "/Track.MP3");
    EXPECT_EQ(relative.column(COLUMN_file_path), folder);

    // The copy is a fresh record for the same file; only "in database" is kept.
    Track original(QFileInfo(file.fileName()), true, false);
    original.setColumn(COLUMN_artist, "Someone");
    original.SetTrackExistsInDatabase(true);
    original.raiseMixCount();
    const Track copy(original);
    EXPECT_EQ(copy.column(COLUMN_absolute_path), folder + "/Track.MP3");
    EXPECT_TRUE(copy.getArtist().isEmpty());
    EXPECT_TRUE(copy.IsTrackInDB());
    EXPECT_FALSE(copy.isSample());
    EXPECT_EQ(copy.mixCount(), 0);
}

TEST_F(TrackFileColumns, FilesInTheSampleFoldersAreSamples)
{
    const QString loops = get_loop_samples_directory();
    QFile loop(loops + QStringLiteral("/loop1.wav"));
    ASSERT_TRUE(loop.open(QIODevice::WriteOnly));
    loop.close();
    // A file directly in the loop or samples folder is a sample, but one in a subfolder is not.
    // kick.wav is never created, and it is still judged a sample from its path.
    EXPECT_TRUE(Track(QFileInfo(loop.fileName()), false, false).isSample());
    EXPECT_TRUE(Track(QFileInfo(FileUtils::getSamplesDir() + "/kick.wav"), false, false).isSample());
    EXPECT_FALSE(Track(QFileInfo(loops + "/sub/loop.wav"), false, false).isSample());
    // With the third argument set the file is a recording, not a sample. The second argument makes
    // any file a sample.
    EXPECT_FALSE(Track(QFileInfo(QDir::homePath() + "/a.wav"), false, true).isSample());
    EXPECT_TRUE(Track(QFileInfo(QDir::homePath() + "/a.wav"), false, true).isRecording());
    EXPECT_TRUE(Track(QFileInfo(QDir::homePath() + "/a.wav"), true, false).isSample());
}

TEST_F(TrackFileColumns, RelocationTakesTheCanonicalPath)
{
    const QString folder = QDir::homePath() + QStringLiteral("/Moved");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(folder + QStringLiteral("/b.mp3"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // link.mp3 is a symbolic link to b.mp3.
    ASSERT_TRUE(QFile::link(file.fileName(), folder + QStringLiteral("/link.mp3")));

    Track track(QFileInfo("/Volumes/STICK/Music/a.mp3"), false, false);
    track.setColumn(COLUMN_artist, "Kept");
    // The absolute path becomes the link target's canonical path. File path and file name come
    // from the link itself ("link.mp3"). Artist and title are kept from the earlier file.
    track.updateFileTrack(QFileInfo(folder + QStringLiteral("/link.mp3")));
    EXPECT_EQ(track.column(COLUMN_absolute_path), QFileInfo(file.fileName()).canonicalFilePath());
    EXPECT_EQ(track.column(COLUMN_file_path), folder);
    EXPECT_EQ(track.column(COLUMN_file_name), "link.mp3");
    // section('/', 0, 2) of "/home/dj" gives "/home/dj", the first two folder names, and the Drive
    // adds the trailing "/".
    EXPECT_EQ(track.column(COLUMN_drive), QDir::homePath().section('/', 0, 2) + "/");
    EXPECT_EQ(track.getArtist(), "Kept");
    EXPECT_EQ(track.getTitle(), "a");

    // A missing file has no canonical path, so the absolute path becomes empty.
    track.updateFileTrack(QFileInfo(folder + QStringLiteral("/missing.mp3")));
    EXPECT_TRUE(track.column(COLUMN_absolute_path).isEmpty());
}

// Expected texts written to the volume's own database for one path.
struct StoredCase {
    const char* path;
    const char* absolutePath;
    const char* filePath;
    const char* drive;
    const char* cover;
};

TEST_F(TrackFileColumns, StoredFormsReplaceTheDriveOfARelativeTrack)
{
    // For a relative track, "/media/dj/STICK/" is replaced by "#": "/media/dj/STICK/Music/a.mp3"
    // becomes "#Music/a.mp3", and the cover is handled the same way.
    registerVolumeRoot("/media/dj/STICK/");
    const StoredCase cases[] = {
        {"/media/dj/STICK/Music/a.mp3", "#Music/a.mp3", "#Music", "#", "#Covers/a.jpg"},
        // At the volume root the folder lacks the final "/" and stays.
        {"/media/dj/STICK/a.mp3", "#a.mp3", "/media/dj/STICK", "#", "#Covers/a.jpg"},
    };
    for (const StoredCase& c : cases) {
        Track track(QFileInfo(QString::fromUtf8(c.path)), false, false);
        track.setColumn(COLUMN_coverimage, "/media/dj/STICK/Covers/a.jpg");
        track.Set_Path_is_relative(true);
        EXPECT_EQ(track.absolutepath_2_db(), c.absolutePath) << c.path;
        EXPECT_EQ(track.filepath_2_db(), c.filePath) << c.path;
        EXPECT_EQ(track.drive_2_db(), c.drive) << c.path;
        EXPECT_EQ(track.coverimage_2_db(), c.cover) << c.path;

        // The snapshot gives the same stored forms as the track it was taken from.
        const TrackSnapshot copy = track.snapshot();
        EXPECT_EQ(copy.absolutepath_2_db(), c.absolutePath) << c.path;
        EXPECT_EQ(copy.filepath_2_db(), c.filePath) << c.path;
        EXPECT_EQ(copy.drive_2_db(), c.drive) << c.path;
        EXPECT_EQ(copy.coverimage_2_db(), c.cover) << c.path;

        // With the relative flag off, the stored forms are the plain paths.
        track.Set_Path_is_relative(false);
        EXPECT_EQ(track.absolutepath_2_db(), QString::fromUtf8(c.path));
        EXPECT_EQ(track.drive_2_db(), "/media/dj/STICK/");
    }

    // A relative track without a Drive keeps its texts (no "#" between letters).
    Track loaded(true);
    // Track(true) has no Drive here, so there is nothing to replace and the texts are stored
    // unchanged.
    loaded.setColumn(COLUMN_absolute_path, "/x/a.mp3");
    loaded.Set_Path_is_relative(true);
    EXPECT_EQ(loaded.absolutepath_2_db(), "/x/a.mp3");
    EXPECT_EQ(loaded.drive_2_db(), "");
}

} // namespace

// Which files are tracks and which playlists, and where a new playlist file goes.
#include "library/models/types/playlist_formats.h"
#include "library/models/types/supported_files.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using namespace dj::dbase;

TEST(SupportedFiles, ListsTheSuffixesInTypeIndexOrder)
{
    // Calling it twice must still give each suffix only once.
    initSupportedExtentions();
    initSupportedExtentions();
    EXPECT_EQ(getTrackStringList(),
              QStringList({"mp3", "ogg", "aac", "wav", "aiff", "aif", "aifc", "m4a", "wma"}));
}

struct TrackCase {
    const char* path;
    bool isTrack;
};

TEST(SupportedFiles, IsTrackComparesTheLowerCasedSuffix)
{
    // Only the suffix of the last path part counts, compared in lower case. So "folder.mp3/x" and
    // "a.mp3.txt" are not tracks, and neither is an unsupported suffix or an empty path.
    const TrackCase cases[] = {
        {"/music/Track.MP3", true},      {"/music/a.mp3", true},
        {"/music/b.Aif", true},          {"/music/c.wma", true},
        {"/music/archive.flac", false},  {"/music/no-suffix", false},
        {"/music/folder.mp3/x", false},  {"/music/a.mp3.txt", false},
        {"list.m3u", false},             {"", false},
    };
    for (const TrackCase& c : cases)
        EXPECT_EQ(isTrack(QString::fromUtf8(c.path)), c.isTrack) << c.path;
}

TEST(SupportedFiles, SuffixTestIsCaseSensitive)
{
    // This check takes a bare suffix without a dot and does not fold case.
    EXPECT_TRUE(isSuppordetExtension("mp3"));
    EXPECT_FALSE(isSuppordetExtension("MP3"));
    EXPECT_FALSE(isSuppordetExtension(".mp3"));
    EXPECT_FALSE(isSuppordetExtension(""));
}

struct FormatCase {
    const char* name;
    int format;
};

TEST(PlaylistFormats, FormatOfTheSuffixCaseSensitive)
{
    // The expected index is 0 for m3u and m3u8, 1 for pls and 2 for xspf. Any other suffix,
    // including the upper-case spellings, gives 3.
    const FormatCase cases[] = {
        {"list.m3u", 0}, {"list.m3u8", 0}, {"list.pls", 1}, {"list.xspf", 2},
        {"list.M3U", 3}, {"list.PLS", 3},  {"list.txt", 3}, {"list", 3},
        {"/a/b/list.m3u", 0},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(getFormat(QFileInfo(QString::fromUtf8(c.name))), c.format) << c.name;
    EXPECT_EQ(getFormatStringList(), QStringList({"m3u", "pls", "xspf"}));
}

class NewPlaylistFile : public ::testing::Test {
protected:
    // The Playlists folder under the home directory is removed before and after each test, so no
    // test sees another test's files.
    void SetUp() override { QDir(folder()).removeRecursively(); }
    void TearDown() override { QDir(folder()).removeRecursively(); }

    static QString folder() { return QDir::homePath() + QStringLiteral("/Playlists"); }
    static void touch(const QString& name)
    {
        QDir().mkpath(folder());
        QFile file(folder() + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
};

TEST_F(NewPlaylistFile, FirstNumberWhenTheFolderIsMissing)
{
    EXPECT_EQ(newPlaylistFilePath("m3u").filePath(), folder() + "/Playlist_1.m3u");
    // Computing the path must not create the folder.
    EXPECT_FALSE(QFileInfo::exists(folder()));
}

TEST_F(NewPlaylistFile, FirstFreeNumberForTheSuffix)
{
    touch("Playlist_1.m3u");
    touch("Playlist_2.m3u");
    touch("Playlist_4.m3u");
    // The lowest unused number is taken, filling the gap at 3. Numbers are counted per suffix, so
    // pls starts again at 1.
    EXPECT_EQ(newPlaylistFilePath("m3u").filePath(), folder() + "/Playlist_3.m3u");
    EXPECT_EQ(newPlaylistFilePath("pls").filePath(), folder() + "/Playlist_1.pls");
}

} // namespace

// Where a playlist of the library database is written.
#include "library/db/track/playlist_path.h"

#include "app/base/folders.h"

#include <gtest/gtest.h>

namespace {

using namespace dj::dbase;

TEST(PlaylistPath, UserFolderPlaylistNameAndFormatSuffix)
{
    const QString folder = dj::get_user_directory() + QStringLiteral("/Playlist/");
    const std::pair<int, const char*> cases[] = {
        {0, "Party.m3u"}, {1, "Party.pls"}, {2, "Party.xspf"}, {3, "Party"}, {5, "Party"}, {-1, "Party"},
    };
    for (const auto& [format, name] : cases)
        EXPECT_EQ(createPlaylistPath("Party", format), folder + QString::fromUtf8(name)) << format;
}

// A typed name never leaves the playlist folder: its separators become "_";
// its control characters are left out.
TEST(PlaylistPath, SeparatorsInTheNameStayInsideThePlaylistFolder)
{
    const QString folder = dj::get_user_directory() + QStringLiteral("/Playlist/");
    const std::pair<const char*, const char*> cases[] = {
        {"Sets\\Friday", "Sets_Friday.m3u"}, {"../x", ".._x.m3u"},         {"a/b", "a_b.m3u"},
        {"/etc/passwd", "_etc_passwd.m3u"},  {"..\\..\\y", ".._.._y.m3u"}, {"Warm up", "Warm up.m3u"},
        {"a\nb\r\tc\x7f", "abc.m3u"},
    };
    for (const auto& [name, file] : cases)
        EXPECT_EQ(createPlaylistPath(QString::fromUtf8(name), 0), folder + QString::fromUtf8(file)) << name;
}

} // namespace

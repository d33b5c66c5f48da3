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
    // The name is used as it stands, backslashes becoming "/".
    EXPECT_EQ(createPlaylistPath("Sets\\Friday", 0), folder + "Sets/Friday.m3u");
}

} // namespace

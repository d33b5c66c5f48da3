// A failed write never cuts an existing playlist short: the writers answer
// false and leave the old file byte for byte as it was.
#include "library/playlists/m3u_playlist.h"
#include "library/playlists/pls_playlist.h"
#include "library/playlists/xspf_playlist.h"
#include "playlist_test_support.h"

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace dj::dbase;
using namespace playlist_test;

class PlaylistWriteSafety : public PlaylistFolder {
protected:
    static TrackList manyTracks()
    {
        TrackList tracks;
        for (int i = 0; i < 400; ++i)
            tracks.append(makeTrack(QStringLiteral("/music/a rather long folder name/track %1.mp3").arg(i),
                                    QStringLiteral("Title %1").arg(i), QStringLiteral("200")));
        return tracks;
    }

    // Runs `save` in a child process whose files may not grow beyond 4 KiB
    // (SIGXFSZ ignored, so the write fails with EFBIG); the child's exit
    // status is 0 when `save` answered false.
    static int saveUnderSizeLimit(const std::function<bool()>& save)
    {
        const pid_t child = fork();
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{4096, 4096};
            setrlimit(RLIMIT_FSIZE, &limit);
            _exit(save() ? 1 : 0);
        }
        int status = -1;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(PlaylistWriteSafety, AWriteStoppedByTheFileSizeLimitKeepsTheOldPlaylist)
{
    const QByteArray old = "#EXTM3U\n#EXTINF:1,old\n/music/old.mp3\n";
    const QString m3u = file(QStringLiteral("kept.m3u"));
    const QString pls = file(QStringLiteral("kept.pls"));
    const QString xspf = file(QStringLiteral("kept.xspf"));
    for (const QString& path : {m3u, pls, xspf})
        writeBytes(path, old);

    EXPECT_EQ(saveUnderSizeLimit([&] { return M3UPlaylist(manyTracks()).save(QFileInfo(m3u), false); }), 0);
    EXPECT_EQ(saveUnderSizeLimit([&] { return PLSPlaylist(manyTracks()).save(QFileInfo(pls), false); }), 0);
    EXPECT_EQ(saveUnderSizeLimit([&] { return XSPFPlaylist(manyTracks()).savePlaylist(QFileInfo(xspf), false); }), 0);
    for (const QString& path : {m3u, pls, xspf})
        EXPECT_EQ(fileBytes(path), old) << path.toStdString();
    // No temporary file is left beside them.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files).size(), 3);
}

// A playlist small enough to sit in the write buffer (above the 4 KiB limit,
// below the buffer's size) is refused only when the buffer is flushed.
TEST_F(PlaylistWriteSafety, ASmallWriteRefusedAtTheFlushKeepsTheOldPlaylist)
{
    TrackList tracks = manyTracks();
    tracks.erase(tracks.begin() + 80, tracks.end());
    const QByteArray old = "#EXTM3U\n#EXTINF:1,old\n/music/old.mp3\n";
    const QString m3u = file(QStringLiteral("small.m3u"));
    writeBytes(m3u, old);
    ASSERT_TRUE(M3UPlaylist(tracks).save(QFileInfo(file(QStringLiteral("probe.m3u"))), false));
    const qint64 size = QFileInfo(file(QStringLiteral("probe.m3u"))).size();
    ASSERT_GT(size, 4096);
    ASSERT_LT(size, 16384);
    ASSERT_TRUE(QFile::remove(file(QStringLiteral("probe.m3u"))));

    EXPECT_EQ(saveUnderSizeLimit([&] { return M3UPlaylist(tracks).save(QFileInfo(m3u), false); }), 0);
    EXPECT_EQ(fileBytes(m3u), old);
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files).size(), 1);
}

TEST_F(PlaylistWriteSafety, AReadOnlyPlaylistIsRefused)
{
    const QByteArray old = "#EXTM3U\n/music/old.mp3\n";
    const QString path = file(QStringLiteral("locked.m3u"));
    writeBytes(path, old);
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner));
    if (QFileInfo(path).isWritable())
        GTEST_SKIP() << "running with rights that ignore file permissions";
    const TrackList tracks{makeTrack(QStringLiteral("/music/new.mp3"))};
    MessageCapture messages;
    EXPECT_FALSE(M3UPlaylist(tracks).save(QFileInfo(path), false));
    EXPECT_FALSE(PLSPlaylist(tracks).save(QFileInfo(path), false));
    EXPECT_FALSE(XSPFPlaylist(tracks).savePlaylist(QFileInfo(path), false));
    EXPECT_EQ(fileBytes(path), old);
    EXPECT_TRUE(MessageCapture::lines().first().startsWith(QStringLiteral("Unable to write to playlist ")));
}

TEST_F(PlaylistWriteSafety, AFolderInPlaceOfTheFileIsRefused)
{
    QDir().mkpath(file(QStringLiteral("folder.m3u")));
    EXPECT_FALSE(M3UPlaylist(TrackList()).save(QFileInfo(file(QStringLiteral("folder.m3u"))), false));
    EXPECT_TRUE(QFileInfo(file(QStringLiteral("folder.m3u"))).isDir());
}

} // namespace

// libFuzzer entry for one playlist reader (built with clang only): the build
// names the body's check in PLAYLIST_FUZZ_CHECK (checkM3u, checkPls or
// checkXspf, or checkItunes for the iTunes library reader), one target per
// reader.
#include "library/playlists/fuzz/itunes_fuzz_body.h"
#include "library/playlists/fuzz/playlist_fuzz_body.h"

#include <QtCore/QDir>

#include <cstdlib>

namespace {
void ignorePlaylistMessages(QtMsgType, const QMessageLogContext&, const QString&) {}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qInstallMessageHandler(ignorePlaylistMessages);
    // Every input is written and read back as files: in memory where the
    // machine offers a memory file system, so that syncing the saved
    // playlists does not bound the run.
    if (QDir(QStringLiteral("/dev/shm")).exists())
        qputenv("TMPDIR", "/dev/shm");
    // The track records ask for the program's folders: a home of its own.
    static QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!playlist_fuzz::PLAYLIST_FUZZ_CHECK(data, size))
        std::abort();
    return 0;
}

// libFuzzer entry for one playlist reader (built with clang only): the build
// names the body's check in PLAYLIST_FUZZ_CHECK (checkM3u, checkPls or
// checkXspf), one target per reader.
#include "library/playlists/fuzz/playlist_fuzz_body.h"

#include <cstdlib>

namespace {
void ignorePlaylistMessages(QtMsgType, const QMessageLogContext&, const QString&) {}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qInstallMessageHandler(ignorePlaylistMessages);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!playlist_fuzz::PLAYLIST_FUZZ_CHECK(data, size))
        std::abort();
    return 0;
}

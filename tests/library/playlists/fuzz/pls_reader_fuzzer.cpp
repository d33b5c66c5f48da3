// libFuzzer entry for the PLS playlist reader (built with clang only).
#include "library/playlists/fuzz/playlist_fuzz_body.h"

#include <cstdlib>

namespace {
void ignoreMessages(QtMsgType, const QMessageLogContext&, const QString&) {}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qInstallMessageHandler(ignoreMessages);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!playlist_fuzz::checkPls(data, size))
        std::abort();
    return 0;
}

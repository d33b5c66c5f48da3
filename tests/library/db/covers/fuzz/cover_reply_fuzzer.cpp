// libFuzzer entry for the reading of the cover service's replies (built with
// clang only).
#include "library/db/covers/fuzz/cover_reply_fuzz_body.h"

#include <cstdlib>

namespace {
void ignoreMessages(QtMsgType, const QMessageLogContext&, const QString&) {}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qInstallMessageHandler(ignoreMessages);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!cover_fuzz::checkReply(data, size))
        std::abort();
    return 0;
}

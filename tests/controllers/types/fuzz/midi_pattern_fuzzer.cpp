// libFuzzer entry for the controller message patterns (built with clang only).
#include "controllers/types/fuzz/midi_pattern_fuzz_body.h"

#include <cstdlib>

namespace {
void ignorePatternMessages(QtMsgType, const QMessageLogContext&, const QString&) {}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qInstallMessageHandler(ignorePatternMessages);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!midi_pattern_fuzz::checkInput(data, size))
        std::abort();
    return 0;
}

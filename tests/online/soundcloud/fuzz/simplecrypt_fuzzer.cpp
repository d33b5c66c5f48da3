// libFuzzer entry for the credential scrambler's reading (built with clang
// only).
#include "online/soundcloud/fuzz/simplecrypt_fuzz_body.h"

#include <QtCore/QtGlobal>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The reader's warnings ("Invalid version ...") would drown the fuzzer's
    // own lines.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!simplecrypt_fuzz::checkInput(data, size))
        std::abort();
    return 0;
}

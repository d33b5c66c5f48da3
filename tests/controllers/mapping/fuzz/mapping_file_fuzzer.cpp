// libFuzzer entry for the mapping file readers (built with clang only).
#include "controllers/mapping/fuzz/mapping_file_fuzz_body.h"

#include <QtCore/QCoreApplication>

#include <cstdlib>

namespace {
void ignoreReaderMessages(QtMsgType, const QMessageLogContext&, const QString&) {}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    new QCoreApplication(*argc, *argv);
    qInstallMessageHandler(ignoreReaderMessages);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!mapping_file_fuzz::checkInput(data, size))
        std::abort();
    return 0;
}

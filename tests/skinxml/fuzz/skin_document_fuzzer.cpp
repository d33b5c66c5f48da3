// libFuzzer entry for the skin document's reader and writer (built with
// clang only).
#include "skinxml/fuzz/skin_document_fuzz_body.h"

#include <QtGui/QGuiApplication>

#include <cstdlib>

namespace {
void ignoreReaderMessages(QtMsgType, const QMessageLogContext&, const QString&) {}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);
    qInstallMessageHandler(ignoreReaderMessages);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!skin_document_fuzz::checkInput(data, size))
        std::abort();
    return 0;
}

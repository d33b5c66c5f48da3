// libFuzzer entry for the keyboard shortcut file reader (built with clang
// only). Key texts need a GUI application: an offscreen one is made first.
#include "settings/fuzz/keyboard_file_fuzz_body.h"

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
    if (!keyboard_file_fuzz::checkInput(data, size))
        std::abort();
    return 0;
}

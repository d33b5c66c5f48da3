// libFuzzer entry for the SoundCloud account client's answer reading (built
// with clang only).
#include "online/soundcloud/fuzz/soundcloud_profile_fuzz_body.h"

#include <QtGui/QGuiApplication>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Pictures need a GUI application; no window is ever shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The client's debug lines would drown the fuzzer's own.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!soundcloud_profile_fuzz::checkInput(data, size))
        std::abort();
    return 0;
}

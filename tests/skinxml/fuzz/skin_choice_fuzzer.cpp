// libFuzzer entry for the choice of a skin file (built with clang only). The
// settings live in a temporary home and are never written.
#include "skinxml/fuzz/skin_choice_fuzz_body.h"

#include <QtGui/QGuiApplication>

#include <cstdlib>

namespace {
void ignoreChoiceMessages(QtMsgType, const QMessageLogContext&, const QString&) {}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    dj::settings_manager::set_read_only(true);
    new QGuiApplication(*argc, *argv);
    qInstallMessageHandler(ignoreChoiceMessages);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!skin_choice_fuzz::checkInput(data, size))
        std::abort();
    return 0;
}

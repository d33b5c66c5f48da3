// libFuzzer entry for the merge of another library file (built with clang
// only): each input is the other file, merged into a fresh library in a home
// folder of the target's own.
#include "library/db/fuzz/library_merge_fuzz_body.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>

#include <cstdlib>

namespace {
void ignoreMessages(QtMsgType, const QMessageLogContext&, const QString&) {}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qInstallMessageHandler(ignoreMessages);
    // In memory where the machine offers it: every input writes databases.
    if (QDir(QStringLiteral("/dev/shm")).exists())
        qputenv("TMPDIR", "/dev/shm");
    static QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!merge_fuzz::checkMerge(data, size))
        std::abort();
    return 0;
}

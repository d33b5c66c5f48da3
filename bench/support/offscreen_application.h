#pragma once
// An offscreen widget application for benchmarks, made on first call, whose
// settings and user folders live in a temporary folder.
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

namespace orvane::bench {

inline void ensureOffscreenApplication()
{
    if (QCoreApplication::instance())
        return;
    static QTemporaryDir home;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, home.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "orvane_bench";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

}  // namespace orvane::bench

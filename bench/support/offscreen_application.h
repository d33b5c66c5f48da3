#pragma once
// The widget application of a benchmark: offscreen, with the settings and
// user folders in a temporary folder that lives as long as the process.
// Made once; later calls do nothing.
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

#pragma once
// The deck benchmarks' application: a QCoreApplication whose settings and
// user folder live in a temporary folder, and the no-sound device at `rate`.
// Made once per process.
#include "platform/sound/sound.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>

namespace orvane::bench {

inline void ensureDeckApplication(int rate)
{
    if (QCoreApplication::instance())
        return;
    static QTemporaryDir home;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, home.path().toLocal8Bit());
    static int argc = 1;
    static char name[] = "deck_bench";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
    snd::deviceInit(snd::kNoSoundDevice, rate);
}

}  // namespace orvane::bench

#pragma once
// Points HOME and the XDG folders at a temporary folder kept for the whole
// process, so that what a benchmark stores (settings, caches) never reaches
// the user's own folders. Call it before the application object is made.
#include <QtCore/QTemporaryDir>
#include <QtCore/QtGlobal>

namespace orvane::bench {

inline void isolateBenchHome()
{
    static QTemporaryDir home;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, home.path().toLocal8Bit());
}

}  // namespace orvane::bench

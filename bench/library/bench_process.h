#pragma once
// What the library benchmarks share about their own process: its resident
// memory, and an application object with a home folder of its own.
#include "library/db/volume_listing.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <unistd.h>

#include <cstdio>
#include <memory>

namespace orvane::bench {

// The process's resident memory in kilobytes (0 when it cannot be read).
inline double residentKilobytes()
{
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / 1024.0;
}

// On the first call: a QCoreApplication named `application`, HOME and the
// configuration folder in a temporary folder, and no removable volumes.
inline void useBenchHome(const char* application)
{
    static int argc = 1;
    static QByteArray name(application);
    static char* argv[] = {name.data(), nullptr};
    static QCoreApplication app(argc, argv);
    static std::unique_ptr<QTemporaryDir> home;
    if (home)
        return;
    home = std::make_unique<QTemporaryDir>();
    dj::dbase::setVolumeLister([] { return QStringList(); });
    qputenv("HOME", QFile::encodeName(home->path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home->path() + QStringLiteral("/.config")));
}

}  // namespace orvane::bench

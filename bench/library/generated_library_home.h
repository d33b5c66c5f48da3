#pragma once
// A home folder of its own for each library size, holding the main library
// database filled by fillLibraryDatabase (made once per size and process);
// the library benchmarks load it with LoadTracksFromDb.
#include "library_database_generator.h"

#include "library/db/playlist_database.h"
#include "library/db/volume_listing.h"

#include "app/base/folders.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <functional>
#include <map>
#include <memory>

namespace orvane::bench {

inline QString generatedLibraryFile() { return dj::get_user_directory() + QStringLiteral("/ORVANE.db"); }

// Points HOME at the home of `tracks`, generating its library on the first
// call; false when the library could not be written. The first call also
// makes the process's QCoreApplication, named `application`.
inline bool prepareGeneratedLibrary(int tracks, const char* application)
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> homes;
    static std::map<int, bool> ready;
    static int argc = 1;
    static QByteArray name(application);
    static char* argv[] = {name.data(), nullptr};
    static QCoreApplication app(argc, argv);
    dj::dbase::setVolumeLister([] { return QStringList(); });
    auto& home = homes[tracks];
    const bool made = home != nullptr;
    if (!made)
        home = std::make_unique<QTemporaryDir>();
    qputenv("HOME", QFile::encodeName(home->path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home->path() + QStringLiteral("/.config")));
    if (!made) {
        dj::dbase::HPlaylistDatabase* library = dj::dbase::HPlaylistDatabase::getInstance();
        library->CheckDatabase(generatedLibraryFile());
        ready[tracks] = fillLibraryDatabase(*library->MainDatabasePtr(), tracks);
        dj::dbase::HPlaylistDatabase::Cleanup(nullptr, nullptr);
    }
    return ready[tracks];
}

// Cleans the library object up and loads the generated library of `tracks`
// into a fresh one (`beforeLoad`, when given, first works on the ready
// file); false when the file could not be made or the load gave another
// number of tracks.
inline bool loadGeneratedLibrary(int tracks, const char* application, const std::function<bool()>& beforeLoad = {})
{
    dj::dbase::HPlaylistDatabase::Cleanup(nullptr, nullptr);
    if (!prepareGeneratedLibrary(tracks, application) || (beforeLoad && !beforeLoad()))
        return false;
    dj::dbase::HPlaylistDatabase* library = dj::dbase::HPlaylistDatabase::getInstance();
    library->MainDatabasePtr();
    library->LoadTracksFromDb(nullptr, nullptr);
    return library->m_allTracksSize() == tracks;
}

}  // namespace orvane::bench

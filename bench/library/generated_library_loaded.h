#pragma once
// A generated library of `tracks` tracks written into the main database of
// the current HOME's user folder and loaded into a fresh library object,
// for benchmarks and pictures that make their own QApplication (the helpers
// of generated_library_home.h make a QCoreApplication).
#include "library_database_generator.h"

#include "library/db/playlist_database.h"
#include "library/db/volume_listing.h"

#include "app/base/folders.h"

namespace orvane::bench {

// False when the database could not be written or the load gave another
// number of tracks.
inline bool generateAndLoadLibrary(int tracks)
{
    dj::dbase::setVolumeLister([] { return QStringList(); });
    dj::dbase::HPlaylistDatabase* library = dj::dbase::HPlaylistDatabase::getInstance();
    library->CheckDatabase(dj::get_user_directory() + QStringLiteral("/ORVANE.db"));
    if (!fillLibraryDatabase(*library->MainDatabasePtr(), tracks))
        return false;
    dj::dbase::HPlaylistDatabase::Cleanup(nullptr, nullptr);
    library = dj::dbase::HPlaylistDatabase::getInstance();
    library->MainDatabasePtr();
    library->LoadTracksFromDb(nullptr, nullptr);
    return library->m_allTracksSize() == tracks;
}

}  // namespace orvane::bench

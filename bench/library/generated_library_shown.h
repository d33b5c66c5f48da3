#pragma once
// The generated library of the widget benchmarks: made once per process in
// the offscreen application's temporary user folder, loaded, tag reading
// switched off and every track shown as list 0.
#include "generated_library_loaded.h"

#include "support/offscreen_application.h"

namespace orvane::bench {

// False when the library could not be made or list 0 does not hold it whole.
// The track count of the first call holds for the process.
inline bool generatedLibraryShown(int tracks)
{
    static const bool ready = [tracks] {
        ensureOffscreenApplication();
        if (!generateAndLoadLibrary(tracks))
            return false;
        dj::dbase::HPlaylistDatabase* db = dj::dbase::HPlaylistDatabase::getInstance();
        dj::dbase::HPlaylistDatabase::setProcessTracksHook([](const QStringList&, bool) { return false; });
        db->setTrackList(0, db->m_allTracksValues());
        return db->trackList(0).size() == tracks;
    }();
    return ready;
}

}  // namespace orvane::bench

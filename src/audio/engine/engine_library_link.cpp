/*
 * Gives the engine access to the library without holding it: each call looks up the library's
 * existing instance at that moment and forwards to it. When there is no instance, reads return an
 * empty AUDIOTrackInfo, a null TrackPtr or false, and writes do nothing.
 */
#include "audio/engine/engine_library_link.h"

#include "library/db/playlist_database.h"

namespace dj::audio {

namespace {
dbase::HPlaylistDatabase* library() { return dbase::HPlaylistDatabase::existingInstance(); }
}  // namespace

// The analyse flag, channel and priority go unchanged to the library, so a missing library also
// means no analysis is queued.
AUDIOTrackInfo EngineLibraryLink::GetMediaInfo(const QString& path, bool analyse, int channel,
                                               enAnalyzePriority priority)
{
    dbase::HPlaylistDatabase* lib = library();
    return lib ? lib->GetMediaInfo(path, analyse, channel, priority) : AUDIOTrackInfo{};
}

dbase::TrackPtr EngineLibraryLink::trackByPath(const QString& path)
{
    dbase::HPlaylistDatabase* lib = library();
    return lib ? lib->m_allTracksValue(path) : dbase::TrackPtr{};
}

bool EngineLibraryLink::containsTrack(const QString& path)
{
    dbase::HPlaylistDatabase* lib = library();
    return lib && lib->m_allTracksContains(path);
}

void EngineLibraryLink::insertTrack(const QString& path, dbase::TrackPtr track)
{
    if (dbase::HPlaylistDatabase* lib = library())
        lib->m_allTracksInsert(path, track);
}

void EngineLibraryLink::saveTrack(dbase::TrackPtr track)
{
    if (dbase::HPlaylistDatabase* lib = library())
        lib->SaveTrackToDB(track);
}

void EngineLibraryLink::saveSample(const QString& path)
{
    if (dbase::HPlaylistDatabase* lib = library())
        lib->SaveSampleToDB(path);
}

}  // namespace dj::audio

#include "moc_engine_library_link.cpp"

// The recorder's link to the library: a kept sampler recording becomes a
// track and a listed sample.
#include "audio/engine/engine_controller.h"

#include "library/db/playlist_database.h"
#include "library/db/track/track.h"

#include <QtCore/QFileInfo>

namespace dj::audio {

void BassControl::listSampleRecording(const QString& path)
{
    dbase::HPlaylistDatabase* lib = library();
    if (!lib || lib->m_allTracksContains(path))
        return;
    const dbase::TrackPtr track(new dbase::Track(QFileInfo(path), true, false));
    lib->m_allTracksInsert(path, track);
    lib->SaveTrackToDB(track);
    lib->SaveSampleToDB(path);
}

void BassControl::connectRecorderToLibrary()
{
    m_recorder.setLibraryAdder([](const QString& path) { listSampleRecording(path); });
}

}  // namespace dj::audio

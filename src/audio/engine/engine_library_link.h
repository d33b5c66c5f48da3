#pragma once
// The deck's library link over the library object the start-up made
// (HPlaylistDatabase::existingInstance()). Without a library every call
// answers an empty record and changes nothing. The engine installs it when it
// is built and re-emits the library's `database` notices through it.
#include "audio/deck/deck_library_link.h"

namespace dj::audio {

class EngineLibraryLink : public DeckLibraryLink {
    Q_OBJECT
public:
    using DeckLibraryLink::DeckLibraryLink;

    dj::AUDIOTrackInfo GetMediaInfo(const QString& path, bool analyse, int channel,
                                    dj::enAnalyzePriority priority) override;
    dj::dbase::TrackPtr trackByPath(const QString& path) override;
    bool containsTrack(const QString& path) override;
    void insertTrack(const QString& path, dj::dbase::TrackPtr track) override;
    void saveTrack(dj::dbase::TrackPtr track) override;
    void saveSample(const QString& path) override;
};

}  // namespace dj::audio

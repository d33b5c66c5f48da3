#pragma once
// What the deck's sample slots need of the track library, which lies beside
// the deck and cannot be linked from it: the engine implements this link over
// its library object and installs it before it makes the decks. Every slot
// listens to `send_ui_action` for the library's `database` notices, which
// the engine re-emits through it.
//
// Without an installed link (the deck's own tests) a slot gets an empty
// record for every file and queues nothing.
#include "app/vocabulary/control_value.h"
#include "audio/engine/types/audio_track_info.h"
#include "dsp/analysis/analyze_request.h"
#include "library/db/track/track.h"

#include <QtCore/QObject>
#include <QtCore/QString>

namespace dj::audio {

class DeckLibraryLink : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~DeckLibraryLink() override;

    // The link slots use from now on (null: none). The caller keeps it alive
    // until it installs null; slots made before keep no connection to it.
    static void install(DeckLibraryLink* link);
    static DeckLibraryLink* installed();

    // The library's record of a file; with `analyse` the file is queued for
    // analysis for `channel` at `priority`.
    virtual dj::AUDIOTrackInfo GetMediaInfo(const QString& path, bool analyse, int channel,
                                            dj::enAnalyzePriority priority) = 0;
    // The library's track of a path; null when it holds none.
    virtual dj::dbase::TrackPtr trackByPath(const QString& path) = 0;
    virtual bool containsTrack(const QString& path) = 0;
    virtual void insertTrack(const QString& path, dj::dbase::TrackPtr track) = 0;
    virtual void saveTrack(dj::dbase::TrackPtr track) = 0;
    // Lists the path among the samples.
    virtual void saveSample(const QString& path) = 0;

signals:
    void send_ui_action(dj::UIActionEnum action, int channel, dj::control_value value);
};

}  // namespace dj::audio

// The engine's reports as the library takes them in: cue changes, BPM and
// beat grids of the decks, media information read for the library, finished
// recordings and the automix advance.
#include "library/db/media_info_columns.h"
#include "library/db/playlist_database.h"

#include "app/base/universal_separators.h"
#include "audio/engine/types/audio_cue.h"
#include "audio/engine/types/audio_media_info.h"
#include "audio/engine/types/audio_record.h"
#include "audio/engine/types/bpm_results.h"

#include <QtCore/QFileInfo>

namespace dj::dbase {

namespace {

// The payload as T: its own type, else the variant's conversion, else an
// empty record (whose empty path makes every operation do nothing).
template <typename T>
T payload(const QVariant& value)
{
    return value.value<T>();
}

// The `database` notice: the track of the path changed.
control_value trackChangedValue(const QString& path)
{
    control_value value;
    value.kind = VALUE_auto;
    value.text = path;
    value.extra = QVariant(0);
    return value;
}

}  // namespace

void HPlaylistDatabase::received_audio_property_changed(AUDIOEnum property, int channel, QVariant value)
{
    switch (property) {
    case AUDIO_cue_set: UpdateTrackCues(payload<AudioCue>(value)); break;
    case AUDIO_cue_deleted: DeleteTrackCue(payload<AudioCue>(value)); break;
    case AUDIO_media_info: {
        const auto info = payload<AudioMediaInfo>(value);
        UpdateTrackBPM(info.path, info.bpm, -1);
        if (!info.path.isEmpty())
            emit send_ui_action(ACTION_database, channel, trackChangedValue(info.path));
        break;
    }
    case AUDIO_bpm_results: {
        const auto results = payload<AUDIOBPMResults>(value);
        UpdateTrackBeats(results);
        if (!results.path.isEmpty())
            emit send_ui_action(ACTION_database, channel, trackChangedValue(results.path));
        break;
    }
    case AUDIO_media_info_read: {
        // Under the path the library gave the engine, unconverted; in memory
        // only.
        const auto info = payload<AudioMediaInfo>(value);
        if (const TrackPtr track = info.path.isEmpty() ? TrackPtr() : m_allTracksValue(info.path))
            track->setColumns(mediaInfoColumns(info));
        break;
    }
    case AUDIO_record: {
        const auto record = payload<AudioRecord>(value);
        if (record.recording == 0)
            CreateRecordTrack(record.path);
        break;
    }
    case AUDIO_automix_next: SetNextTrack(); break;
    default: break;
    }
}

void HPlaylistDatabase::CreateRecordTrack(QString path)
{
    // No file, no track: a recording given up is removed before it is reported.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    const QString tablePath = toUniversalSeparators(path);
    TrackPtr track = m_allTracksValue(tablePath);
    if (!track) {
        // Into the table before the tag read: the read merges only into the
        // table's tracks, and a later listing of the recordings finds it.
        track = m_allTracksInsertNew(TrackPtr(new Track(QFileInfo(tablePath), false, true)));
    }
    ProcessTracks({track->column(COLUMN_absolute_path)}, false);
    UpdateTracksToSave({track});
}

}  // namespace dj::dbase

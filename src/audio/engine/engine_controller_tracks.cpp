// Command handlers: track loading, library and automix.
#include "audio/engine/engine_controller.h"

#include "app/base/app_settings.h"
#include "app/base/sys_clock.h"
#include "audio/deck/deck_stream.h"
#include "audio/deck/refused_media_type.h"
#include "audio/engine/types/analyze_data.h"
#include "audio/engine/types/audio_media_info.h"
#include "library/db/playlist_database.h"
#include "library/models/tags/tags_management.h"

#include <QtCore/QDebug>
#include <QtCore/QFileInfo>

namespace dj::audio {

namespace {

constexpr int kTrackLoadErrorPriority = 95;
constexpr int kMixErrorPriority = 90;
constexpr int kPrelistenEnded = 1;
constexpr int kAnalysisFinished = 2;

} // namespace

void BassControl::trackAction(UIActionEnum action, int channel, BassStream* deck, control_value& value)
{
    switch (action) {
    case ACTION_mix_load:
        if (deck)
            received_ui_action(ACTION_load, channel, value);
        else
            reportMixInProgress(channel);
        break;
    case ACTION_load:
        loadTrack(channel, deck, value.text);
        break;
    case ACTION_get_media_info:
        readMediaInfo(value.text);
        break;
    case ACTION_database:
        // The decks' sample slots follow the library's notices too.
        emit m_libraryLink.send_ui_action(action, channel, value);
        databaseReport(channel, deck, value);
        break;
    case ACTION_file_prelisten:
        prelistenFile(channel, value.text);
        break;
    case ACTION_stop_analyze_file:
        // The engine runs no analysis of its own: the library's queue does.
        break;
    case ACTION_mix_best_song:
        emit send_audio_property_changed(AUDIO_mix_best_song, 0, 0);
        break;
    case ACTION_load_best_song:
        emit send_audio_property_changed(AUDIO_load_best_song, channel, 0);
        break;
    case ACTION_mix:
    case ACTION_automix:
    case ACTION_automix_prepare_next:
    case ACTION_automix_config:
    case ACTION_automix_continue:
        automixAction(action, channel, deck, value);
        break;
    default:
        break;
    }
}

void BassControl::reportMixInProgress(int channel)
{
    const UIDJError message{DJERROR_automix, tr("Mix already in progress."), kMixErrorPriority, channel};
    emit send_error(DJERROR_automix, channel, QVariant::fromValue(message));
}

void BassControl::readMediaInfo(const QString& path)
{
    AudioMediaInfo info;
    TagsManagement().readTags(path, &info, false);
    emit send_audio_property_changed(AUDIO_media_info_read, 0, QVariant::fromValue(info));
}

// Library files are prelistened on deck 1's player, whatever the channel.
void BassControl::prelistenFile(int channel, const QString& path)
{
    if (path.isEmpty()) {
        emit send_audio_property_changed(AUDIO_file_prelisten, channel, kPrelistenEnded);
        return;
    }
    m_decks[0]->PrelistenTrack(path);
    UpdateMonitorVolumes();
}

void BassControl::loadTrack(int channel, BassStream* deck, const QString& path)
{
    logLoadStep(QStringLiteral("load started"));
    if (!deck || !QFileInfo::exists(path))
        return;
    if (isRefusedMediaType(path)) {
        const UIDJError message{DJERROR_track_load, tr("Unsupported file format."), kTrackLoadErrorPriority, channel};
        emit send_error(DJERROR_track_load, channel, QVariant::fromValue(message));
        return;
    }
    // The library object exists already: the start-up made it in the GUI thread.
    dbase::HPlaylistDatabase* library = dbase::HPlaylistDatabase::existingInstance();
    if (!library)
        return;
    const AUDIOTrackInfo info = library->GetMediaInfo(path, false, -1, ANALYZE_background);
    library->RestartAnalyze(deck->getId(), true);
    if (!info.mediaInfoRead)
        library->GetMediaInfo(path, true, deck->getId(), ANALYZE_urgent);
    const QMap<int, AudioCue> cues = library->GetTrackCueInfo(path);
    if (!deck->OpenStream(path, info))
        return;
    // The deck has decoded the whole file's length: the library's may be the
    // tag reader's estimate.
    library->SetExactLength(path, deck->getOriginalLength());
    library->UpdateTrackPlayCount(path);
    for (const AudioCue& cue : cues) {
        deck->setCue(cue.number, cue.seconds);
        deck->setCueName(cue.number, cue.name);
    }
    if (info.mediaInfoRead && dj::global_settings.general.get().auto_cue_first_beat) {
        // An analysed track without beats ends the load here.
        if (info.bpmResults.beats.isEmpty())
            return;
        cueFirstBeat(deck, info);
    }
    const bool deckChannel = channel == CHANNEL_deck1 || channel == CHANNEL_deck2;
    if (deckChannel) {
        BassStream* active = m_decks[std::size_t(m_activeDeck)];
        if (active != deck && !active->isTrackLoaded()) {
            m_activeDeck = deck->getId() - 1;
            emit send_audio_property_changed(AUDIO_active_deck, deck->getId(), deck->getId());
        }
    }
    UpdateMonitorVolumes();
    if (deckChannel)
        m_songEndShown[std::size_t(deck->getId() - 1)] = false;
    logLoadStep(QStringLiteral("load finished"));
}

// Cue 1 at the first beat unless the track has one; a stopped deck goes there.
void BassControl::cueFirstBeat(BassStream* deck, const AUDIOTrackInfo& info)
{
    if (!deck->isCueSet(1))
        deck->setCue(1, info.bpmResults.beats.first().time);
    if (!deck->isPlaying())
        deck->goToCue(1);
}

// The library's report about a file: a tag change, or an analysis status.
void BassControl::databaseReport(int channel, BassStream* deck, const control_value& value)
{
    if (value.extra.typeId() == QMetaType::Int && value.extra.toInt() == 0)
        return;
    const AudioAnalyzeData status = value.extra.value<AudioAnalyzeData>();
    // The library object exists already: the start-up made it in the GUI thread.
    dbase::HPlaylistDatabase* library = dbase::HPlaylistDatabase::existingInstance();
    if (!library)
        return;
    if (!value.text.isEmpty() && status.path.isEmpty()) {
        refreshDecksHolding(library->GetMediaInfo(value.text, false, -1, ANALYZE_background), false);
        return;
    }
    emit send_audio_property_changed(AUDIO_analyze_status, channel, QVariant::fromValue(status));
    if (status.state != kAnalysisFinished)
        return;
    const AUDIOTrackInfo info = library->GetMediaInfo(value.text, false, -1, ANALYZE_background);
    if (!value.temporary && !(deck && holdsTrack(deck, info)))
        return;
    emit send_audio_property_changed(AUDIO_key_results, channel, QVariant::fromValue(info.keyResults));
    refreshDecksHolding(info, true);
}

// Decks 1 and 2 holding the track take the library's record when it differs
// from theirs; after an analysis they also get the first-beat cue.
void BassControl::refreshDecksHolding(const AUDIOTrackInfo& info, bool analysed)
{
    const bool autoCue = dj::global_settings.general.get().auto_cue_first_beat;
    for (BassStream* deck : m_decks) {
        if (!holdsTrack(deck, info))
            continue;
        if (recordDiffers(deck->trackInfo, info))
            deck->databaseTagChanged(info);
        if (analysed && autoCue && !info.bpmResults.beats.isEmpty())
            cueFirstBeat(deck, info);
    }
}

bool BassControl::holdsTrack(BassStream* deck, const AUDIOTrackInfo& info)
{
    return deck->isTrackLoaded() && deck->trackInfo.mediaInfo.path == info.mediaInfo.path;
}

bool BassControl::recordDiffers(const AUDIOTrackInfo& held, const AUDIOTrackInfo& info)
{
    if (!(held.mediaInfo == info.mediaInfo))
        return true;
    const auto& a = held.bpmResults.beats;
    const auto& b = info.bpmResults.beats;
    return !a.isEmpty() && !b.isEmpty() && a.first().time != b.first().time;
}

void BassControl::logLoadStep(const QString& what)
{
    qDebug().noquote() << QStringLiteral("\"%1\" %2").arg(QString::number(Sys::GetSeconds(), 'g', 6), what);
}

} // namespace dj::audio

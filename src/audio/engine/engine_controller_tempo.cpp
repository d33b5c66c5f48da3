// Command handlers: tempo, pitch, key and beat grid. The decks do the audio
// work; these handlers compute the targets: beat sync to the brother deck,
// the pitch slider with its magnet, pitch reset and bend, the pitch range,
// key shift and keylock, BPM edits and re-analysis, grid moves and tap tempo.
#include "audio/engine/engine_controller.h"

#include "app/base/app_settings.h"
#include "app/base/common_helpers.h"
#include "app/base/settings_manager.h"
#include "app/base/sys_clock.h"
#include "audio/deck/deck_stream.h"
#include "audio/engine/types/audio_meta_types.h"
#include "library/db/playlist_database.h"

#include <QtCore/QDebug>

#include <cmath>
#include <optional>

namespace dj::audio {

namespace {

constexpr double kSlowestSyncBpm = 30.0;
constexpr double kMagnetHoldSeconds = 0.4;
constexpr double kMagnetWindowShare = 2.0 / 100.0;   // of the pitch range, in BPM
constexpr double kMagnetReleaseShare = 4.5 / 100.0;  // of the pitch range, in percent
constexpr double kJogBendStep = 0.001953125 * 4.0;   // at 100 % sensitivity
constexpr int kJogBendMs = 40;
constexpr double kSlowestEditBpm = 40.0;
constexpr double kFastestEditBpm = 300.0;
constexpr double kGridStepSeconds = 0.001;

double signOf(const control_value& value) { return value.kind == VALUE_decrement ? -1.0 : 1.0; }

// The BPM an edit command asks for; nothing when the command refuses it.
std::optional<double> editedBpm(UIActionEnum action, const control_value& value, double original)
{
    double bpm = original;
    switch (action) {
    case ACTION_edit_bpm: {
        bool ok = false;
        bpm = double(value.extra.toFloat(&ok));
        if (!ok)
            return std::nullopt;
        break;
    }
    case ACTION_double_bpm:
        if (value.kind != VALUE_set || !(2.0 * original <= kFastestEditBpm))
            return std::nullopt;
        return 2.0 * original;
    case ACTION_divide_bpm:
        if (value.kind != VALUE_set || !(0.5 * original >= kSlowestEditBpm))
            return std::nullopt;
        return 0.5 * original;
    case ACTION_modify_bpm:
        if (value.kind == VALUE_increment || value.kind == VALUE_decrement)
            bpm = original + signOf(value);
        break;
    default: return std::nullopt;
    }
    if (!(bpm >= kSlowestEditBpm && bpm <= kFastestEditBpm))
        return std::nullopt;
    return bpm;
}

}  // namespace

void BassControl::tempoAction(UIActionEnum action, int channel, BassStream* deck, control_value& value)
{
    switch (action) {
    case ACTION_pitch_range: stepPitchRange(value); return;
    case ACTION_edit_bpm:
    case ACTION_double_bpm:
    case ACTION_divide_bpm:
    case ACTION_modify_bpm: editBpm(action, channel, deck, value); return;
    case ACTION_resetBPM: reanalyseTempo(channel, deck, value); return;
    case ACTION_reset_first_beat_notPlaying: sendGridFromHere(deck); return;
    case ACTION_BPM_tap:
        for (BassStream* each : m_decks)
            each->bpmTap();
        return;
    default: break;
    }
    if (!deck)
        return;
    switch (action) {
    case ACTION_sync: syncToBrother(deck, value); break;
    case ACTION_pitch: movePitch(deck, value); break;
    case ACTION_pitch_reset:
        if (deck->isPitchReseting())
            deck->pitchReset_stop();
        else
            deck->pitchReset_start();
        break;
    case ACTION_pitch_bend: bendPitch(channel, deck, value); break;
    case ACTION_key:
        deck->setKey(
            float(getNewAudioPropertyValue(value, &deck->keyProperty(), getBrotherDeck(deck)->getKey(), false)));
        break;
    case ACTION_toggle_keylock: deck->toggleKeylock(); break;
    case ACTION_moveGrid: {
        const bool step = value.kind == VALUE_increment || value.kind == VALUE_decrement;
        deck->recomputeBeatsList(step ? signOf(value) * value.value * kGridStepSeconds : 0.0);
        break;
    }
    case ACTION_toggle_key: deck->toggleKey(value.temporary ? (value.pressed ? 1 : 0) : -1); break;
    case ACTION_BPM_tap_listen_toggle: deck->toggleBpmTapListen(); break;
    default: break;
    }
}

// The deck's tempo to the brother's (the octave nearest the deck's own), its
// beats onto the brother's when both play, the pitch range widened when the
// new pitch needs it. Acts on the press only.
void BassControl::syncToBrother(BassStream* deck, const control_value& value)
{
    if (!value.pressed)
        return;
    BassStream* brother = getBrotherDeck(deck);
    const double own = deck->getOriginalBPM();
    const double other = brother->getBPM();
    if (own < kSlowestSyncBpm || other < kSlowestSyncBpm)
        return;
    const double target = double(getOptimumBPM(float(own), float(other)));
    // The deck clamps its pitch to the range, so the range is widened first.
    if (deck->isTrackLoaded())
        fitPitchRange(deck, double(float((target / own - 1.0) * 100.0)));
    if (!deck->setBPM(target))
        return;
    if (brother == deck || !deck->isPlaying() || !brother->isPlaying())
        return;
    const double here = deck->getOriginalSecPosition();
    const double distance = getDistanceBetweenBeats(deck, brother, here, brother->getOriginalSecPosition());
    const double aligned = here - distance;
    if (aligned >= 0.0 && aligned < deck->getOriginalLength()) {
        deck->setSecPosition(aligned, 1);
        deck->synced = true;
        brother->synced = false;
    }
}

// The first range of the table (index 0 aside) strictly holding `percent`,
// when the deck's current range does not; no change when none does.
void BassControl::fitPitchRange(BassStream* deck, double percent)
{
    if (!(percent < deck->pitch.min || percent > deck->pitch.max))
        return;
    for (std::size_t index = 1; index < dj::pitch_range.size(); ++index) {
        const double range = dj::pitch_range[index];
        if (-range < percent && percent < range) {
            setPitchRange(int(index));
            return;
        }
    }
}

void BassControl::movePitch(BassStream* deck, control_value& value)
{
    if (deck->isPitchReseting())
        deck->pitchReset_stop();
    BassStream* brother = getBrotherDeck(deck);
    double wanted = getNewAudioPropertyValue(value, &deck->pitch, double(brother->getPitch()), false);
    if (brother != deck)
        wanted = magnetPitch(deck, brother, wanted);
    deck->setPitch(float(wanted), false);
}

// The pitch magnet: a slider move that brings the deck's tempo within the
// window of the brother's snaps to the brother's tempo exactly and holds it
// for 0.4 s and while the slider stays near; a farther move re-arms both
// decks. Both decks need a tempo: without one there is nothing to match.
double BassControl::magnetPitch(BassStream* deck, BassStream* brother, double wanted)
{
    const double now = m_magnetClock ? m_magnetClock() : Sys::GetSeconds();
    const double range = deck->pitch.max;
    const double original = deck->getOriginalBPM();
    const double otherOriginal = brother->getOriginalBPM();
    const bool holding = deck->snapTime == 0.0 || now - deck->snapTime < kMagnetHoldSeconds;
    if (holding && deck->magnetArmed && original > 0.0 && otherOriginal > 0.0) {
        const double target = original * (1.0 + wanted / 100.0);
        const double other = otherOriginal * (1.0 + double(brother->getPitch()) / 100.0);
        const double window = range * kMagnetWindowShare;
        if (other > target - window && other < target + window) {
            if (deck->snapTime == 0.0) {
                deck->snappedPitch = (other - original) * 100.0 / original;
                deck->snapTime = now;
            }
            wanted = deck->snappedPitch;
            brother->magnetArmed = false;
        }
    }
    if (deck->snapTime != 0.0 && now - deck->snapTime > kMagnetHoldSeconds)
        deck->magnetArmed = false;
    if (std::fabs(wanted - deck->snappedPitch) > range * kMagnetReleaseShare) {
        deck->magnetArmed = true;
        brother->magnetArmed = true;
        deck->snapTime = 0.0;
    }
    return wanted;
}

// Held: a bend by the value's percent until release. A jog move: a short
// bend while playing, a scratch of the stopped deck (without the jog scale).
void BassControl::bendPitch(int channel, BassStream* deck, const control_value& value)
{
    if (value.temporary) {
        deck->setPitchBend(value.pressed ? signOf(value) * value.value / 100.0 : 0.0, 0);
        return;
    }
    if (deck->isPlaying()) {
        const int sensitivity = dj::global_settings.general.get().jog_pitch_bend_sensitivity;
        deck->setPitchBend(signOf(value) * double(sensitivity) / 100.0 * kJogBendStep, kJogBendMs);
        return;
    }
    const bool jogScale = m_jogScale;
    m_jogScale = false;
    received_ui_action(ACTION_scratch_touchwheel, channel, value);
    m_jogScale = jogScale;
}

void BassControl::stepPitchRange(const control_value& value)
{
    const int last = int(dj::pitch_range.size()) - 1;
    bool ok = false;
    int index = settings_manager::instance()->get_property(SETTINGS_audio, QStringLiteral("pitch-range")).toInt(&ok);
    if (!ok)
        index = 0;
    switch (value.kind) {
    case VALUE_increment: setPitchRange((index + 1) % (last + 1)); break;
    case VALUE_decrement: setPitchRange(index <= 0 ? last : index - 1); break;
    case VALUE_set:
        setPitchRange(value.value > double(last) ? last : (value.value >= 0.0 ? int(value.value) : 0));
        break;
    default: setPitchRange(0); break;
    }
}

// The four BPM edits act only on the deck a channel names (1 or 2).
void BassControl::editBpm(UIActionEnum action, int channel, BassStream* deck, const control_value& value)
{
    if (!deck || (channel != CHANNEL_deck1 && channel != CHANNEL_deck2))
        return;
    if (const std::optional<double> bpm = editedBpm(action, value, deck->getOriginalBPM()))
        deck->setEditBPM(*bpm);
}

// Queues a new analysis of the file (the deck's track for an empty text on a
// deck's channel) and clears the deck's grid offset.
void BassControl::reanalyseTempo(int channel, BassStream* deck, const control_value& value)
{
    QString path = value.text;
    if (path.size() <= 1 && (channel == CHANNEL_deck1 || channel == CHANNEL_deck2))
        path = m_decks[std::size_t(channel - 1)]->trackInfo.mediaInfo.path;
    if (dbase::HPlaylistDatabase* db = library(); db && !path.isEmpty())
        db->GetMediaInfo(path, true, channel, ANALYZE_background);
    if (deck)
        deck->resetBpmOffset();
}

// Proposes a grid whose first beat is the play position, at the deck's
// tempo, to the library, which stores it and sends it back. The position is
// taken on the track's own time line, like the grid and the length.
void BassControl::sendGridFromHere(BassStream* deck)
{
    const double bpm = deck ? deck->getOriginalBPM() : 0.0;
    if (deck && deck->trackInfo.mediaInfoRead && bpm > 0.0 && std::isfinite(bpm)) {
        const double from = deck->getOriginalSecPosition();
        const double length = deck->getOriginalLength();
        const double period = 60.0 / bpm;
        AUDIOBPMResults grid = deck->trackInfo.bpmResults;
        grid.beats.clear();
        for (qint64 k = 0;; ++k) {
            const double time = from + double(k) * period;
            if (!(time < length))
                break;
            grid.beats.append(BeatInfo{time, float(bpm), 0.0f});
        }
        emit send_audio_property_changed(AUDIO_bpm_results, deck->getId(), QVariant::fromValue(grid));
    }
    qDebug() << " RECEIVED UIAction_reset_first_beat_notPlaying";
}

}  // namespace dj::audio

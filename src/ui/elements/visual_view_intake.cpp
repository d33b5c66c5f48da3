// The visual view's inputs: meter values, play positions, the engine's state
// relayed by the main window, the album art's cover answers and the step
// marker.
#include "ui/elements/visual_view.h"

#include "app/vocabulary/control_value.h"
#include "audio/engine/types/analyze_data.h"
#include "audio/engine/types/audio_effects.h"
#include "audio/engine/types/audio_length.h"
#include "audio/engine/types/audio_loop.h"
#include "audio/engine/types/audio_prop.h"
#include "audio/engine/types/audio_song_pos.h"
#include "audio/engine/types/circular_buffer_status.h"
#include "audio/engine/types/encode_data.h"
#include "audio/engine/types/visuals_source.h"
#include "library/db/covers/cover_image_manager.h"
#include "library/db/playlist_database.h"

#include <algorithm>
#include <cmath>

namespace dj::view {

namespace {

// Channels 1 and 2 are the two decks; callers index per-deck arrays with channel minus one.
bool isDeck(int channel) { return channel == 1 || channel == 2; }

}  // namespace

// Only the view's own channel picks the meter, and the channel argument is ignored. Deck meters on
// a view whose channel is not a deck read as 0, while CPU and battery ignore the channel.
void visual_view::received_audio_visual_changed(dj::AUDIOEnum, int, QVariant value)
{
    const VisualsSource meters = value.value<VisualsSource>();
    const bool deck = isDeck(m_channel);
    const std::size_t d = deck ? std::size_t(m_channel - 1) : 0;
    switch (m_source) {
    case kBeat: m_level = deck ? double(meters.reserved[d]) : 0.0; break;
    // The mean of the two sides, e.g. left 0.4 and right 0.8 give 0.6.
    case kLevel: m_level = deck ? double((meters.leftLevels[d] + meters.rightLevels[d]) / 2.0f) : 0.0; break;
    case kLevelLeft: m_level = deck ? double(meters.leftLevels[d]) : 0.0; break;
    case kLevelRight: m_level = deck ? double(meters.rightLevels[d]) : 0.0; break;
    case kCpu: m_level = double(meters.cpuLoad); break;
    case kBattery: m_level = double(meters.battery); break;
    // Other sources return before the repaint check, so a meter report never disturbs them.
    default: return;
    }
    repaint_if_new_level();
}

void visual_view::received_audio_position_changed(dj::AUDIOEnum, int channel, QVariant value)
{
    // Length visuals take no positions, and the report's channel only gates the update. The value
    // read is always that of the view's own deck.
    if (!isDeck(channel) || !isDeck(m_channel) || m_type == kLengthInCircles || m_type == kLengthInSegments)
        return;
    AudioSongPos positions;
    // A payload of another type leaves a default-built AudioSongPos in place.
    if (value.canConvert<AudioSongPos>())
        positions = value.value<AudioSongPos>();
    const double p = positions.decks[m_channel - 1];
    switch (m_source) {
    case kPosition:
        // The share of the track played, capped at 1: 90 s of a 180 s track gives 0.5. A negative
        // position or an unknown length keeps the old level.
        if (p >= 0.0 && m_trackLength > 0.0)
            m_level = std::min(1.0, p / m_trackLength);
        break;
    case kRotationSource:
        // The fraction of the current turn: a position of 2.5 turns drops the two whole turns and
        // gives 0.5.
        if (p >= 0.0 && m_trackLength > 0.0)
            m_level = (p - kTurnSeconds * double(towardZero(p / kTurnSeconds))) / kTurnSeconds;
        break;
    case kSamplePosition: {
        // The selected slot of the view's own deck; a slot outside the
        // stored list or the deck's four slots changes nothing.
        const int slot = m_selectedSlot - 1;
        if (slot < 0 || slot >= 4 || slot >= m_sampleSlots.size())
            return;
        // Four sample positions per deck, so deck 2 with selected slot 3 reads index 4 + 2 = 6.
        const double m = positions.samples[4 * (m_channel - 1) + slot];
        const double length = m_sampleSlots.at(slot).length;
        // A zero slot length leaves the level as it was instead of dividing by zero.
        if (m >= 0.0 && length != 0.0)
            m_level = std::min(1.0, m / length);
        break;
    }
    default: return;
    }
    repaint_if_new_level();
}

void visual_view::received_audio_property_changed(dj::AUDIOEnum property, int channel, QVariant value)
{
    // A null payload is dropped before either handler runs, the step marker's included.
    if (value.isNull())
        return;
    // The own channel takes precedence. Any other deck is handled only by onAnyDeck, and channel 0
    // reaches neither handler.
    if (channel == m_channel)
        onOwnChannel(property, value);
    else if (isDeck(channel))
        onAnyDeck(property, value);
    // The step marker follows arrow presses on channel 0, independently of the branch above.
    if (property == AUDIO_arrow_pressed && channel == 0 && m_source == kArrangerSelectedPosition)
        moveStepMarker(value);
}

// Returns true for each property it handles, even when the view's source ignores it. Unknown
// properties fall through to onAnyDeck.
bool visual_view::onOwnChannel(dj::AUDIOEnum property, const QVariant& value)
{
    switch (property) {
    case AUDIO_length: {
        const AUDIOLength length = value.value<AUDIOLength>();
        // The stored length is the denominator of position and rotation levels. Length visuals
        // repaint because their circles depend on it.
        m_trackLength = length.length;
        if (m_type == kLengthInCircles || m_type == kLengthInSegments)
            update();
        // Only a re-analysis report that carries a path reloads the cover.
        if (m_type == kCustom && m_source == kAlbumArt && length.reanalysed)
            coverReloadByLength(length.path);
        return true;
    }
    case AUDIO_track_loaded:
        m_currentTrack = value.toString();
        // The length stays 0 until the next AUDIO_length report, so position levels stay put
        // meanwhile.
        m_trackLength = 0.0;
        m_level = 0.0;
        if (m_type == kLengthInCircles || m_type == kLengthInSegments)
            resetLoop();
        if (m_type == kCustom && m_source == kAlbumArt)
            coverLoad();
        return true;
    case AUDIO_track_unloaded:
        m_currentTrack.clear();
        m_trackLength = 0.0;
        m_level = 0.0;
        if (m_type == kLengthInCircles)
            resetLoop();
        if (m_type == kCustom && m_source == kAlbumArt)
            coverReset();
        update();
        return true;
    case AUDIO_cue_set:
        if (m_source == kCueOnoff) {
            // Any cue set lights the view, even one whose index is outside cue_array and is not
            // recorded.
            m_level = 1.0;
            const int cue = value.toInt();
            if (cue >= 0 && cue < int(cue_array.size()))
                cue_array[std::size_t(cue)] = true;
        }
        return true;
    case AUDIO_cue_deleted:
        if (m_source == kCueOnoff) {
            const int cue = value.toInt();
            if (cue >= 0 && cue < int(cue_array.size()))
                cue_array[std::size_t(cue)] = false;
            // The view goes dark only when no recorded cue remains.
            if (std::none_of(cue_array.begin(), cue_array.end(), [](bool set) { return set; }))
                m_level = 0.0;
        }
        return true;
    case AUDIO_gain:
    case AUDIO_bass:
    case AUDIO_medium:
    case AUDIO_high:
        if (m_source == kEqualizerOnoff)
            equaliserBand(property, value);
        return true;
    case AUDIO_effects:
        if (m_source == kFxOnoff) {
            const AUDIOEffects effects = value.value<AUDIOEffects>();
            // Lit while at least one effect is active.
            m_level = std::any_of(effects.effects.begin(), effects.effects.end(),
                                  [](const AUDIOEffect& effect) { return effect.active; })
                          ? 1.0
                          : 0.0;
            update();
        }
        return true;
    case AUDIO_samples:
        if (m_source == kSamplerOnoff || m_source == kSamplePosition) {
            const AUDIOSamples samples = value.value<AUDIOSamples>();
            // The list and selected slot are kept for sample-position views too, which use them in
            // received_audio_position_changed.
            m_sampleSlots = QList<AUDIOSample>(samples.samples.begin(), samples.samples.end());
            m_selectedSlot = samples.selected;
            if (m_source == kSamplerOnoff) {
                m_level = std::any_of(m_sampleSlots.begin(), m_sampleSlots.end(),
                                      [](const AUDIOSample& sample) { return sample.playing; })
                              ? 1.0
                              : 0.0;
                update();
            }
        }
        return true;
    case AUDIO_loop:
        if (m_type == kLengthInCircles || m_type == kLengthInSegments) {
            loopReceived(value);
        } else if (m_source == kLoopOnoff) {
            // A start of -1 marks no loop and darkens the view; any other start lights it.
            m_level = value.value<AUDIOLoop>().start == -1.0 ? 0.0 : 1.0;
            update();
        }
        return true;
    case AUDIO_arranger_playing:
        if (m_source == kArrangerOnoff) {
            m_level = value.toBool() ? 1.0 : 0.0;
            update();
        }
        return true;
    case AUDIO_arranger_position:
        if (m_source == kArrangerPosition) {
            const double position = value.toDouble();
            // A negative position keeps the previous level, yet the repaint check still runs.
            if (position >= 0.0)
                m_level = position;
            repaint_if_new_level();
        }
        return true;
    case AUDIO_record_buffer_status:
        if (m_source == kRecordingBuffer) {
            m_level = value.value<AUDIOCircularBufferStatus>().level;
            repaint_if_new_level();
        }
        return true;
    // Properties not handled here get the any-deck treatment, so progress reports on the own
    // channel still count.
    default: return onAnyDeck(property, value);
    }
}

bool visual_view::onAnyDeck(dj::AUDIOEnum property, const QVariant& value)
{
    // A sample-position view takes the sample list of either deck, and the latest report replaces
    // the stored list and slot.
    if (property == AUDIO_samples && m_source == kSamplePosition) {
        const AUDIOSamples samples = value.value<AUDIOSamples>();
        m_sampleSlots = QList<AUDIOSample>(samples.samples.begin(), samples.samples.end());
        m_selectedSlot = samples.selected;
        return true;
    }
    // Beyond the sample list, only progress views react to other decks.
    if (m_source != kProgress)
        return false;
    if (property == AUDIO_analyze_status) {
        const AudioAnalyzeData data = value.value<AudioAnalyzeData>();
        progressReport(data.state, data.percent);
        return true;
    }
    if (property == AUDIO_encode_progress) {
        const AudioEncodeData data = value.value<AudioEncodeData>();
        progressReport(data.status, data.progress);
        return true;
    }
    return false;
}

void visual_view::progressReport(int state, float percent)
{
    // State 1 maps a percentage to a level, e.g. 37.5 to 0.375. States 2 and 3 zero both the level
    // and m_lastDrawn and repaint unconditionally. Other states are ignored.
    if (state == 1) {
        m_level = double(percent) / 100.0;
        repaint_if_new_level();
    } else if (state == 2 || state == 3) {
        m_level = 0.0;
        m_lastDrawn = 0.0;
        repaint();
    }
}

void visual_view::equaliserBand(dj::AUDIOEnum property, const QVariant& value)
{
    const AudioProp prop = value.value<AudioProp>();
    // Gain maps to band 0, high to 1 and medium to 2; anything else, bass here, maps to 3.
    const std::size_t band = property == AUDIO_gain ? 0 : property == AUDIO_high ? 1 : property == AUDIO_medium ? 2 : 3;
    m_bandAtDefault[band] = prop.value == prop.defaultValue;
    // Lit while any band is off its default value.
    m_level = std::all_of(m_bandAtDefault.begin(), m_bandAtDefault.end(), [](bool atDefault) { return atDefault; })
                  ? 0.0
                  : 1.0;
    update();
}

void visual_view::moveStepMarker(const QVariant& value)
{
    // The step is truncated, then the view moves by step times extent less m_factor from the
    // reference point, with both axes scaled by m_zoomY. Horizontal, width 100, factor 20, step 3
    // and reference x 10 give x 250 at zoom 1.
    m_selectedStep = towardZero(value.value<control_value>().value);
    const double step = m_selectedStep;
    const auto scaled = [this](double product) { return int(float(product * m_zoomY)); };
    if (m_orientation == kHorizontal)
        move(scaled((m_referenceSize.width() - m_factor) * step + m_referenceX), scaled(m_referenceY));
    else
        move(scaled(m_referenceX), scaled((m_referenceSize.height() - m_factor) * step + m_referenceY));
}

// ---------------------------------------------------------------- album art

void visual_view::clearCoverCaches()
{
    // Dropping both images makes the next paintCustom compose the cover again.
    m_coverWork = QImage();
    m_composedCover = QImage();
}

void visual_view::dropCoverFrames()
{
    // Frame 0 stays. Later frames are covers appended by takeCachedCover.
    while (m_frames.size() > 1)
        m_frames.removeLast();
}

// Appends the library's cached cover of the current track at the view's
// size; false when the library does not know the track or nothing is cached.
bool visual_view::takeCachedCover()
{
    // Level 1 makes paintCustom pick the last frame: with two frames the index is (2 - 1) * 1 = 1,
    // the appended cover.
    dbase::HPlaylistDatabase* library = dbase::HPlaylistDatabase::getInstance();
    if (!library->m_allTracksContains(m_currentTrack))
        return false;
    const dbase::TrackPtr track = library->m_allTracksValue(m_currentTrack);
    if (!track)
        return false;
    const QImage cover = CoverImageManager::getInstance()->getImage(track->column(dbase::COLUMN_coverimage),
                                                                    track->column(dbase::COLUMN_absolute_path), size());
    if (cover.isNull())
        return false;
    m_frames.append(cover);
    m_level = 1.0;
    return true;
}

void visual_view::askForCover()
{
    dbase::HPlaylistDatabase* library = dbase::HPlaylistDatabase::getInstance();
    if (!library->m_allTracksContains(m_currentTrack))
        return;
    if (const dbase::TrackPtr track = library->m_allTracksValue(m_currentTrack))
        library->ProcessTracksCover(track, size(), QVariant());
}

void visual_view::coverLoad()
{
    // Caches and old covers go first so a track without a cover shows frame 0.
    clearCoverCaches();
    dropCoverFrames();
    if (takeCachedCover())
        update();
    else
        askForCover();
}

void visual_view::coverReset()
{
    clearCoverCaches();
    dropCoverFrames();
}

void visual_view::coverReloadByLength(const QString& path)
{
    clearCoverCaches();
    // The reported path becomes the current track, so the coming answer for it passes the check in
    // updateCoverForTrack.
    m_currentTrack = path;
    dropCoverFrames();
    askForCover();
}

void visual_view::updateCoverForTrack(QString track, QSize resolution, QVariant)
{
    // Answers for other tracks are ignored. A 0 by 0 resolution clears the cover, and only answers
    // for the view's own size reload it from the cache.
    if (track != m_currentTrack)
        return;
    if (resolution == QSize(0, 0)) {
        dropCoverFrames();
        clearCoverCaches();
        update();
        return;
    }
    if (resolution != size() || track.isEmpty())
        return;
    dropCoverFrames();
    clearCoverCaches();
    takeCachedCover();
    update();
}

}  // namespace dj::view

// What a text zone takes from the engine's reports and how it turns its
// template into the text it shows.
#include "ui/elements/textzone_view.h"

#include "app/base/universal_separators.h"

#include "audio/engine/types/analyze_data.h"
#include "audio/engine/types/audio_length.h"
#include "audio/engine/types/audio_loop.h"
#include "audio/engine/types/audio_prop.h"
#include "audio/engine/types/audio_song_pos.h"
#include "audio/engine/types/key_results.h"
#include "audio/engine/types/visuals_source.h"

#include <QtWidgets/QLineEdit>
#include <algorithm>
#include <cmath>

namespace dj::view {

namespace {

template <typename T>
T payload(const QVariant& value)
{
    // A default-constructed T is returned when the variant cannot convert, so each reader sees
    // default fields instead of failing. AUDIO_loop converts by hand because it wants 1 beat, not
    // the default, in that case.
    return value.canConvert<T>() ? value.value<T>() : T();
}

}  // namespace

void textzone_view::repaintIf(bool condition)
{
    // The image is marked stale before a paint is asked for, because the offscreen paint path
    // redraws only while m_changed is set.
    if (!condition)
        return;
    m_changed = true;
    update();
}

void textzone_view::takeEffects(const QVariant& value)
{
    m_effects = payload<AUDIOEffects>(value);
    const QVector<AUDIOEffect>& effects = m_effects.effects;
    // The current effect name is recomputed only when the report holds effects; an out-of-range
    // current index clears it.
    if (!effects.isEmpty())
        m_currentEffectName = m_effects.current >= 0 && m_effects.current < effects.size()
                                  ? effects.at(m_effects.current).name
                                  : QString();
    // Slot n shows the first parameter of the effect at m_effects.order[n]. The ids for slots 2
    // and 3 are taken as the enum values after TF_peffect1_param1. Only a changed value calls
    // set_show_text, which makes a briefly shown zone appear again.
    for (int n = 0; n < 3; ++n) {
        if (!holds(TFStringId(TF_peffect1_param1 + n)) || n >= m_effects.order.size())
            continue;
        const int index = m_effects.order.at(n);
        if (index < 0 || index >= effects.size())
            continue;
        const double v = effects.at(index).params[0].value;
        if (v != m_effectParams[n]) {
            m_effectParams[n] = v;
            m_changed = true;
            set_show_text();
            update();
        }
    }
    repaintIf(anyOf({TF_effect, TF_currenteffect, TF_maineffect}));
}

void textzone_view::takeTrackReset(bool loaded, const QVariant& value)
{
    // Load and unload both clear every per-track value. The repaint is skipped for the BPM field,
    // which paintEvent does not draw as text.
    m_loopLength = 0.0f;
    m_positions[0] = m_positions[1] = -1.0;
    m_cues.clear();
    m_ratio = 1.0;
    m_pitch = 0.0f;
    m_gain = 0.0f;
    m_timeSignature = QStringLiteral("-");
    m_key = -1;
    repaintIf(!m_bpmEdit && anyOf({TF_pitch, TF_level, TF_loop, TF_Pcue, TF_Ptocue, TF_Pfromcue, TF_Ptime, TF_Pspent,
                                   TF_Pleft, TF_pitchrange, TF_timesignature, TF_Pbpm}));
    m_trackLoaded = loaded;
    // The payload is read as a path only on load; an unload clears the path.
    m_loadedPath = loaded ? toUniversalSeparators(value.toString()) : QString();
    // The BPM field's text is rebuilt from the template so that it shows the reset values.
    if (m_bpmEdit && m_lineEdit && !m_lines.isEmpty())
        m_lineEdit->setText(parse_text(m_lines[m_current].text));
}

void textzone_view::received_audio_property_changed(AUDIOEnum property, int channel, QVariant value)
{
    // An alert zone first offers the report to takeStatus, and handling goes on below only when
    // takeStatus does not consume it.
    if (isAlertZone() && takeStatus(property, channel, value))
        return;
    const bool ownChannel = channel == m_channel;
    // Samples are taken from the zone's own channel or from its deck channel. A zone on channel
    // 1003 accepts samples reported on channel 1, since 1003 / 1000 is 1.
    if (property == AUDIO_samples && (ownChannel || m_channel / 1000 == channel)) {
        m_samples = payload<AUDIOSamples>(value);
        m_changed = true;
        update();
        return;
    }
    if (property == AUDIO_pitch_range) {
        // The pitch range is taken by every zone whatever its channel, clamped to 0..9.
        m_pitchRangeIndex = std::clamp(value.toInt(), 0, 9);
        repaintIf(anyOf({TF_pitch, TF_pitchrange}));
        return;
    }
    if (!ownChannel)
        return;
    const bool bpmField = m_bpmEdit && m_lineEdit;
    switch (property) {
    case AUDIO_track_loaded:
    case AUDIO_track_unloaded: takeTrackReset(property == AUDIO_track_loaded, value); break;
    case AUDIO_analyze_status: {
        // A finished analysis of the zone's track brings its tempo.
        const AudioAnalyzeData data = payload<AudioAnalyzeData>(value);
        // Only a report with state 2, a positive tempo and the zone's current media path is taken.
        // Any other report leaves the tempo as it is.
        if (data.state != 2 || data.bpm <= 0.0f || data.path != m_mediaInfo.path)
            break;
        m_mediaInfo.bpm = data.bpm;
        m_bpmResults.bpm = data.bpm;
        if (bpmField && !m_lines.isEmpty())
            m_lineEdit->setText(parse_text(m_lines[m_current].text));
        m_changed = true;
        repaint();
        break;
    }
    case AUDIO_length:
        if (anyOf({TF_Ptime, TF_time, TF_Pleft, TF_left})) {
            m_mediaInfo.length = payload<AUDIOLength>(value).length;
            repaintIf(true);
        }
        break;
    case AUDIO_cue_set: {
        const AudioCue cue = payload<AudioCue>(value);
        // A cue whose number is already known only moves, and a new number is appended, so m_cues
        // keeps at most one entry per number.
        auto same =
            std::find_if(m_cues.begin(), m_cues.end(), [&](const AudioCue& c) { return c.number == cue.number; });
        if (same != m_cues.end())
            same->seconds = cue.seconds;
        else
            m_cues.append(cue);
        repaintIf(true);
        break;
    }
    case AUDIO_cue_removed: {
        const int number = int(value.toUInt());
        m_cues.removeIf([number](const AudioCue& c) { return c.number == number; });
        repaintIf(true);
        break;
    }
    case AUDIO_key_results:
        m_key = payload<AUDIOKeyResults>(value).key;
        repaintIf(anyOf({TF_key, TF_pkey}));
        break;
    case AUDIO_pitch:
        m_pitch = float(payload<AudioProp>(value).value);
        if (anyOf({TF_pitch, TF_pitchrange})) {
            set_show_text();
            repaintIf(true);
        }
        break;
    case AUDIO_stretch_ratio:
        m_ratio = value.toDouble();
        // A zero ratio is logged and replaced by 1.0, the same value that a track reset sets.
        if (m_ratio == 0.0) {
            qDebug("AUDIO_stretch_ratio == 0 !!! reseting to 1");
            m_ratio = 1.0;
        }
        repaintIf(anyOf({TF_Pbpm, TF_Ptime, TF_Pleft, TF_Pcue, TF_Ptocue, TF_Pfromcue}));
        break;
    case AUDIO_gain:
        m_gain = float(payload<AudioProp>(value).value);
        repaintIf(holds(TF_level));
        break;
    case AUDIO_effects: takeEffects(value); break;
    case AUDIO_loop: {
        // A payload that is not an AUDIOLoop counts as a one-beat loop. The stored length changes
        // only when the zone shows the loop.
        const float beats = value.canConvert<AUDIOLoop>() ? float(value.value<AUDIOLoop>().beats) : 1.0f;
        if (beats != m_loopLength && holds(TF_loop)) {
            m_loopLength = beats;
            repaintIf(true);
        }
        break;
    }
    case AUDIO_arranger_sample_name:
        // Only channels of 10000 and above take arranger sample names. Together with the
        // own-channel check above, this means the zone itself must sit on such a channel.
        if (channel >= 10000) {
            m_arrangerSample = value.toString();
            repaintIf(holds(TF_arranger_sample));
        }
        break;
    case AUDIO_pitch_bend:
        m_pitchBend = value.toDouble();
        repaintIf(anyOf({TF_pitch, TF_pitchrange}));
        break;
    case AUDIO_running_loop_mode:
        m_runningLoopMode = value.toBool();
        repaintIf(holds(TF_loop_run));
        break;
    case AUDIO_media_info:
        m_mediaInfo = payload<AudioMediaInfo>(value);
        // New media info repaints only a text zone showing title, author or album. A BPM field
        // instead refills its text and paints at once.
        repaintIf(!m_bpmEdit && anyOf({TF_title, TF_author, TF_album}));
        if (bpmField && !m_lines.isEmpty()) {
            m_lineEdit->setText(parse_text(m_lines[m_current].text));
            m_changed = true;
            repaint();
        }
        break;
    case AUDIO_bpm_results:
        m_bpmResults = payload<AUDIOBPMResults>(value);
        m_bpmResults.path = toUniversalSeparators(m_bpmResults.path);
        if (anyOf({TF_bpm, TF_Pbpm})) {
            // A time signature of -1 shows "-", and any other value N shows "N/8": 7 gives "7/8".
            m_timeSignature = m_bpmResults.timeSignature == -1
                                  ? QStringLiteral("-")
                                  : QString::number(m_bpmResults.timeSignature) + QStringLiteral("/8");
            repaintIf(true);
        }
        // The BPM field always shows the results' tempo with two decimals, so 128 shows as
        // "128.00", replacing anything typed.
        if (bpmField)
            m_lineEdit->setText(QString::number(m_bpmResults.bpm, 'f', 2));
        break;
    case AUDIO_bpm_tap_listen:
        // Tap listening affects only a BPM field whose template shows the tempo. Entering tap mode
        // greys the text; leaving it restores the analysed tempo in white.
        if (!bpmField || !templateHasBpm())
            break;
        m_tapMode = value.toBool();
        if (m_tapMode) {
            setFieldColours(Qt::transparent, Qt::gray);
        } else {
            m_lineEdit->setText(QString::number(m_bpmResults.bpm, 'f', 2));
            setFieldColours(Qt::transparent, Qt::white);
        }
        break;
    case AUDIO_bpm_tap:
        if (!bpmField || !templateHasBpm() || !m_tapMode)
            break;
        // A zero tap value leaves the text unchanged but still flashes the field.
        if (value.toDouble() != 0.0)
            m_lineEdit->setText(QString::number(value.toDouble(), 'f', 2));
        // The timer is made once and restarted by each tap, so the flash lasts until 100 ms after
        // the last tap. editTimerTimeout then clears the background.
        if (!m_tapTimer) {
            m_tapTimer = new QTimer(this);
            m_tapTimer->setInterval(100);
            m_tapTimer->setSingleShot(true);
            connect(m_tapTimer, &QTimer::timeout, this, &textzone_view::editTimerTimeout);
        }
        m_tapTimer->start();
        setFieldColours(QColor(QStringLiteral("#1EEAEC")), Qt::gray);
        m_changed = true;
        break;
    default: break;
    }
}

void textzone_view::received_audio_position_changed(AUDIOEnum property, int channel, QVariant value)
{
    Q_UNUSED(property);
    // Positions are tracked only by zones on deck 1 or 2 that show spent or left time, and only
    // from reports for those two decks.
    if (!anyOf({TF_Pspent, TF_Pleft}) || (channel != 1 && channel != 2) || (m_channel != 1 && m_channel != 2))
        return;
    // A payload that cannot convert gives -1, which is ignored below, as are values that are not
    // finite.
    const double p = value.canConvert<AudioSongPos>() ? value.value<AudioSongPos>().decks[m_channel - 1] : -1.0;
    if (p < 0.0 || !std::isfinite(p))
        return;
    // The zone repaints only when the whole second changes: going from 12.3 to 12.9 does nothing,
    // while 13.1 stores 13. After a reset the stored -1 makes the first report of 0 or more always
    // repaint.
    if (std::fabs(std::floor(p) - std::floor(m_positions[m_channel - 1])) >= 1.0) {
        m_positions[m_channel - 1] = std::floor(p);
        m_changed = true;
        repaint();
    }
}

void textzone_view::received_audio_visual_changed(AUDIOEnum property, int channel, QVariant value)
{
    Q_UNUSED(property);
    Q_UNUSED(channel);
    // Only a zone whose template is "%cpu" has this slot connected, and it repaints only when the
    // load value changes.
    if (m_visualSource != 6)
        return;
    const float load = payload<VisualsSource>(value).cpuLoad;
    if (load == m_cpuLoad)
        return;
    m_cpuLoad = load;
    m_changed = true;
    repaint();
}

void textzone_view::received_ui_action(UIActionEnum action, int channel, control_value value)
{
    // Any zone showing total info takes the browser's track count and duration text, whether or
    // not it is an alert zone.
    if (action == ACTION_browser_displayTracks_number_duration && holds(TF_totalinfo)) {
        m_totalInfo = value.text;
        repaintIf(true);
    }
    if (!isAlertZone())
        return;
    if (action == ACTION_database_error || action == ACTION_browser_error) {
        // Database and browser errors restart the ten-second alert timer before the text is shown.
        m_alertTimer.start();
        showAlertText(value.text, true);
    } else if (action == ACTION_loading_files) {
        // The message carries the action's channel: that deck's pause or
        // stop clears it.
        if (value.text.isEmpty())
            backToIdle();
        else
            received_error(DJERROR_track_load, channel,
                           QVariant::fromValue(UIDJError{DJERROR_track_load, value.text, 95, channel}));
    }
}

}  // namespace dj::view

/*
 * Shows a song position for one channel in a form chosen by the descriptor's type: a ring of 96
 * steps lit clockwise from twelve o'clock, a colour waveform drawn into a bright and a darkened
 * image, or a plain waveform. Engine reports fill the level arrays, cue list, loop and length, and
 * position reports store the twelve positions of AudioSongPos, repainting only when the lit step
 * or indicator column changes. paintEvent picks the painter for the type and overlays cues, loop
 * and played part, while two timers drive the song-end blink. Mouse and touch share one set of
 * press, move and release handlers, which seek, jump to a hovered cue or drag the loop. Channels
 * 1000 to 99999 are not seekable.
 */
#include "ui/elements/songpos_view.h"

#include "app/base/app_settings.h"
#include "app/base/common_helpers.h"
#include "audio/engine/engine_controller.h"
#include "audio/engine/types/audio_peak.h"
#include "ui/elements/gui_view.h"
#include "ui/elements/picture_cache.h"
#include "ui/elements/rename_cue_window.h"
#include "ui/elements/texture_cut.h"

#include <QtCore/QDebug>
#include <QtCore/QMimeData>
#include <QtGui/QDrag>
#include <QtGui/QFontMetrics>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRegion>
#include <QtGui/QResizeEvent>
#include <QtGui/QTransform>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace dj::view {

namespace {

constexpr int kRingSteps = 96;
constexpr int kFullCircle = 5760;    // sixteenths of a degree
// QPainter counts angles counterclockwise from three o'clock, so 90 degrees starts a pie at the
// top.
constexpr int kTwelveOClock = 1440;  // sixteenths of a degree
// Channels from this value up are live inputs, and positionIndex divides them by it.
constexpr int kLiveInputChannel = 100000;
constexpr int kLiveInputLead = 500;  // entries (5 s) the width stands for beyond the recording
const QString kNoSkinText = QStringLiteral("No skin found for this songpos element");

// An unmatched name gives kNoType, which takes the constructor's last branch and leaves the view
// without pictures.
int typeByName(const QString& name)
{
    for (const UIKeywordRow& row : UISongposTypes) {
        if (name == QLatin1String(row.keyword))
            return row.id;
    }
    return songpos_view::kNoType;
}

// A pixel coordinate computed in double: kept within a range that an int
// holds (a huge or undefined value would make the conversion undefined).
int toPixel(double x)
{
    // NaN would pass through std::clamp, so it is mapped to -1, which the callers treat as off the
    // left edge. Other values truncate toward zero: 2.7 gives 2 and -0.5 gives 0.
    if (std::isnan(x))
        return -1;
    return int(std::clamp(x, -1.0e6, 1.0e6));
}

// The mean of two ARGB words, byte by byte, as the overview blends a column
// with the one before.
unsigned int meanColour(unsigned int entry, unsigned int previous)
{
    unsigned int mean = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int e = int((entry >> shift) & 0xffu);
        const int p = int((previous >> shift) & 0xffu);
        // Each byte moves halfway from the previous column toward the entry and truncates: e=200,
        // p=100 gives 150; e=101, p=100 gives 100. Alpha is averaged too.
        const int v = std::min(int(double(e - p) * 0.5 + double(p)), 255);
        mean |= unsigned(v) << shift;
    }
    return mean;
}

// Red, green and blue are flipped and alpha is kept; the overview uses this for columns inside the
// loop.
unsigned int invertedColour(unsigned int colour) { return colour ^ 0x00ffffffu; }

// Red loses 110, green 30 and blue 20, each floored at zero, with alpha kept: (200,100,50) becomes
// (90,70,30). The dark image for the played part is drawn with this.
unsigned int darkenedColour(unsigned int colour)
{
    const int r = std::max(qRed(colour) - 110, 0);
    const int g = std::max(qGreen(colour) - 30, 0);
    const int b = std::max(qBlue(colour) - 20, 0);
    return qRgba(r, g, b, qAlpha(colour));
}

void drawColumn(QPainter& painter, double x, double top, double bottom, unsigned int colour)
{
    painter.setPen(QColor::fromRgba(colour));
    painter.drawLine(QLineF(x, top, x, bottom));
}

// Source-over of `colour` (straight ARGB) at `opacity` onto one premultiplied
// pixel, as a painter with that opacity draws a point.
void blendPoint(QImage& image, int x, int y, unsigned int colour, float opacity)
{
    // Rows outside the image draw nothing, and so does an opacity that is zero, negative or NaN. x
    // is not checked, so callers must keep it within the width.
    if (y < 0 || y >= image.height() || !(opacity > 0.0f))
        return;
    const float o = std::min(opacity, 1.0f);
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    // The source is premultiplied so that every channel uses one formula, out = src*o + dst*(1 -
    // srcAlpha*o/255), rounded. Opaque white at o=0.5 over a transparent pixel gives 128 in each
    // channel.
    const QRgb src = qPremultiply(colour);
    const float sa = float(qAlpha(src)) * o;
    const float keep = 1.0f - sa / 255.0f;
    const QRgb dst = line[x];
    auto channel = [&](int s, int d) { return std::min(int(float(s) * o + float(d) * keep + 0.5f), 255); };
    line[x] = qRgba(channel(qRed(src), qRed(dst)), channel(qGreen(src), qGreen(dst)), channel(qBlue(src), qBlue(dst)),
                    channel(qAlpha(src), qAlpha(dst)));
}

}  // namespace

songpos_view::songpos_view(QWidget* parent, const QString& descriptor) : QWidget(parent)
{
    m_positions.fill(-1.0);
    setAttribute(Qt::WA_AcceptTouchEvents);
    // The fields are separated by ';': the base picture path, the type name, the channel name, and
    // for the colour waveform its width and height. A missing field reads as empty, and the
    // channel is never below 1.
    const QStringList fields = descriptor.split(QLatin1Char(';'));
    const QString base = fields.value(0);
    m_type = typeByName(fields.value(1));
    m_channel = std::max(get_channel_id_by_name(fields.value(2)), 1);
    m_seekable = m_channel < 1000 || m_channel > 99999;

    if (m_type == kCircular) {
        m_unlitPicture = loadPicture(skinPicturePath(base, QStringLiteral("_normal.png")));
        m_litPicture = loadPicture(skinPicturePath(base, QStringLiteral("_selected.png")));
        m_hotcue = loadPicture(skinPicturePath(base, QStringLiteral("_hotcue.png")));
        const QImage mask = loadPicture(skinPicturePath(base, QStringLiteral("_mask.png")));
        if (!mask.isNull())
            m_mask = QBitmap::fromImage(mask);
        // The ring paints only with both the lit and unlit pictures; the hot-cue picture and the
        // mask are optional.
        m_picturesValid = !m_unlitPicture.isNull() && !m_litPicture.isNull();
        setMinimumSize(m_unlitPicture.size());
        setMaximumSize(m_unlitPicture.size());
        // The marker scale is the hot-cue picture's size over the widget's size at this point;
        // buildCueLayer multiplies the current widget size by it.
        if (!m_hotcue.isNull() && width() > 0 && height() > 0) {
            m_markerScaleX = double(m_hotcue.width()) / width();
            m_markerScaleY = double(m_hotcue.height()) / height();
        }
    } else if (m_type == kWaveformColor) {
        m_indicator = loadPicture(skinPicturePath(base, QStringLiteral("_indicator.png")));
        m_indicatorSource = m_indicator;
        allocateWaveform(fields.value(3).toInt(), fields.value(4).toInt());
    } else {
        // The plain waveform takes its pictures from the skin model only: a
        // view built from a descriptor has none, nor has an unknown type.
        m_picturesValid = false;
    }

    // Timers and signals come first, then the window connection, found by ancestor name. Without a
    // resizable_skin ancestor, do_action and property reports have no window to travel through.
    startTimersAndSignals();
    if (auto* window = qobject_cast<GUIView*>(findAncestor(this, QStringLiteral("resizable_skin"))))
        connectWindow(window);
    update_pixmap_cache();
}

void songpos_view::startTimersAndSignals()
{
    connect(&global_settings, &app_settings::settings_changed, this, &songpos_view::app_settings_changed);
    setMouseTracking(true);
    // Each 1.5 s alert timeout restarts the single-shot 0.75 s blink timer, so the blink is on for
    // about half of every alert period.
    m_alertTimer.setInterval(1500);
    m_alertTimer.setSingleShot(false);
    connect(&m_alertTimer, &QTimer::timeout, this, &songpos_view::song_end_alert_time_timedout);
    m_blinkTimer.setInterval(750);
    m_blinkTimer.setSingleShot(true);
    connect(&m_blinkTimer, &QTimer::timeout, this, &songpos_view::song_end_duration_timedout);
    const int alert = global_settings.general.get().song_end_alert;
    // A negative time would never warn: like one above the settings page's 120, it gives the default 30.
    m_alertSeconds = alert >= 0 && alert <= 120 ? alert : 30;
    // The ring advances 60 sixteenths of a degree per step, so 96 steps make 5760, the full
    // circle; other types leave it at 0.
    m_ringStep = m_type == kCircular ? 60.0 : 0.0;
    // Position reports come straight from the engine controller, not through the window.
    connect(audio::BassControl::instance(), &audio::BassControl::send_audio_position_changed, this,
            &songpos_view::received_audio_position_changed);
}

void songpos_view::connectWindow(GUIView* window)
{
    connect(this, &songpos_view::do_action, window, &GUIView::receive_action);
    connect(window, &GUIView::send_audio_property_changed, this, &songpos_view::received_audio_property_changed);
}

songpos_view::~songpos_view() = default;

void songpos_view::allocateWaveform(int width, int height)
{
    // Negative sizes become 0. Outside the picture bounds the images are null, and filling them
    // does nothing.
    width = std::max(width, 0);
    height = std::max(height, 0);
    m_width = width;
    m_height = height;
    // Above the picture bounds (a view built from the skin model may be of
    // any size) the waveform images are not made and draw nothing.
    const bool images = pictureSizeAllowed(QSize(width, height));
    m_bright = images ? QImage(width, height, QImage::Format_ARGB32_Premultiplied) : QImage();
    m_bright.fill(Qt::transparent);
    m_dark = images ? QImage(width, height, QImage::Format_ARGB32_Premultiplied) : QImage();
    m_dark.fill(Qt::transparent);
    // The per-column buffers hold at most a picture's side of columns.
    m_histogram.assign(std::size_t(std::min(height, kMaxPictureSide) / 2), 0.0f);
    m_minLevels.assign(std::size_t(std::min(width, kMaxPictureSide)), 1.0f);
    m_maxLevels.assign(std::size_t(std::min(width, kMaxPictureSide)), 0.0f);
}

void songpos_view::resizeColourWaveform(QSize size)
{
    // Reallocation clears both images, so without level arrays there is nothing to redraw. With
    // them, m_ready is forced so that the drawing happens at once.
    allocateWaveform(size.width(), size.height());
    if (!m_levels)
        return;
    m_ready = true;
    // A live input stays a density plot: an overview would leave columns in the dark image the plot never clears.
    if (m_channel >= kLiveInputChannel)
        update_HD_imag();
    else
        redrawOverview();
}

void songpos_view::update_pixmap_cache()
{
    if (m_type == kWaveform) {
        updatePlainPixmaps();
        return;
    }
    // The ring is cached only when its size is within picture bounds; each picture is scaled into
    // a transparent pixmap of the widget's size.
    if (m_type != kCircular || !pictureSizeAllowed(size()))
        return;
    auto ring = [this](const QImage& picture) {
        QPixmap pixmap(size());
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.drawImage(rect(), picture);
        return pixmap;
    };
    m_unlit = ring(m_unlitPicture);
    m_lit = ring(m_litPicture);
    m_unlitSource = m_unlit;
    m_litSource = m_lit;
}


void songpos_view::app_settings_changed(SettingsCategory_enum cat)
{
    if (cat == SETTINGS_general) {
        // A general change only rereads the alert time as it stands.
        m_alertSeconds = global_settings.general.get().song_end_alert;
        return;
    }
    if (cat != SETTINGS_skin)
        return;
    // Without a mask, only the caches are rebuilt; with one, the background is tinted for this
    // view's channel first and the widget repaints at once.
    if (m_mask.isNull()) {
        update_pixmap_cache();
        update_mask_cache();
        return;
    }
    m_tintedBackground = deckTintedMask(m_mask, size(), m_channel);
    update_pixmap_cache();
    update_mask_cache();
    repaint();
}

void songpos_view::resizeEvent(QResizeEvent* event)
{
    // Views built from the skin model skip this handling. The colour waveform reallocates to the
    // new size and reapplies the skin, because the tint depends on size().
    if (m_fromModel)
        return;
    if (m_type == kWaveformColor) {
        resizeColourWaveform(event->size());
        app_settings_changed(SETTINGS_skin);
    }
    QWidget::resizeEvent(event);
}


void songpos_view::song_end_alert_time_timedout()
{
    m_blinkOn = true;
    m_blinkTimer.start();
    repaint();
}

void songpos_view::song_end_duration_timedout()
{
    m_blinkOn = false;
    repaint();
}

// ------------------------------------------------------------------ state

void songpos_view::setLoop(const AUDIOLoop& loop) { m_loop = loop; }

// Cue numbers are unique in the list: a known number is replaced in place, and a new one is
// appended.
void songpos_view::setCue(const AudioCue& cue)
{
    for (AudioCue& known : m_cues) {
        if (known.number == cue.number) {
            known = cue;
            return;
        }
    }
    m_cues.append(cue);
}

// Only the first cue with the number is removed; an unknown number changes nothing.
void songpos_view::removeCue(int number)
{
    for (qsizetype i = 0; i < m_cues.size(); ++i) {
        if (m_cues.at(i).number == number) {
            m_cues.removeAt(i);
            return;
        }
    }
}

void songpos_view::setPositions(const AudioSongPos& positions)
{
    // Slots 0 and 1 hold the decks, 2 to 9 the samples, and 10 and 11 the sequencers.
    m_positions[0] = positions.decks[0];
    m_positions[1] = positions.decks[1];
    std::copy(std::begin(positions.samples), std::end(positions.samples), m_positions.begin() + 2);
    m_positions[10] = positions.sequencers[0];
    m_positions[11] = positions.sequencers[1];
}

void songpos_view::resetTrack()
{
    m_litSteps = 0;
    // A zero length turns off seeking, cue hovering and the alert, since all of them require a
    // positive length. It also lets the next length report set the length again, because
    // takeLength fills an unset length only for non-colour types.
    m_length = 0.0;
    m_cues.clear();
    m_loop = AUDIOLoop{};
    m_loopRect = QRect();
    m_alertRect = QRect();
    m_stopped = true;
    update();
}

namespace {

// Where a channel's position sits among the twelve of dj::AudioSongPos, -1
// for none.
int positionIndex(int channel)
{
    int index = -1;
    // Decks map to channel - 1. Sample channels map to (deck - 1) * 4 + slot + 1, so 1001 gives 2
    // and 2003 gives 8. A live input maps to its multiple of 100000 minus one, so 200000 gives 1.
    // Anything outside 0 to 11 gives -1.
    if (channel < 1000)
        index = channel - 1;
    else if (channel < kLiveInputChannel)
        index = (channel / 1000 - 1) * 4 + channel % 1000 + 1;
    else
        index = channel / kLiveInputChannel - 1;
    return index >= 0 && index < 12 ? index : -1;
}

double positionOf(const AudioSongPos& positions, int index)
{
    // The same slot layout as setPositions, read from a report instead of the stored copy.
    if (index < 0)
        return -1.0;
    if (index < 2)
        return positions.decks[index];
    if (index < 10)
        return positions.samples[index - 2];
    return positions.sequencers[index - 10];
}

}  // namespace

double songpos_view::channelPosition() const
{
    const int index = positionIndex(m_channel);
    return index >= 0 ? m_positions[std::size_t(index)] : -1.0;
}

// The allocated waveform width is used when set, otherwise the widget's width.
int songpos_view::waveWidth() const { return m_width > 0 ? m_width : width(); }

void songpos_view::dropCueLayers()
{
    // Clearing both layers makes the next ring paint rebuild the markers.
    m_cueLayer = QImage();
    m_cueLayerScaled = QImage();
}

// ------------------------------------------------------------------ song-end alert

bool songpos_view::song_end_alert_step()
{
    // Only decks 1 and 2 alert, and only while playing with a known length.
    if (m_channel > 2 || m_stopped || !(m_length > 0.0))
        return false;
    const double p = channelPosition();
    const double L = m_length;
    m_remaining = L - p;
    // The threshold is the length's fractional part plus the alert seconds. For L=200.4 and 30 s
    // it is 30.4, so p=175 (25.4 s left) is inside the window. An alert time of 0 is inside only
    // at or past the end.
    const double threshold = m_alertSeconds == 0 ? 0.0 : L - std::floor(L) + m_alertSeconds;
    const bool inWindow = m_remaining <= threshold;
    // Entering the window starts the repeating alert and the first blink. Leaving it stops the
    // alert, and p > 0 keeps an unknown position from switching anything.
    if (p > 0.0 && inWindow && !m_alertTimer.isActive()) {
        m_alertTimer.start();
        m_blinkTimer.start();
        m_blinkOn = true;
    }
    if (p > 0.0 && !inWindow && m_alertTimer.isActive()) {
        m_alertTimer.stop();
        m_blinkOn = false;
    }
    if (!(m_blinkOn && p > 0.0 && inWindow))
        return false;
    // The rectangle covers the played width: 800 * 175 / 200.4 + 0.5 gives 699 pixels.
    m_alertRect = QRect(0, 0, toPixel(waveWidth() * p / L + 0.5), height());
    return true;
}

// ------------------------------------------------------------------ engine reports

void songpos_view::received_audio_property_changed(AUDIOEnum property, int channel, QVariant value)
{
    // Reports for other channels are ignored.
    if (channel != m_channel)
        return;
    const bool colour = m_type == kWaveformColor;
    switch (property) {
    case AUDIO_length:
        if (value.canConvert<AUDIOLength>())
            takeLength(value.value<AUDIOLength>());
        break;
    case AUDIO_peak_count:
        if (colour)
            m_ready = true;
        break;
    case AUDIO_peak_detected:
        if (colour && value.canConvert<AudioPeak>())
            takePeaks(value.value<AudioPeak>());
        else if (m_type == kWaveform && value.canConvert<AudioPeak>())
            takePlainPeaks(value.value<AudioPeak>());
        break;
    case AUDIO_peak_scan_finished:
        if (colour) {
            redrawOverview();
        } else if (m_type == kWaveform) {
            // The plain waveform completes its current column, then rebuilds its mask and
            // repaints.
            drawLevelColumn(m_current, m_current, m_current + 1);
            update_mask_cache();
            repaint();
        }
        break;
    case AUDIO_loop:
        // A report that does not convert clears the loop. The colour waveform redraws because loop
        // columns are drawn inverted in both images.
        setLoop(value.canConvert<AUDIOLoop>() ? value.value<AUDIOLoop>() : AUDIOLoop{});
        update();
        if (colour)
            update_imag();
        break;
    case AUDIO_cue_set:
        if (value.canConvert<AudioCue>())
            setCue(value.value<AudioCue>());
        // Cue changes drop the cached layer so that the ring markers are rebuilt from the new
        // list.
        dropCueLayers();
        update();
        break;
    case AUDIO_cue_removed:
        removeCue(int(value.toUInt()));
        dropCueLayers();
        update();
        break;
    case AUDIO_play:
        m_stopped = false;
        update();
        break;
    case AUDIO_stop:
        // With all positions at -1, channelPosition reports none, so the ring and indicator fall
        // back to their unplayed state.
        m_positions.fill(-1.0);
        m_stopped = true;
        update();
        break;
    case AUDIO_track_loaded:
    case AUDIO_track_unloaded:
        dropCueLayers();
        if (colour)
            resetWaveform();
        else if (m_type == kWaveform)
            resetPlainWaveform();
        resetTrack();
        break;
    case AUDIO_sample_cleared:
        // Channels up to 1000 only repaint. For sample channels the colour waveform drops its
        // level arrays and clears the bright image, so update_imag has nothing to draw until a new
        // length arrives.
        if (m_channel < 1001) {
            update();
            break;
        }
        if (colour) {
            std::fill(m_maxLevels.begin(), m_maxLevels.end(), 0.0f);
            std::fill(m_minLevels.begin(), m_minLevels.end(), 1.0f);
            m_bright.fill(Qt::transparent);
            m_track = AUDIOLength{};
            m_levels = nullptr;
            m_colours = nullptr;
            m_levelCount = 0;
        } else if (m_type == kWaveform) {
            resetPlainWaveform();
        }
        resetTrack();
        break;
    default: break;
    }
}

void songpos_view::received_audio_position_changed(AUDIOEnum property, int channel, QVariant value)
{
    Q_UNUSED(property);
    Q_UNUSED(channel);
    const AudioSongPos payload = value.canConvert<AudioSongPos>() ? value.value<AudioSongPos>() : AudioSongPos{};
    const double p = positionOf(payload, positionIndex(m_channel));
    if (m_type == kCircular) {
        // The ring follows only channels below 1000 that have a position. At a length of 192 s,
        // p=50 gives 50 * 96 / 192 = 25 steps; a position at or past the length keeps the old
        // step.
        if (m_channel > 999 || p < 0.0)
            return;
        setPositions(payload);
        const int steps = m_length > 0.0 ? toPixel(p * 96.0 / m_length) : 0;
        if (steps != m_litSteps && p < m_length) {
            m_litSteps = steps;
            repaint();
        }
        return;
    }
    if (m_type != kWaveform && m_type != kWaveformColor)
        return;
    if (p < 0.0)
        return;
    setPositions(payload);
    const double w = waveWidth();
    double column = 0.0;
    if (m_channel < kLiveInputChannel) {
        if (!(m_length > 0.0)) {
            update();  // no column without a length; the paint copes
            return;
        }
        column = w * p / m_length;
    } else {
        // A live input maps positions through its ring of K entries of 0.01 s each. With w=800 and
        // K=1000, p=5 lands on column 400. Once 1200 entries have arrived, the 200 overflowed
        // entries shift p=8 back to 6, giving column 480.
        const int K = m_capacity;
        if (K <= 0) {
            update();
            return;
        }
        const double step = double(0.01f);
        if (m_received > K)
            column = std::max(0.0, w * (p + double(m_received - K) * -0.01) / K / step);
        else
            column = w * p / K / step;
    }
    const int x = toPixel(column);
    // A repaint happens only when the indicator column changes.
    if (x != m_lastColumn) {
        m_lastColumn = x;
        update();
    }
}

void songpos_view::takeLength(const AUDIOLength& length)
{
    // Non-finite lengths are ignored. Other types keep their first positive length, while the
    // colour waveform takes every non-negative one.
    if (!std::isfinite(length.length))
        return;
    if (!(m_length > 0.0))
        m_length = length.length;
    if (m_type == kWaveform) {
        m_track = length;
        // The level pointers are taken from the stored report m_track, not from the argument.
        m_levelPairs = length.peaks && length.count > 0 ? m_track.peaks.data() : nullptr;
        m_levelCount = m_levelPairs ? length.count : 0;
        if (length.reanalysed)
            replayLevelPairs();
        return;
    }
    if (m_type != kWaveformColor)
        return;
    if (length.length >= 0.0)
        m_length = length.length;
    qDebug() << "***Audio" << m_channel << (length.reanalysed ? "true" : "false");
    m_track = length;
    const bool arrays = length.averages && length.colours && length.count > 0;
    m_levels = arrays ? m_track.averages.data() : nullptr;
    m_colours = arrays ? m_track.colours.data() : nullptr;
    m_levelCount = arrays ? length.count : 0;
    // The draw count is clamped to the new entry count. On reanalysis, sample channels above 1000
    // draw every entry at once, while decks restart at 0 and grow with the peak reports.
    m_drawCount = std::min(m_drawCount, m_levelCount);
    if (length.reanalysed) {
        m_drawCount = m_channel > 1000 ? m_levelCount : 0;
        m_ready = true;
        redrawOverview();
    }
}

void songpos_view::takePeaks(const AudioPeak& peaks)
{
    if (m_channel < kLiveInputChannel) {
        // Outside live input, the draw count advances only for reports that match the current
        // entry count, arrive once the view is ready, and have a position inside the length.
        if (peaks.length == m_levelCount && m_ready && peaks.position < peaks.length)
            m_drawCount = std::max(peaks.position, 0);
        return;
    }
    takeLiveInputPeaks(peaks.position, peaks.length);
    update_HD_imag();
    repaint();
}

void songpos_view::takeLiveInputPeaks(int index, int total)
{
    // A non-negative index is the number of entries received. The capacity grows to the index plus
    // at most 500 more entries: an index of 1200 with a total of 10000 gives 1700.
    if (index >= 0) {
        m_drawCount = std::min(index, m_levelCount);
        m_received = index;
        if (m_capacity == 0 || m_capacity < index) {
            const qint64 capacity = qint64(index) + std::min(qint64(total) - index, qint64(kLiveInputLead));
            m_capacity = int(std::clamp<qint64>(capacity, 0, INT_MAX));
        }
        return;
    }
    // A wrapped ring: without entries (no length yet, or cleared) there is
    // nothing to place the index in.
    if (m_levelCount <= 0 || index == INT_MIN)
        return;
    // A negative index means the ring has wrapped. The capacity becomes the entry count, the draw
    // count keeps the sign from C++'s %, and -2500 with 1000 entries gives a draw count of -500
    // and 2500 received.
    m_capacity = m_levelCount;
    m_drawCount = index % m_capacity;
    m_received = -index;
}

void songpos_view::resetWaveform()
{
    std::fill(m_maxLevels.begin(), m_maxLevels.end(), 0.0f);
    std::fill(m_minLevels.begin(), m_minLevels.end(), 1.0f);
    m_capacity = 0;
    m_received = 0;
    m_drawCount = 0;
    m_bright.fill(Qt::transparent);
    m_dark.fill(Qt::transparent);
    m_lastColumn = 0;
    m_current = 0;
    m_ready = false;
}

void songpos_view::redrawOverview()
{
    // update_imag returns 0 when it drew nothing; otherwise the column it left open is finished in
    // the returned colour.
    const unsigned int colour = update_imag();
    if (colour != 0)
        update_last_peak(colour);
}

// ------------------------------------------------------------------ colour waveform

unsigned int songpos_view::update_imag()
{
    // Entry i lands in column i * W / count, so 4000 entries over 800 columns put 5 in each.
    // Levels that land in one column are folded into a running half-mean in m_maxLevels.
    if (m_type != kWaveformColor || m_levelCount == 0 || !m_ready || !m_levels)
        return 0;
    unsigned int previous = m_colours[0];
    const int W = m_bright.width();
    const int H = m_bright.height();
    m_bright.fill(Qt::transparent);
    m_current = 0;
    int last = 0;
    float lastAmp = 0.0f;
    const float half = float(H / 2);
    const int count = std::min(m_drawCount, m_levelCount);
    const bool loop = m_loop.length > 0.0 && m_length > 0.0;
    const double viewWidth = width();
    const double loopStart = loop ? m_loop.start / m_length * viewWidth : 0.0;
    const double loopEnd = loop ? loopStart + viewWidth * (m_loop.length / m_length) : 0.0;
    QPainter bright(&m_bright);
    QPainter dark(&m_dark);
    for (int i = 0; i < count && m_current < W; ++i) {
        const int col = int(double(i) / m_levelCount * W);
        const unsigned int entry = m_colours[i];
        // A zero colour word skips the entry but marks its column as reached, so the next drawn
        // column fills the gap.
        if (entry == 0) {
            last = col;
            continue;
        }
        // A column is drawn only once the next one starts, so the last column reached is left for
        // update_last_peak.
        if (col != m_current) {
            const int c = m_current;
            const float amp = m_maxLevels[std::size_t(c)] * half;
            float top = half - amp;
            const float bottom = half + amp;
            // A zero level would give an empty line, so the top moves up one pixel and a one-pixel
            // line is still drawn.
            if (top == bottom)
                top = top - 1.0f;
            // Channels above 999 use the entry's colour made opaque; lower channels blend it with
            // the previous column.
            const unsigned int colour = m_channel > 999 ? (entry | 0xff000000u) : meanColour(entry, previous);
            previous = colour;
            const bool inverted = loop && c > loopStart && c < loopEnd;
            const unsigned int drawn = inverted ? invertedColour(colour) : colour;
            drawColumn(bright, c, top, bottom, drawn);
            drawColumn(dark, c, top, bottom, darkenedColour(drawn));
            // A gap of two or more columns is filled in the bright image only, at the height of
            // the last drawn column.
            if (col - last >= 2) {
                float gapTop = half - lastAmp;
                const float gapBottom = half + lastAmp;
                if (gapTop == gapBottom)
                    gapTop = gapTop - 1.0f;
                for (int x = last + 1; x < col; ++x)
                    drawColumn(bright, x, gapTop, gapBottom, drawn);
            }
            m_current = col;
            last = col;
            lastAmp = amp;
        }
        float& level = m_maxLevels[std::size_t(m_current)];
        level = (m_levels[i] + level) * 0.5f;
    }
    return previous;
}

void songpos_view::update_last_peak(unsigned int colour)
{
    if (m_type != kWaveformColor || m_current < 0 || std::size_t(m_current) >= m_maxLevels.size())
        return;
    {
        // The half height is truncated to a whole pixel, as in update_imag.
        const float half = float(int(float(m_bright.height()) * 0.5f));
        const float amp = m_maxLevels[std::size_t(m_current)] * half;
        float top = half - amp;
        const float bottom = half + amp;
        if (top == bottom)
            top = top - 1.0f;
        QPainter bright(&m_bright);
        drawColumn(bright, m_current, top, bottom, colour);
    }
    repaint();
}

unsigned int songpos_view::update_HD_imag()
{
    if (m_type != kWaveformColor || m_levelCount == 0 || !m_levels)
        return 0;
    unsigned int previous = m_colours[0];
    const int W = m_bright.width();
    const int H = m_bright.height();
    const int half = H / 2;
    m_bright.fill(Qt::transparent);
    m_current = 0;
    int last = 0;
    const int K = m_capacity;
    if (W <= 0 || K <= 0)
        return 0;
    // Each column covers K / W entries, and each entry adds 1 / perColumn to every histogram row
    // its level reaches, so a row reached by all of a column's entries ends at opacity 1. K=4000
    // and W=800 give 0.2 per entry. When K < W the increment is infinite, and blendPoint clamps it
    // to full opacity.
    const int perColumn = K / W;
    const float increment = perColumn > 0 ? 1.0f / float(perColumn) : std::numeric_limits<float>::infinity();
    if (H >= 2)
        std::fill(m_histogram.begin(), m_histogram.end(), 0.0f);
    const qint64 n = std::min(m_drawCount, m_levelCount);
    // After a wrap (n <= 0) the loop runs h from -n to K - n. With K=1000 and n=-300 it reads
    // entries 300 to 999 and then 0 to 299 at places 0 to 999, so the oldest entry is drawn
    // leftmost.
    const qint64 from = n > 0 ? 0 : -n;
    const qint64 to = n > 0 ? n : K - n;
    for (qint64 h = from; h < to; ++h) {
        const qint64 entry = n > 0 ? h : h % K;
        if (entry >= m_levelCount)
            continue;  // a ring larger than the entries the engine gave
        const qint64 place = n > 0 ? h : h + n;
        // Columns are offset by one and capped at W - 1, so the place maps into 1 to W - 1.
        const int col = std::min(int(std::floor(double(place) / K * W + 1.0)), W - 1);
        if (m_current >= W)
            break;
        const unsigned int word = m_colours[entry];
        if (word == 0) {
            last = col;
            continue;
        }
        if (col != m_current) {
            const unsigned int colour = m_channel > 999 ? (word | 0xff000000u) : meanColour(word, previous);
            previous = colour;
            if (H >= 2) {
                drawDensityColumn(m_current, colour, half);
                std::fill(m_histogram.begin(), m_histogram.end(), 0.0f);
            }
            m_current = col;
            if (col - last >= 2) {
                for (int x = last + 1; x < col; ++x) {
                    blendPoint(m_bright, x, half - 1, colour, 1.0f);
                    blendPoint(m_bright, x, half, colour, 1.0f);
                }
            }
            last = col;
        }
        const float levelIn = m_levels[entry];
        float& level = m_maxLevels[std::size_t(m_current)];
        level = (levelIn + level) * 0.5f;
        // Rows 0 up to the whole part of the level times half - 1 count this entry.
        const float reach = levelIn * float(half - 1);
        for (int r = 0; r < half && float(r) <= reach; ++r)
            m_histogram[std::size_t(r)] += increment;
    }
    return previous;
}

// One column of the density plot: at each distance r from the centre row the
// two points (c, half - r) and (c, half + r) at the opacity of histogram row
// r (the centre point, drawn twice, composes over itself).
void songpos_view::drawDensityColumn(int column, unsigned int colour, int half)
{
    // Rows with a zero sum draw nothing, and opacities above 1 are clamped in blendPoint.
    for (int r = 0; r < half; ++r) {
        const float opacity = m_histogram[std::size_t(r)];
        blendPoint(m_bright, column, half - r, colour, opacity);
        blendPoint(m_bright, column, half + r, colour, opacity);
    }
}

// ------------------------------------------------------------------ painting

void songpos_view::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    // The scaled background sits behind every type except the ring.
    if (m_type != kCircular && !m_scaledBackground.isNull())
        painter.drawPixmap(rect(), m_scaledBackground);
    // The colour waveform always paints itself. The ring needs its pictures, a channel up to 999
    // and a non-negative length, and the plain waveform needs its pictures; anything else shows
    // the fallback text.
    if (m_type == kWaveformColor)
        paintColourWaveform(painter);
    else if (m_type == kCircular && m_picturesValid && m_channel <= 999 && m_length >= 0.0)
        paintRing(painter);
    else if (m_type == kWaveform && m_picturesValid)
        paintPlainWaveform(painter);
    else
        paintFallback(painter);
}

void songpos_view::paintFallback(QPainter& painter)
{
    painter.fillRect(rect(), QBrush(Qt::black, Qt::SolidPattern));
    painter.setPen(QColor(Qt::green));
    painter.drawText(rect(), int(Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap), kNoSkinText);
}

int songpos_view::ringSteps() const
{
    const double position = channelPosition();
    const bool inTrack = position >= 0.0 && position < m_length;
    int steps = m_litSteps;
    // While dragging, the steps follow the pointer's clockwise angle from twelve o'clock. angleTo
    // counts counterclockwise, so at three o'clock it gives 270, and (360 - 270) * 96 / 360 = 24
    // steps. Outside the track the last received steps stay.
    if (m_seekDragging && inTrack) {
        const QPointF centre(width() / 2, height() / 2);
        const QLineF up(centre, QPointF(width() / 2, 0));
        const qreal angle = up.angleTo(QLineF(centre, m_pointer));
        steps = int(double((360.0f - float(angle)) * 96.0f) / 360.0);
    } else if (inTrack) {
        steps = int(position * 96.0 / m_length);
    }
    return std::clamp(steps, 0, kRingSteps);
}

void songpos_view::paintRing(QPainter& painter)
{
    const int steps = ringSteps();
    painter.drawPixmap(rect(), m_unlit);
    if (steps > 0) {
        QImage lit = m_lit.toImage();
        {
            QPainter eraser(&lit);
            eraser.setCompositionMode(QPainter::CompositionMode_DestinationOut);
            eraser.setPen(Qt::NoPen);
            eraser.setBrush(QBrush(Qt::black, Qt::SolidPattern));
            // The pie starts at twelve o'clock and erases the unlit part counterclockwise. At 24
            // steps it removes 5760 - 1440 = 4320 (270 degrees), leaving the quarter from twelve
            // to three o'clock lit.
            eraser.drawPie(lit.rect(), kTwelveOClock, kFullCircle - int(steps * m_ringStep));
        }
        painter.drawImage(rect(), lit);
    }
    paintRingCues(painter);
}

void songpos_view::paintRingCues(QPainter& painter)
{
    if (m_cues.isEmpty() || !(m_length > 0.0))
        return;
    // Kept past a change of the highlighted marker, the layer would show a highlight the pointer has left.
    if (!m_cueLayerScaled.isNull() && m_cueLayerHighlight != cueHighlight())
        dropCueLayers();
    if (m_cueLayerScaled.isNull() && !m_hotcue.isNull())
        buildCueLayer();
    if (!m_cueLayerScaled.isNull()) {
        painter.drawImage(rect(), m_cueLayerScaled);
        return;
    }
    // This path is taken without a hot-cue picture. Each cue becomes a 12-pixel dot inset 12
    // pixels from the rim, drawn one step (length / 96 seconds) earlier unless that falls before
    // zero. The 270-degree offset puts second 0 at the top, because y grows downward.
    const int w = width();
    const int h = height();
    painter.setPen(QPen());
    for (qsizetype i = 0; i < m_cues.size(); ++i) {
        const double seconds = m_cues.at(i).seconds;
        double t = seconds - m_length / 96.0;
        if (t < 0.0)
            t = seconds;
        const double g = (t * 360.0 / m_length + 270.0) * M_PI / 180.0;
        const int x = toPixel(std::cos(g) * (w / 2 - 12) + w / 2);
        const int y = toPixel(std::sin(g) * (h / 2 - 12) + h / 2);
        QColor colour(255, 10, 10, 255);
        if (i == m_hoveredCue)
            colour = m_pressed ? QColor(90, 90, 255) : QColor(90, 90, 128);
        painter.setBrush(QBrush(colour, Qt::SolidPattern));
        painter.drawPie(QRect(x, y, 12, 12), 0, 5760);
    }
}

void songpos_view::buildCueLayer()
{
    if (!pictureSizeAllowed(size()))
        return;
    const int w = width();
    const int h = height();
    QImage layer(size(), QImage::Format_ARGB32);
    layer.fill(Qt::transparent);
    const double mw = w * m_markerScaleX;
    const double mh = h * m_markerScaleY;
    QFont font(QStringLiteral("times new roman,utopia"));
    font.setStyleStrategy(QFont::ForceOutline);
    font.setPointSize(std::max(1, int(0.5 * mw)));
    font.setStyleHint(QFont::Serif);
    font.setItalic(true);
    const QFontMetrics metrics(font);
    QPainter painter(&layer);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (qsizetype i = 0; i < m_cues.size(); ++i) {
        const AudioCue& cue = m_cues.at(i);
        // Each marker sits on the rim at its cue's angle, 5 degrees earlier, and is rotated by
        // that angle. Its number is drawn in white, centred on the marker, in a font half the
        // marker's width.
        const double deg = (cue.seconds < 0.0 ? 0.0 : cue.seconds * 360.0) / m_length;
        const double r = (deg + 270.0 - 5.0) * M_PI / 180.0;
        QTransform transform;
        transform.translate(std::cos(r) * (w / 2) + w / 2, std::sin(r) * (h / 2) + h / 2);
        transform.rotate(deg);
        painter.setTransform(transform);
        painter.drawImage(QRectF(0, 0, mw, mh), cueMarkerPicture(i));
        painter.resetTransform();
        const QString number = QString::number(cue.number);
        QPainterPath path;
        path.addText(0, 0, font, number);
        const QPointF centre = transform.map(QRectF(0, 0, mw, mh).center());
        path.translate(centre - QRectF(metrics.boundingRect(number)).center());
        painter.fillPath(path, Qt::white);
    }
    painter.end();
    m_cueLayer = layer;
    m_cueLayerScaled = layer;
    // The highlight is recorded so that paintRingCues can tell when this layer no longer matches.
    m_cueLayerHighlight = cueHighlight();
}

const QImage& songpos_view::cueMarkerPicture(qsizetype index) const
{
    // References to members are returned so that cueHighlight can tell the pictures apart by
    // address.
    if (index != m_hoveredCue)
        return m_hotcue;
    if (m_pressed && !m_hotcuePushed.isNull())
        return m_hotcuePushed;
    if (!m_hotcueHover.isNull())
        return m_hotcueHover;
    return m_hotcue;
}

songpos_view::CueHighlight songpos_view::cueHighlight() const
{
    // The default result means no marker looks different, which includes a hovered cue that has no
    // hover or pushed picture.
    if (m_hoveredCue < 0 || m_hoveredCue >= m_cues.size())
        return {};
    const QImage& picture = cueMarkerPicture(m_hoveredCue);
    if (&picture == &m_hotcue)
        return {};
    return {m_hoveredCue, &picture == &m_hotcuePushed};
}

double songpos_view::indicatorX() const
{
    // While dragging, the indicator follows the pointer. Decks round by 0.5 and sample channels do
    // not. Without a length the result is -1, and the paint then draws no indicator.
    if (m_seekDragging)
        return m_pointer.x();
    const double w = m_width;
    const double p = channelPosition();
    if (m_channel < 1000)
        return m_length > 0.0 ? w * p / m_length + 0.5 : -1.0;
    if (m_channel < kLiveInputChannel)
        return m_length > 0.0 ? w * p / m_length : -1.0;
    return liveInputX(w);
}

double songpos_view::liveInputX(double w) const
{
    const double p = channelPosition();
    const int K = m_capacity;
    // Without a capacity the pointer's x is used. Otherwise the mapping matches
    // received_audio_position_changed, except that the overflow term is computed in float.
    if (K <= 0)
        return m_pointer.x();
    const double step = double(0.01f);
    if (m_received > K) {
        const double x = w * (p + double(float(m_received - K) * -0.01f)) / K / step;
        return x < 0.0 ? 0.0 : x;
    }
    return w * p / K / step;
}

void songpos_view::paintColourWaveform(QPainter& painter)
{
    painter.drawImage(rect(), m_bright);
    const double x = indicatorX();
    const int h = m_bright.height();
    // The dark image covers the bright one up to two pixels past the indicator, marking the played
    // part.
    const int played = toPixel(x + 2.0);
    if (played > 0)
        painter.drawImage(QRect(0, 0, played, h), m_dark, QRect(0, 0, played, h));
    if (m_length > 0.0) {
        const QColor cueColour(220, 220, 220, 255);
        for (const AudioCue& cue : m_cues) {
            const int xc = toPixel(m_width * cue.seconds / m_length + 2.0);
            if (xc >= 0)
                painter.fillRect(QRect(xc - 1, 0, 1, height()), cueColour);
        }
    }
    if (x >= 0.0) {
        const QPointF at(double(float(x)) - m_indicator.width() * 0.5, 0.0);
        painter.drawImage(at, m_indicator);
        m_workLine.setP1(at);
    }
    if (m_loop.length > 0.0 && m_length > 0.0) {
        const int loopX = toPixel(m_width * m_loop.start / m_length + 0.5);
        const double span = m_width * m_loop.length / m_length + 0.5;
        // The loop rectangle is at least 8 pixels wide. It is stored here, so presses and moves
        // hit-test against the last painted loop.
        const int loopWidth = span < 8.0 ? 8 : toPixel(span);
        m_loopRect = QRect(loopX, 0, loopWidth, height());
        painter.fillRect(m_loopRect, m_loopColour);
    }
}

// ------------------------------------------------------------------ seeking

void songpos_view::mousePressEvent(QMouseEvent* event)
{
    // Mouse input is ignored while a touch is active, so one gesture does not drive the handlers
    // twice.
    if (event->button() != Qt::LeftButton || m_touchActive || !m_seekable)
        return;
    m_mouseDown = true;
    handlePressEvent(event->position().toPoint());
}

void songpos_view::mouseMoveEvent(QMouseEvent* event)
{
    if (m_touchActive || !m_seekable)
        return;
    handleMoveEvent(event->position().toPoint());
}

void songpos_view::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_touchActive || !m_seekable || event->button() != Qt::LeftButton)
        return;
    m_mouseDown = false;
    handleReleaseEvent(event->position().toPoint());
}

void songpos_view::leaveEvent(QEvent* event)
{
    if (m_seekable)
        update_over_cue(QPoint(-1, -1));
    QWidget::leaveEvent(event);
}

bool songpos_view::event(QEvent* event)
{
    // While the mouse button is down, touch events go to the default handling for the same reason.
    if (m_mouseDown)
        return QWidget::event(event);
    const QEvent::Type type = event->type();
    if (type == QEvent::TouchBegin || type == QEvent::TouchUpdate || type == QEvent::TouchEnd) {
        const auto* touch = static_cast<QTouchEvent*>(event);
        // A touch with no points uses (0, 0).
        const QPoint p = touch->points().isEmpty() ? QPoint() : touch->points().first().position().toPoint();
        if (type == QEvent::TouchBegin) {
            m_touchActive = true;
            handlePressEvent(p);
        } else if (type == QEvent::TouchUpdate) {
            m_touchActive = true;
            handleMoveEvent(p);
        } else {
            // An end without a begun touch is left to the default handling.
            if (!m_touchActive)
                return QWidget::event(event);
            m_touchActive = false;
            handleReleaseEvent(p);
        }
        event->accept();
        return true;
    }
    if (type == QEvent::Gesture)
        m_touchActive = true;
    return QWidget::event(event);
}

void songpos_view::handlePressEvent(QPoint p)
{
    if (!(m_length > 0.0) || !m_seekable)
        return;
    // A hovered cue takes priority and sends a jump to that cue. A press on the loop arms a drag.
    // On the ring, only presses in the 15-pixel band inside the edge start a seek.
    if (m_hoveredCue >= 0) {
        if (m_hoveredCue < m_cues.size()) {
            control_value value;
            value.kind = VALUE_auto;
            value.value = m_cues.at(m_hoveredCue).number;
            emit do_action(ACTION_goto_cue, m_channel, value);
        }
        return;
    }
    if (m_loopRect.contains(p)) {
        m_pressPoint = p;
        m_dragArmed = true;
        m_pressed = true;
        return;
    }
    if (m_type == kCircular) {
        QRegion ring(rect(), QRegion::Ellipse);
        ring -= QRegion(QRect(15, 15, width() - 30, height() - 30), QRegion::Ellipse);
        if (!ring.contains(p))
            return;
    }
    m_pressed = true;
    m_pointer = p;
}

QString loopDragText(int channel) { return QString::number(channel); }

void songpos_view::handleMoveEvent(QPoint p)
{
    if (!(m_length > 0.0) || !m_seekable)
        return;
    const bool inLoop = m_loopRect.contains(p);
    if (m_loop.length > 0.0 && inLoop)
        setCursor(Qt::OpenHandCursor);
    else
        unsetCursor();
    // Moving while pressed and outside the loop turns the press into a seek drag that follows the
    // pointer.
    if (m_pressed && !m_seekDragging && !inLoop)
        m_seekDragging = true;
    if (m_seekDragging) {
        m_pointer = p;
        update();
        return;
    }
    // The loop drag starts once the pointer has moved the system drag distance. exec blocks until
    // the drop, after which the press is cleared.
    if (m_dragArmed && inLoop && (p - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
        auto* drag = new QDrag(this);
        auto* mime = new QMimeData;
        mime->setText(loopDragText(m_channel));
        drag->setMimeData(mime);
        drag->exec(Qt::MoveAction);
        m_pressed = false;
        m_dragArmed = false;
        return;
    }
    update_over_cue(p);
}

void songpos_view::handleReleaseEvent(QPoint p)
{
    // Only a press that started a seek or loop drag sends a position, from 0 to 32766.
    if (!(m_length > 0.0) || !m_seekable || !m_pressed)
        return;
    control_value value;
    value.kind = VALUE_set;
    value.value = seekValue(p);
    m_seekDragging = false;
    m_pressed = false;
    m_dragArmed = false;
    emit do_action(ACTION_song_pos, m_channel, value);
}

double songpos_view::seekValue(QPoint release) const
{
    int v = 0;
    // The ring uses the dragged pointer, not the release point. At length 200 and three o'clock,
    // (360 - 270) * 96 / 360 * 200 / 96 gives 50 s, then 50 * 32766 / 200 gives 8191.
    if (m_type == kCircular) {
        const QPointF centre(width() / 2, height() / 2);
        const QLineF up(centre, QPointF(width() / 2, 0));
        const float a = float(up.angleTo(QLineF(centre, m_pointer)));
        int t = toPixel(double((360.0f - a) * 96.0f) / 360.0 * m_length) / 96;
        if (t >= m_length)
            t = toPixel(m_length);
        if (t < 0)
            t = 0;
        v = toPixel(double(float(t) * 32766.0f / float(m_length)));
        qDebug() << t << " -- " << v;
    } else {
        // Otherwise the value is the fraction of the width clicked, so 400 of 800 gives 16383. For
        // a live input that has not wrapped, the click is first mapped to an entry of the
        // capacity, capped at the entries drawn, and then taken as a fraction of those entries.
        float f = width() > 0 ? float(release.x()) / float(width()) : 0.0f;
        if (m_channel >= kLiveInputChannel) {
            // A wrapped ring (draw count not above 0) seeks to the fraction
            // clicked.
            const int n = m_drawCount;
            if (n > 0) {
                const int e = std::min(toPixel(double(f) * m_capacity), n);
                f = float(e) / float(n);
            }
        }
        v = toPixel(double(f) * 32766.0);
    }
    if (v >= 32766)
        return 32766.0;
    return v < 0 ? 0.0 : double(v);
}

void songpos_view::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_seekable)
        return;
    update_over_cue(event->pos());
    const int index = m_hoveredCue;
    if (index < 0)
        return;
    QMenu menu(this);
    QAction* rename = menu.addAction(tr("Rename"));
    QAction* remove = menu.addAction(tr("Delete"));
    QAction* chosen = menu.exec(event->globalPos());
    // exec runs a nested event loop, so the cue list may change while the menu is open. The index
    // is checked again here and again after the dialog.
    if (chosen == nullptr || index >= m_cues.size())
        return;
    control_value value;
    value.kind = VALUE_auto;
    value.value = m_cues.at(index).number;
    if (chosen == remove) {
        emit do_action(ACTION_delete_cue, m_channel, value);
        return;
    }
    if (chosen != rename)
        return;
    rename_cue_window window(this, m_cues.at(index).name);
    if (window.exec() != QDialog::Accepted || index >= m_cues.size())
        return;
    value.value = m_cues.at(index).number;
    value.text = window.text.toPlainText();
    emit do_action(ACTION_set_cue_name, m_channel, value);
}

void songpos_view::update_over_cue(QPoint p)
{
    const int before = m_hoveredCue;
    m_hoveredCue = -1;
    if (!m_cues.isEmpty() && m_length > 0.0) {
        // Without a hot-cue picture, markers are 3 by 3 pixels for hit testing.
        const int mw = m_hotcue.isNull() ? 3 : m_hotcue.width();
        const int mh = m_hotcue.isNull() ? 3 : m_hotcue.height();
        const int w = width();
        const int h = height();
        // The first cue hit wins. The ring uses the same placement as buildCueLayer, the plain
        // waveform uses a marker-wide strip centred on the cue, and the colour waveform never
        // hovers.
        for (qsizetype i = 0; i < m_cues.size() && m_hoveredCue < 0; ++i) {
            const double seconds = m_cues.at(i).seconds;
            if (m_type == kCircular) {
                const double deg = (seconds < 0.0 ? 0.0 : seconds * 360.0) / m_length;
                const double r = (deg + 270.0 - 5.0) * M_PI / 180.0;
                QTransform transform;
                transform.translate(std::cos(r) * (w / 2) + w / 2, std::sin(r) * (h / 2) + h / 2);
                transform.rotate(deg);
                if (transform.map(QPolygonF(QRectF(0, 0, mw, mh))).containsPoint(p, Qt::OddEvenFill))
                    m_hoveredCue = int(i);
            } else if (m_type == kWaveform) {
                const int x = toPixel(w * seconds / m_length - (mw / 2));
                if (QRect(x, 0, mw, h).contains(p))
                    m_hoveredCue = int(i);
            }
        }
    }
    // A repaint happens only when the hovered cue changes.
    if (m_hoveredCue != before)
        update();
}

}  // namespace dj::view

#include "moc_songpos_view.cpp"

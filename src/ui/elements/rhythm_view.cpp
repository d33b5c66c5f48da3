/*
 * Sets up the waveform view and keeps its per-deck state. The descriptor constructor splits its
 * fields, loads the skin pictures once through the picture cache and shares them between both
 * decks. setUpCommon then wires the timers, the clock and the settings. The setDeck... functions
 * accept only deck index 0 or 1 and store what paintEvent later reads. The zoom action, the
 * song-end alert timers and the skin-colour rebuild change that state and ask for a repaint.
 * paintEvent picks the plain or the colour painting from the descriptor's painting type.
 */
#include "ui/elements/rhythm_view.h"

#include "app/base/app_settings.h"
#include "app/base/common_helpers.h"
#include "app/base/sys_clock.h"
#include "ui/elements/gui_view.h"
#include "ui/elements/picture_cache.h"
#include "ui/elements/texture_cut.h"

#include <QtCore/QDebug>
#include <QtCore/QStringList>
#include <QtGui/QMouseEvent>
#include <QtGui/QResizeEvent>

#include <algorithm>
#include <cmath>

namespace dj::view {

const std::array<std::uint32_t, 26> mask_data = {
    0x04000000, 0x08000000, 0x0C000000, 0x10000000, 0x12000000, 0x16000000, 0x1A000000, 0x1E000000, 0x20000000,
    0x24000000, 0x24000000, 0x26000000, 0x28000000, 0x28000000, 0x26000000, 0x24000000, 0x24000000, 0x20000000,
    0x1E000000, 0x1A000000, 0x16000000, 0x12000000, 0x10000000, 0x0C000000, 0x08000000, 0x04000000,
};

namespace {

constexpr int kRepaintMs = 33;
constexpr int kAlertPeriodMs = 1500;
constexpr int kBlinkMs = 750;
// Divides a control value into a zoom step, so a value of 32766 moves the zoom by 1.0.
constexpr float kZoomSteps = 32766.0f;
// Increments stop at this zoom and decrements stop at kSmallestStepZoom. A set action can go
// further, up to kLargestSetZoom.
constexpr float kLargestStepZoom = 3.0f;
constexpr float kSmallestStepZoom = 0.8f;
constexpr float kLargestSetZoom = 10.0f;

QImage makeGlossMask()
{
    // The image is one pixel wide with one row per word. Each row's single 32-bit word is written
    // directly, so the premultiplied ARGB32 format is what lets the words be read unchanged.
    QImage gloss(1, int(mask_data.size()), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < gloss.height(); ++y)
        *reinterpret_cast<std::uint32_t*>(gloss.scanLine(y)) = mask_data[std::size_t(y)];
    return gloss;
}

// The painting type named by a descriptor word; the colour painting for
// words that name none.
int paintingTypeOf(const QString& word)
{
    // The first row whose keyword matches wins. Matching is exact and case-sensitive.
    for (const auto& row : UIRhythmTypes) {
        if (word == QLatin1String(row.keyword))
            return row.id;
    }
    return rhythm_view::ColourPainting;
}

// The shape of a mask picture: set where the picture is opaque.
QBitmap maskShape(const QImage& picture)
{
    if (picture.isNull())
        return QBitmap();
    // createAlphaMask turns the alpha channel into a 1-bit image, which becomes the bitmap. A null
    // picture gives a null bitmap.
    return QBitmap::fromImage(picture.createAlphaMask());
}

}  // namespace

rhythm_view::rhythm_view(QWidget* parent, const QString& descriptor) : QWidget(parent)
{
    // Counts live views. The destructor decrements this, and the last view to go stops the shared
    // animation loop.
    ++s_liveViews;
    m_background = QColor::fromString(QStringLiteral("#000000"));
    setAcceptDrops(true);
    const QStringList fields = descriptor.split(QLatin1Char(';'));
    // QStringList::value returns an empty string for an index past the end. A descriptor with
    // fewer than five fields therefore reads its missing fields as empty.
    const auto field = [&fields](int number) { return fields.value(number); };
    m_channel = get_channel_id_by_name(field(1));
    const QString name = field(0);
    QFont font;
    // An empty font field keeps the default QFont rather than parsing an empty string.
    if (!field(2).isEmpty())
        font.fromString(field(2));
    const QColor colour = QColor::fromString(field(3));
    const QImage cuePicture = loadPicture(skinPicturePath(name, QStringLiteral("_cue.png")));
    const QBitmap mask = maskShape(loadPicture(skinPicturePath(name, QStringLiteral("_mask.png"))));
    // Both decks share the same cue picture, font, colour and mask. QImage and QBitmap share their
    // pixels, so nothing is duplicated here.
    for (int deck = 0; deck < 2; ++deck) {
        m_ratio[deck] = 1.0;
        m_cuePicture[deck] = cuePicture;
        m_labelFont[deck] = font;
        m_labelColour[deck] = colour;
        m_maskBitmap[deck] = mask;
    }
    m_paintingType = paintingTypeOf(field(4));
    m_indicatorSource = loadPicture(skinPicturePath(name, QStringLiteral("_indicator.png")));
    // The indicator starts as the unscaled source picture, which is kept apart so it can be
    // rescaled later.
    m_indicator = m_indicatorSource;
    setUpCommon();
    // Only a view placed under a GUIView named "resizable_skin" connects itself. Otherwise the
    // view sends and receives nothing until connectWindow is called.
    if (auto* window = qobject_cast<GUIView*>(findAncestor(this, QStringLiteral("resizable_skin"))))
        connectWindow(window);
}

void rhythm_view::setUpCommon()
{
    m_glossMask = makeGlossMask();
    // The timer is single-shot and calls repaint_if_needed, which goes through the throttle again.
    // A deferred repaint therefore either paints or pushes itself back.
    m_repaintTimer.setSingleShot(true);
    m_repaintTimer.setInterval(kRepaintMs);
    connect(&m_repaintTimer, &QTimer::timeout, this, &rhythm_view::repaint_if_needed);
    m_clock = &Sys::GetSeconds;
    // The throttle measures from construction, so the first report within 34 ms of it is deferred
    // rather than painted.
    m_lastUpdateTime = m_clock();
    setMouseTracking(true);
    m_activeDeck = 1;
    connect(&global_settings, &app_settings::settings_changed, this, &rhythm_view::app_settings_changed);
    m_dragging = false;
    // The work image covers the view's full width and half its height. It is null when that size
    // falls outside the texture_cut.h bounds.
    m_workImage = boundedWorkImage(size());
    m_blinkOn = false;
    // The alert timer repeats every 1.5 s, and each timeout starts the 0.75 s single-shot blink
    // timer. Together they give 0.75 s on and 0.75 s off.
    m_songEndAlertTimer.setInterval(kAlertPeriodMs);
    connect(&m_songEndAlertTimer, &QTimer::timeout, this, &rhythm_view::song_end_alert_time_timedout);
    m_songEndBlinkTimer.setSingleShot(true);
    m_songEndBlinkTimer.setInterval(kBlinkMs);
    connect(&m_songEndBlinkTimer, &QTimer::timeout, this, &rhythm_view::song_end_duration_timedout);
    // Qt does not erase the background before painting, so both paintings must cover every pixel
    // of the view themselves.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Applying the general settings once reads the song-end alert seconds. It also chooses the
    // position source: the animation thread or the engine's reports.
    app_settings_changed(SETTINGS_general);
    m_sync = false;
}

void rhythm_view::connectWindow(GUIView* window)
{
    connect(this, &rhythm_view::do_action, window, &GUIView::receive_action);
    connect(window, &GUIView::send_private_ui_action, this, &rhythm_view::received_private_ui_action);
    connect(window, &GUIView::send_audio_property_changed, this, &rhythm_view::received_audio_property_changed);
}

QImage rhythm_view::boundedWorkImage(QSize view)
{
    // For example, a 400×120 view gives a 400×60 work image.
    const QSize work(view.width(), view.height() / 2);
    return pictureSizeAllowed(work) ? QImage(work, QImage::Format_ARGB32_Premultiplied) : QImage();
}


// ---------------------------------------------------------------- deck state

void rhythm_view::setDeckLength(int deck, const AUDIOLength& length)
{
    if (!validDeck(deck))
        return;
    m_length[deck] = length;
    m_lengthSeconds[deck] = length.length;
    // A negative count is treated as 0. A null array also makes its count 0, so painting never
    // reads through a null pointer.
    const int count = std::max(length.count, 0);
    m_peaks[deck] = length.averages.data();
    m_peakCount[deck] = m_peaks[deck] ? count : 0;
    m_colours[deck] = length.colours.data();
    m_colourCount[deck] = m_colours[deck] ? count : 0;
}

void rhythm_view::setDeckBeats(int deck, const AUDIOBPMResults& grid)
{
    if (validDeck(deck))
        m_beats[deck] = grid;
}

void rhythm_view::setDeckCue(int deck, const AudioCue& cue)
{
    if (!validDeck(deck))
        return;
    // Cue numbers stay unique per deck on this path: a known number is overwritten in place and
    // keeps its position in the list.
    for (AudioCue& known : m_cues[deck]) {
        if (known.number == cue.number) {
            known = cue;
            return;
        }
    }
    m_cues[deck].append(cue);
}

void rhythm_view::removeDeckCue(int deck, int number)
{
    if (!validDeck(deck))
        return;
    auto& cues = m_cues[deck];
    // Only the first match is erased. Any later duplicates added by other means stay.
    const auto found =
        std::find_if(cues.begin(), cues.end(), [number](const AudioCue& cue) { return cue.number == number; });
    if (found != cues.end())
        cues.erase(found);
}

void rhythm_view::setDeckLoop(int deck, const AUDIOLoop& loop)
{
    if (validDeck(deck))
        m_loop[deck] = loop;
}

void rhythm_view::setDeckPosition(int deck, double seconds)
{
    if (validDeck(deck) && std::isfinite(seconds))
        m_position[deck] = seconds;
}

bool rhythm_view::setDeckRatio(int deck, double ratio)
{
    // An unchanged ratio also returns false, so callers skip the repaint and the beat hand-off.
    if (!validDeck(deck) || !std::isfinite(ratio) || ratio <= 0.0 || ratio == m_ratio[deck])
        return false;
    m_ratio[deck] = ratio;
    return true;
}

void rhythm_view::setActiveDeck(int deck)
{
    if (!validDeck(deck))
        return;
    // For example, order {0, 1} followed by setActiveDeck(0) becomes {1, 0}, so deck index 0 is
    // drawn last. m_activeDeck is one-based: index 0 becomes 1.
    m_drawingOrder.removeAll(deck);
    m_drawingOrder.append(deck);
    m_activeDeck = deck + 1;
}

void rhythm_view::setDeckStopped(int deck, bool stopped)
{
    if (validDeck(deck))
        m_stopped[deck] = stopped;
}

void rhythm_view::scaleGlossMask()
{
    // When the size is out of bounds the previous scaled mask is kept as it is.
    if (!pictureSizeAllowed(QSize(width(), height() / 2)))
        return;
    m_scaledGlossMask = m_glossMask.scaled(width(), height() / 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

bool rhythm_view::showsDeck(int deck) const
{
    // Channel 0 or below shows both decks, and 1 or 2 shows one. A channel of 100000 or more shows
    // the deck given by its quotient by 100000: 200000 shows index 1.
    return m_channel <= 0 || m_channel == deck + 1 || (m_channel >= 100000 && m_channel / 100000 == deck + 1);
}

// ---------------------------------------------------------------- slots

void rhythm_view::received_private_ui_action(UIActionEnum action, int channel, control_value value)
{
    // A model-built view of channel 0 also takes the zoom of a deck whose
    // beat strip it has.
    const bool ownStrip = m_modelBuilt && m_channel == 0 && (channel == 1 || channel == 2) &&
                          !m_ownBeatStrips[channel - 1].isNull();
    // Only the zoom action is handled. It is taken for this view's own channel, for channel 0, or
    // for a deck whose own strip this view holds.
    if (action != ACTION_zoom || (channel != m_channel && channel != 0 && !ownStrip))
        return;
    const float step = float(value.value) / kZoomSteps;
    const float zoom = float(m_zoom);
    float changed = zoom;
    switch (value.kind) {
    case VALUE_increment: changed = std::min(zoom + step, kLargestStepZoom); break;
    case VALUE_decrement: changed = std::max(zoom - step, kSmallestStepZoom); break;
    // A set value maps its lower half to zoom 1, and its upper half linearly from 1 to 10. For
    // example, 24574.5 gives step 0.75 and zoom 1 + 0.25 × 2 × 9 = 5.5. An increment of 3276.6
    // adds 0.1, capped at 3.
    case VALUE_set: changed = step < 0.5f ? 1.0f : 1.0f + (step - 0.5f) * 2.0f * (kLargestSetZoom - 1.0f); break;
    default: return;
    }
    // A number that is no finite value, or that would make the zoom 0 or
    // less, leaves the zoom as it is.
    if (!std::isfinite(changed) || changed <= 0.0f || double(changed) == m_zoom)
        return;
    m_zoom = double(changed);
    // The zoom change goes through the throttle rather than painting at once.
    repaint_if_needed();
}

void rhythm_view::song_end_alert_time_timedout()
{
    m_blinkOn = true;
    // Each alert tick turns the blink on and arms the single-shot timer that turns it off 750 ms
    // later.
    m_songEndBlinkTimer.start();
    repaint();
}

void rhythm_view::song_end_duration_timedout()
{
    m_blinkOn = false;
    repaint();
}

// ---------------------------------------------------------------- events

void rhythm_view::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    // The maximum is a static shared by every rhythm view. The debug line fires only when some
    // view sets a new longest paint.
    static double max_time = 0.0;
    const double start = Sys::GetSeconds();
    if (m_paintingType == PlainPainting)
        paintOld();
    else
        paintColor();
    const double took = Sys::GetSeconds() - start;
    if (took > max_time) {
        max_time = took;
        qDebug() << "rhythm view: longest paint so far" << max_time << "s";
    }
}

void rhythm_view::resizeEvent(QResizeEvent* event)
{
    // Only the descriptor form reallocates its work image on resize.
    if (!m_modelBuilt)
        m_workImage = boundedWorkImage(event->size());
    QWidget::resizeEvent(event);
}

// ---------------------------------------------------------------- deck colours

void rhythm_view::buildDeckColourPictures()
{
    // An out-of-bounds view size skips both the coloured masks and the prepared pictures, leaving
    // the earlier ones in place.
    const bool sized = pictureSizeAllowed(size());
    bool coloured = false;
    for (int deck = 0; deck < 2 && sized; ++deck) {
        if (m_maskBitmap[deck].isNull())
            continue;
        QBitmap stretched(size());
        // color0 clears the bitmap, so the areas the drawn mask leaves untouched stay transparent.
        stretched.fill(Qt::color0);
        {
            QPainter painter(&stretched);
            // The painter closes at the end of this block, before setMask reads the bitmap. A
            // bitmap still being painted on cannot be used as a mask.
            painter.drawPixmap(rect(), m_maskBitmap[deck]);
        }
        QPixmap tint(size());
        tint.fill(deck == 0 ? global_settings.deck1_color : global_settings.deck2_color);
        tint.setMask(stretched);
        m_colouredMask[deck] = tint.toImage();
        coloured = true;
    }
    // The repaint happens only when at least one deck got a new coloured mask.
    if (coloured)
        repaint();
    if (!sized)
        return;
    for (int deck = 0; deck < 2; ++deck) {
        for (int set = ActiveSet; set <= OverlapSet; ++set) {
            const QImage& source = m_sources[set][deck];
            // Without a source picture, each set becomes a solid fill of its set colour. With one,
            // it becomes the coloured mask stretched under the source picture, in the source's
            // format.
            QImage picture(size(), source.isNull() ? QImage::Format_ARGB32_Premultiplied : source.format());
            if (source.isNull()) {
                picture.fill(m_setColours[set][deck]);
            } else {
                picture.fill(Qt::transparent);
                QPainter painter(&picture);
                if (!m_colouredMask[deck].isNull())
                    painter.drawImage(picture.rect(), m_colouredMask[deck]);
                painter.drawImage(picture.rect(), source);
            }
            m_prepared[set][deck] = picture;
        }
    }
}

// ---------------------------------------------------------------- song-end alert

void rhythm_view::songEndAlert()
{
    // Only views of channel 1 or 2 run the alert. Views of both decks and line-input views never
    // do.
    if (m_channel != 1 && m_channel != 2)
        return;
    const int deck = m_channel - 1;
    if (m_stopped[deck])
        return;
    const double length = m_lengthSeconds[deck];
    const double position = m_position[deck];
    const double remaining = length - position;
    m_remainingSeconds = remaining;
    // The span adds the track length's fraction of a second to the alert setting. For a 200.4 s
    // track with a 30 s alert, the span is 30.4 s. A setting of 0 gives a span of 0, so the alert
    // can only be within range at the very end.
    const double alertSpan = m_songEndAlertSeconds != 0 ? m_songEndAlertSeconds + (length - std::floor(length)) : 0.0;
    const bool within = remaining >= 0.0 && remaining <= alertSpan;
    // Entering the span starts the alert once. The isActive check stops every paint from
    // restarting it.
    if (position > 0.0 && within && !m_songEndAlertTimer.isActive()) {
        m_songEndAlertTimer.start();
        m_songEndBlinkTimer.start();
        m_blinkOn = true;
    } else if (position > 0.0 && remaining > alertSpan && remaining >= 0.0 && m_songEndAlertTimer.isActive()) {
        m_songEndAlertTimer.stop();
        m_blinkOn = false;
    }
    if (m_blinkOn && position > 0.0 && within) {
        m_alertRect = rect();
        m_alertColour = QColor(230, 80, 80, 200);
        // The fill goes through m_painter, so the red cover lands on whatever that painter is
        // drawing when this runs.
        m_painter.fillRect(m_alertRect, m_alertColour);
    }
}

}  // namespace dj::view

#include "moc_rhythm_view.cpp"

// The rhythm view's live state: the engine's reports, the play positions
// from the animation thread or the engine's position reports, the repaint
// throttle, the beat strips, the position source setting and scratching by
// mouse.
#include "ui/elements/rhythm_view.h"

#include "app/base/app_settings.h"
#include "audio/engine/engine_controller.h"
#include "ui/elements/animation_loop_thread.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>

#include <cmath>
#include <limits>
#include <utility>

namespace dj::view {

namespace {

// Reports closer together than 34 ms are merged into one repaint by throttledRepaint.
constexpr double kThrottleSeconds = 0.034;
// One column stands for 10 ms of audio at zoom 1 and ratio 1.
constexpr double kColumnSeconds = 0.01;
constexpr int kLineInputChannel = 100000;
// One pixel of drag in scratch steps at zoom 1: 22.5 × 32766 / 4096.
constexpr double kScratchPerPixel = 22.5 * 7.99951171875;

// A play column; positions beyond the int range pin to its ends.
int columnOf(double seconds, double columnsPerEntry)
{
    // For example, 12.345 s at zoom 1 and ratio 1 gives column 1234, and at zoom 2 gives column
    // 617. A NaN fails both comparisons below and pins to the smallest int.
    const double column = seconds / kColumnSeconds / columnsPerEntry;
    if (!(column > double(std::numeric_limits<int>::min())))
        return std::numeric_limits<int>::min();
    if (!(column < double(std::numeric_limits<int>::max())))
        return std::numeric_limits<int>::max();
    return int(column);
}

bool followsOtherDeck(AUDIOEnum property)
{
    // These properties are taken by a single-deck view for the other deck too, so the view keeps
    // both decks' tracks, ratios and beats.
    return property == AUDIO_track_loaded || property == AUDIO_stretch_ratio || property == AUDIO_bpm_results ||
           property == AUDIO_track_unloaded;
}

}  // namespace

int rhythm_view::s_liveViews = 0;

rhythm_view::~rhythm_view()
{
    if (anim_loop) {
        // A frame waiting for this view is dropped, which releases the
        // thread's emission.
        disconnect(anim_loop, nullptr, this, nullptr);
        // Drops this view's queued calls that have not been delivered yet, so none runs on a view
        // that is being destroyed.
        QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    }
    if (--s_liveViews == 0 && anim_loop) {
        // No view is left for a frame to wait on, so the loop ends at its
        // next pass; waiting without delivering other objects' queued calls
        // keeps a window that is being torn down out of reach.
        anim_loop->requestStop();
        anim_loop->wait();
        // The wait returns once the thread has ended, so deleting it afterwards does not destroy a
        // running thread.
        stopAnimationLoop();
    }
}

// The pointer is cleared before the delete, so code reading it afterwards sees null. Deleting a
// null pointer does nothing.
void rhythm_view::stopAnimationLoop() { delete std::exchange(anim_loop, nullptr); }

// ---------------------------------------------------------------- repaints

void rhythm_view::setThrottleClock(std::function<double()> clock)
{
    m_clock = std::move(clock);
    // Setting a new clock restarts the throttle from that clock's present reading.
    m_lastUpdateTime = m_clock();
}

void rhythm_view::updateNow()
{
    ++m_updateCount;
    update();
}

void rhythm_view::throttledRepaint()
{
    const double now = m_clock();
    // When 34 ms have passed, it paints now. Otherwise the single-shot timer is restarted, so a
    // burst of reports ends in one paint about 33 ms after its last report. For example, a report
    // at 0 s paints, and one at 0.01 s fires at 0.043 s, 43 ms after the last paint, so it paints
    // then.
    if (now - m_lastUpdateTime >= kThrottleSeconds) {
        updateNow();
        m_lastUpdateTime = now;
        return;
    }
    m_repaintTimer.stop();
    m_repaintTimer.start();
}

void rhythm_view::repaint_if_needed() { throttledRepaint(); }

// ---------------------------------------------------------------- engine reports

void rhythm_view::received_audio_property_changed(AUDIOEnum property, int channel, QVariant value)
{
    bool taken = false;
    // A view of channel 2 or below takes deck reports for channel 1 or 2. It takes everything when
    // it shows both decks, its own deck's reports, and the other deck's shared properties.
    // Line-input views take only their exact channel. Views of channels 3 to 99999 take nothing.
    if (m_channel <= 2 && (channel == 1 || channel == 2))
        taken = m_channel <= 0 || channel == m_channel || followsOtherDeck(property);
    else
        taken = m_channel >= kLineInputChannel && channel == m_channel;
    if (!taken)
        return;
    // A line-input channel maps to its deck: 200000 gives 2, which is deck index 1.
    const int deck = (channel >= kLineInputChannel ? channel / kLineInputChannel : channel) - 1;
    if (validDeck(deck))
        takeProperty(property, deck, value);
}

void rhythm_view::takeProperty(AUDIOEnum property, int deck, const QVariant& value)
{
    switch (property) {
    case AUDIO_peak_detected: throttledRepaint(); break;
    case AUDIO_length:
        // A value of the wrong type leaves the stored length as it is and asks for no repaint.
        if (value.canConvert<AUDIOLength>())
            setDeckLength(deck, value.value<AUDIOLength>());
        break;
    case AUDIO_cue_set:
        if (value.canConvert<AudioCue>())
            setDeckCue(deck, value.value<AudioCue>());
        throttledRepaint();
        break;
    case AUDIO_cue_removed:
        removeDeckCue(deck, value.toInt());
        throttledRepaint();
        break;
    case AUDIO_track_loaded:
    case AUDIO_track_unloaded: resetDeck(deck); break;
    case AUDIO_play:
        m_stopped[deck] = false;
        // Play paints at once, bypassing the throttle.
        updateNow();
        break;
    case AUDIO_pause:
        m_stopped[deck] = true;
        throttledRepaint();
        break;
    case AUDIO_stop:
        // Stop also rewinds the stored position to 0, unlike pause.
        m_position[deck] = 0.0;
        m_stopped[deck] = true;
        throttledRepaint();
        break;
    case AUDIO_active_deck:
        setActiveDeck(deck);
        throttledRepaint();
        break;
    case AUDIO_stretch_ratio:
        // The ratio arrives as a float. An invalid or unchanged ratio changes nothing, and the
        // beats are handed on only when the deck has some.
        if (setDeckRatio(deck, double(value.toFloat()))) {
            throttledRepaint();
            if (!m_beats[deck].beats.isEmpty())
                passBeatsOn(deck);
        }
        break;
    case AUDIO_bpm_results:
        if (!value.canConvert<AUDIOBPMResults>())
            break;
        m_beats[deck] = value.value<AUDIOBPMResults>();
        if (!m_beats[deck].beats.isEmpty()) {
            passBeatsOn(deck);
            updateNow();
        }
        break;
    case AUDIO_loop:
        // A value of the wrong type clears the loop rather than keeping the old one.
        m_loop[deck] = value.canConvert<AUDIOLoop>() ? value.value<AUDIOLoop>() : AUDIOLoop{};
        throttledRepaint();
        break;
    case AUDIO_sync: m_sync = value.toBool(); break;
    default: break;
    }
}

// A loaded or unloaded track: the deck starts empty.
void rhythm_view::resetDeck(int deck)
{
    m_lastColumn[deck] = 0;
    // update() only schedules the paint, so the clearing below still takes effect before the view
    // is painted.
    throttledRepaint();
    m_cues[deck].clear();
    // The counts are zeroed while the stored length record stays. Painting therefore reads no
    // peaks or colours until a new length arrives.
    m_peakCount[deck] = 0;
    m_colourCount[deck] = 0;
    m_beats[deck].beats.clear();
    m_sync = false;
    if (m_modelBuilt) {
        // The own strip gets the now-empty beats at position 0 and ratio 1, which blanks it.
        if (rhythm::cbg* strip = m_ownBeatStrips[deck])
            strip->draw_beats(m_beats[deck], 0.0, 1.0, m_drawingOrder.last() == deck, m_sync);
    } else {
        draw_all_beats(deck);
    }
    m_loop[deck] = AUDIOLoop{};
    m_stopped[deck] = true;
}

// ---------------------------------------------------------------- beat strips

void rhythm_view::set_beat_strips(int channel, rhythm::cbg* deck1_strip, rhythm::cbg* deck2_strip)
{
    if (channel != 1 && channel != 2)
        return;
    // Channel 1's strips take slots 0 and 1, and channel 2's take slots 2 and 3.
    m_beatStrips[(channel - 1) * 2] = deck1_strip;
    m_beatStrips[(channel - 1) * 2 + 1] = deck2_strip;
}

void rhythm_view::draw_all_beats(int deck)
{
    if ((m_channel != 1 && m_channel != 2) || !validDeck(deck))
        return;
    // For example, channel 2 and deck index 1 use slot 3. The QPointer reads null once the strip
    // has been destroyed.
    rhythm::cbg* strip = m_beatStrips[(m_channel - 1) * 2 + deck];
    if (!strip)
        return;
    // The built-in skin's views never light their strips (no highlight).
    strip->draw_beats(m_beats[deck], m_position[deck], columnsPerEntry(deck), m_drawingOrder.last() == deck, false);
}

void rhythm_view::passBeatsOn(int deck)
{
    // The descriptor form uses the strips the window attached. The model form uses its own strips
    // and passes the sync state to them.
    if (!m_modelBuilt) {
        draw_all_beats(deck);
        return;
    }
    if (rhythm::cbg* strip = m_ownBeatStrips[deck])
        strip->draw_beats(m_beats[deck], m_position[deck], columnsPerEntry(deck), m_drawingOrder.last() == deck,
                          m_sync);
}

// ---------------------------------------------------------------- positions

void rhythm_view::received_audio_position_changed(AUDIOEnum property, int channel, QVariant value)
{
    Q_UNUSED(property);
    Q_UNUSED(channel);
    Q_UNUSED(value);
    // The report's arguments are ignored. Both decks' positions are read back from the engine
    // instead.
    received_anim_position_changed();
}

void rhythm_view::received_anim_position_changed()
{
    audio::BassControl* engine = audio::BassControl::instance();
    bool changed = false;
    for (int deck = 0; deck < 2; ++deck) {
        const double seconds = engine->getDeckSecondPosition(deck + 1);
        // Negative, NaN and infinite positions are skipped and keep the last stored position.
        if (!(seconds >= 0.0) || !std::isfinite(seconds))
            continue;
        m_position[deck] = seconds;
        // followsColumn is called first so that it runs for every deck. With changed first, the ||
        // would skip it once a deck had already changed.
        changed = followsColumn(deck, columnOf(seconds, columnsPerEntry(deck))) || changed;
        if (!m_beats[deck].beats.isEmpty())
            passBeatsOn(deck);
    }
    if (changed)
        repaint();
}

// Stores the deck's play column; true when the view must redraw for it.
bool rhythm_view::followsColumn(int deck, int column)
{
    int& last = m_lastColumn[deck];
    if (m_channel == (deck + 1) * kLineInputChannel) {
        // The recording buffer's view wraps around at its peak count.
        bool changed = false;
        const int count = m_peakCount[deck];
        // The stored column is the play column modulo the peak count. For example, with 500 peaks,
        // column 1234 stores 234. The position is then rebuilt from it: 234 × 0.01 s = 2.34 s at
        // zoom 1 and ratio 1. A count of 0 stores the column unchanged.
        if (column != last && (column == 0 || count == 0 || last != column % count)) {
            last = count == 0 ? column : column % count;
            changed = true;
        }
        m_position[deck] = m_ratio[deck] * m_zoom * last * kColumnSeconds;
        return changed;
    }
    // Columns of the other deck are never stored by a single-deck view, so that deck never
    // triggers a repaint there.
    if ((m_channel == deck + 1 || m_channel <= 0) && column != last) {
        last = column;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- settings

void rhythm_view::app_settings_changed(SettingsCategory_enum cat)
{
    if (cat == SETTINGS_skin) {
        buildDeckColourPictures();
        return;
    }
    if (cat != SETTINGS_general)
        return;
    m_songEndAlertSeconds = global_settings.general.get().song_end_alert;
    audio::BassControl* engine = audio::BassControl::instance();
    if (global_settings.smooth_animation.load()) {
        // Smooth animation replaces the engine's position reports with the animation thread's
        // frames, so the two never both drive the view.
        disconnect(engine, &audio::BassControl::send_audio_position_changed, this,
                   &rhythm_view::received_audio_position_changed);
        if (!anim_loop) {
            anim_loop = new animation_loop_thread();
            anim_loop->start(QThread::InheritPriority);
        }
        // Disconnecting before connecting keeps a repeated settings change from adding a second
        // connection. The blocking connection holds the thread until this view has handled the
        // frame.
        disconnect(anim_loop, &animation_loop_thread::update, this, &rhythm_view::received_anim_position_changed);
        connect(anim_loop, &animation_loop_thread::update, this, &rhythm_view::received_anim_position_changed,
                Qt::BlockingQueuedConnection);
        return;
    }
    if (anim_loop)
        disconnect(anim_loop, &animation_loop_thread::update, this, &rhythm_view::received_anim_position_changed);
    // The same disconnect-then-connect keeps exactly one connection to the engine's position
    // reports.
    disconnect(engine, &audio::BassControl::send_audio_position_changed, this,
               &rhythm_view::received_audio_position_changed);
    connect(engine, &audio::BassControl::send_audio_position_changed, this,
            &rhythm_view::received_audio_position_changed);
    // Switching smooth animation off deletes the shared loop for every view.
    stopAnimationLoop();
}

// ---------------------------------------------------------------- scratching

int rhythm_view::scratchChannel() const
{
    // A view of both decks scratches the active deck. For example, 0 with deck 2 active gives 2,
    // and 200000 gives 2.
    const int channel = m_channel == 0 ? m_activeDeck : m_channel;
    return channel >= kLineInputChannel ? channel / kLineInputChannel : channel;
}

void rhythm_view::sendScratch(control_value value)
{
    // Every scratch message carries true as its extra value, and the learn-mode message in
    // mousePressEvent does the same.
    value.extra = QVariant(true);
    emit do_action(ACTION_scratch, scratchChannel(), value);
}

void rhythm_view::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setCursor(Qt::ClosedHandCursor);
    m_dragging = true;
    m_lastMouse = event->position().toPoint();
    control_value value;
    value.kind = VALUE_set;
    value.value = 0.0;
    value.pressed = true;
    // In learn mode the press goes to control learning instead of the deck. The drag state is
    // still set above.
    if (global_settings.learn_mode.load()) {
        value.kind = VALUE_auto;
        value.extra = QVariant(true);
        global_settings.notify_learn_control(ACTION_scratch, scratchChannel(), value);
        return;
    }
    sendScratch(value);
}

void rhythm_view::mouseMoveEvent(QMouseEvent* event)
{
    const int channel = scratchChannel();
    if (!m_dragging || channel <= 0) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint now = event->position().toPoint();
    const int deck = channel - 1;
    // A channel that is not deck 1 or 2 scales by ratio 1.
    const double ratio = validDeck(deck) ? m_ratio[deck] : 1.0;
    // Dragging left gives an increment and dragging right a decrement, scaled by zoom and ratio.
    // For example, 2 pixels left at zoom 1 and ratio 1 gives 2 × 22.5 × 7.9995 ≈ 360.
    const float amount = float(double(m_lastMouse.x() - now.x()) * m_zoom * ratio * kScratchPerPixel);
    control_value value;
    value.kind = amount >= 0.0f ? VALUE_increment : VALUE_decrement;
    value.value = double(std::fabs(amount));
    value.pressed = true;
    sendScratch(value);
    m_lastMouse = now;
}

void rhythm_view::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_dragging) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    releaseMouse();
    // The hand stays open only when the button is released inside the view. Otherwise the cursor
    // goes back to the default.
    if (rect().contains(event->position().toPoint()))
        setCursor(Qt::OpenHandCursor);
    else
        unsetCursor();
    m_dragging = false;
    control_value value;
    value.kind = VALUE_set;
    value.value = 0.0;
    value.pressed = false;
    // The release ends the scratch with a set of 0 that is no longer pressed.
    sendScratch(value);
}

void rhythm_view::enterEvent(QEnterEvent* event)
{
    setCursor(Qt::OpenHandCursor);
    QWidget::enterEvent(event);
}

void rhythm_view::leaveEvent(QEvent* event)
{
    unsetCursor();
    QWidget::leaveEvent(event);
}

}  // namespace dj::view

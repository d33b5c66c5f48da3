// The button's press and release protocol, touch, the timers and the zoom
// factor taken from the window's private actions.
#include "app/base/app_settings.h"
#include "ui/elements/button_view.h"

#include <QtCore/QDebug>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QTouchEvent>

#include <algorithm>
#include <cmath>
#include <memory>

namespace dj::view {

namespace {

// For a checkable button bound to one of these actions, press and release only repaint and skip
// QAbstractButton's handling. isEngineDriven searches this list linearly.
constexpr UIActionEnum engineDrivenActions[] = {ACTION_close,
                                                ACTION_play,
                                                ACTION_play_n_loop,
                                                ACTION_pause,
                                                ACTION_stop,
                                                ACTION_sync,
                                                ACTION_play_pause,
                                                ACTION_cue_play,
                                                ACTION_select,
                                                ACTION_mic_start,
                                                ACTION_mic_stop,
                                                ACTION_mic_start_stop,
                                                ACTION_pitch,
                                                ACTION_pitch_reset,
                                                ACTION_pitch_bend,
                                                ACTION_pitch_range,
                                                ACTION_kill_bass,
                                                ACTION_bassfader,
                                                ACTION_kill_medium,
                                                ACTION_mediumfader,
                                                ACTION_kill_high,
                                                ACTION_highfader,
                                                ACTION_loop,
                                                ACTION_loop_in,
                                                ACTION_loop_out,
                                                ACTION_loop_length,
                                                ACTION_loop_select,
                                                ACTION_loop_shift,
                                                ACTION_loop_half,
                                                ACTION_loop_double,
                                                ACTION_set_cue,
                                                ACTION_goto_cue,
                                                ACTION_delete_cue,
                                                ACTION_skip_beat,
                                                ACTION_zoom,
                                                ACTION_seek,
                                                ACTION_show_panel,
                                                ACTION_hide_panel,
                                                ACTION_record,
                                                ACTION_toggle_effect,
                                                ACTION_toggle_effect_bank,
                                                ACTION_sample_play,
                                                ACTION_sample_loop,
                                                ACTION_sample_record,
                                                ACTION_toggle_keylock,
                                                ACTION_hot_cue,
                                                ACTION_reverse,
                                                ACTION_arranger_start,
                                                ACTION_arranger_stop,
                                                ACTION_arranger_start_stop,
                                                ACTION_arranger_toggle_beat,
                                                ACTION_arranger_tempo,
                                                ACTION_pfl_select,
                                                ACTION_crossfader_toggle_source_left,
                                                ACTION_crossfader_toggle_source_right,
                                                ACTION_moveGrid,
                                                ACTION_toggle_easy_loop_mode,
                                                ACTION_reset_first_beat_notPlaying,
                                                ACTION_shift_cue_panel,
                                                ACTION_enable_macro_fx_panel,
                                                ACTION_disable_macro_fx_panel,
                                                ACTION_toggle_pass_filter,
                                                ACTION_toggle_key,
                                                ACTION_BPM_tap_listen_toggle,
                                                ACTION_running_loop_mode,
                                                ACTION_deck_record,
                                                ACTION_magic_fade};

// A left-button mouse event at the first touch point of `touch`.
std::unique_ptr<QMouseEvent> leftButtonAt(QTouchEvent* touch, QEvent::Type type)
{
    // With no touch points, both positions stay at (0, 0).
    QPointF local;
    QPointF global;
    if (!touch->points().isEmpty()) {
        local = touch->points().first().position().toPoint();
        global = touch->points().first().globalPosition().toPoint();
    }
    // A press reports the left button held; a release reports no buttons held, just as a real
    // mouse release does.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    return std::make_unique<QMouseEvent>(type, local, global, Qt::LeftButton, buttons, touch->modifiers());
}

}  // namespace

bool isEngineDriven(UIActionEnum action)
{
    return std::find(std::begin(engineDrivenActions), std::end(engineDrivenActions), action) !=
           std::end(engineDrivenActions);
}

// These actions are sent on release: handleClick returns before sending them, and
// mouseReleaseEvent sends them.
bool isReleaseTime(UIActionEnum action)
{
    return action == ACTION_minimize || action == ACTION_maximize || action == ACTION_about ||
           action == ACTION_settings || action == ACTION_show_panel;
}

bool button_view::event(QEvent* e)
{
    // With touch off, every event, touch included, goes to QPushButton's default handling.
    if (m_touchOff)
        return QPushButton::event(e);
    if (e->type() == QEvent::TouchBegin) {
        auto* touch = static_cast<QTouchEvent*>(e);
        global_settings.touch_used = true;
        m_touchActive = true;
        auto press = leftButtonAt(touch, QEvent::MouseButtonPress);
        // A touch begin becomes a single left click through handleClick. Accepting TouchBegin is
        // what makes Qt deliver the rest of the touch sequence to this button.
        handleClick(press.get(), false);
        e->accept();
        return true;
    }
    if (e->type() == QEvent::TouchEnd) {
        auto* touch = static_cast<QTouchEvent*>(e);
        qDebug() << "event" << touch->touchPointStates();
        auto release = leftButtonAt(touch, QEvent::MouseButtonRelease);
        // A touch end takes the same release path as the mouse; m_touchActive is cleared only
        // after that path finishes.
        mouseReleaseEvent(release.get());
        e->accept();
        m_touchActive = false;
        return true;
    }
    return QPushButton::event(e);
}

void button_view::mousePressEvent(QMouseEvent* e) { handleClick(e, false); }

void button_view::mouseDoubleClickEvent(QMouseEvent* e)
{
    // Qt 6 delivers the second press before the double click: the double
    // click takes over that press, which still holds the press flag.
    if (m_pressed && int(e->button()) == m_lastMouseButton)
        m_pressed = false;
    handleClick(e, true);
}

void button_view::handleClick(QMouseEvent* event, bool double_click)
{
    // Another press while one is held is ignored; only a release or the double-click takeover
    // clears the flag.
    if (m_pressed)
        return;
    // The button is remembered so that mouseReleaseEvent acts only on a release of that same
    // button.
    m_lastMouseButton = event->button();
    Binding* binding = nullptr;
    if (event->button() == Qt::RightButton)
        binding = &m_rightClickBinding;
    else if (event->button() == Qt::LeftButton)
        binding = double_click ? &m_doubleClickBinding : &m_leftClickBinding;
    // Other buttons have no binding; forgetting the button makes their release a no-op.
    if (!binding) {
        m_lastMouseButton = 0;
        return;
    }
    // This return leaves m_pressed false, so the matching release does nothing either.
    if (global_settings.learn_mode && isUnlearnable(binding->action))
        return;
    m_pressed = true;
    // For a MIDI signal binding, the press is recorded but nothing is sent, and the release also
    // returns early.
    if (binding->action == ACTION_midi_signal)
        return;
    if (isCheckable() && isEngineDriven(binding->action))
        update();
    else if (double_click)
        QWidget::mouseDoubleClickEvent(event);
    else
        QAbstractButton::mousePressEvent(event);
    // The binding's pressed flag stays set until the release clears it. Release-time actions
    // return before clearing it.
    binding->value.pressed = true;
    if (isReleaseTime(binding->action))
        return;
    // prepareMessage works on a copy and may veto the send by returning false. The action is then
    // restored from the binding, so only the other fields can change.
    Binding message = *binding;
    if (!prepareMessage(*binding, message, event->globalPosition().toPoint()))
        return;
    message.action = binding->action;
    sendOrLearn(message);
}

void button_view::sendOrLearn(const Binding& message)
{
    // In learn mode the action is both reported to the learner and emitted; the release path emits
    // only outside learn mode.
    if (global_settings.learn_mode)
        global_settings.notify_learn_control(message.action, message.channel, message.value);
    emit do_action(message.action, message.channel, message.value);
}

void button_view::mouseReleaseEvent(QMouseEvent* e)
{
    if (!m_pressed)
        return;
    m_pressed = false;
    // A release of a different button still clears the press flag, but sends nothing.
    if (int(e->button()) != m_lastMouseButton)
        return;
    // Release uses the left-click binding even after a double click, so the double-click binding
    // acts only on press.
    Binding* binding = nullptr;
    if (e->button() == Qt::RightButton)
        binding = &m_rightClickBinding;
    else if (e->button() == Qt::LeftButton)
        binding = &m_leftClickBinding;
    if (!binding || binding->action == ACTION_midi_signal)
        return;
    if (isCheckable() && isEngineDriven(binding->action))
        update();
    else
        QAbstractButton::mouseReleaseEvent(e);
    if (isReleaseTime(binding->action)) {
        if (global_settings.learn_mode)
            global_settings.notify_learn_control(binding->action, binding->channel, binding->value);
        else
            emit do_action(binding->action, binding->channel, binding->value);
        return;
    }
    binding->value.pressed = false;
    // A held pitch button repeats through m_pitchTimer; releasing it stops the repeat.
    if (binding->action == ACTION_pitch && m_pitchTimer->isActive())
        m_pitchTimer->stop();
    // Temporary bindings send a second message on release, carrying pressed false.
    if (binding->value.temporary && !global_settings.learn_mode)
        emit do_action(binding->action, binding->channel, binding->value);
}

void button_view::received_private_ui_action(UIActionEnum action, int channel, control_value value)
{
    // Only zoom messages for this button's channel or channel 0 are handled.
    if (action != ACTION_zoom || (channel != m_defaultBinding.channel && channel != 0))
        return;
    // Example: a value of 3277 gives a step of about 0.1.
    const float step = float(value.value) / 32766.0f;
    if (value.kind == VALUE_increment) {
        const float f = float(m_zoomFactor) + step;
        // Increments are capped at 3; decrements are floored at 0.8. The sum is computed in single
        // precision.
        m_zoomFactor = f > 3.0f ? 3.0 : double(f);
    } else if (value.kind == VALUE_decrement) {
        const float f = float(m_zoomFactor) - step;
        m_zoomFactor = f < 0.8f ? double(0.8f) : double(f);
    } else if (value.kind == VALUE_set) {
        const double d = value.value / 32766.0;
        // The lower half of the range maps to 1.0; the upper half rises linearly from 1 to 10. For
        // example, d = 0.75 gives 0.25 × 18 + 1 = 5.5.
        m_zoomFactor = d < 0.5 ? 1.0 : (d - 0.5) * 2 * 9 + 1;
    }
    // A checkable zoom button is checked exactly when the received value equals its own binding's
    // value.
    if (isCheckable() && m_defaultBinding.action == ACTION_zoom)
        setChecked(value.value == m_defaultBinding.value.value);
}

void button_view::pitch_timer_timedout()
{
    // While the pitch button stays pressed, each timeout repeats its default pitch action.
    if (m_pressed && m_defaultBinding.action == ACTION_pitch)
        emit do_action(ACTION_pitch, m_defaultBinding.channel, m_defaultBinding.value);
}

void button_view::midi_signal_timer_timedout()
{
    // On timeout, a checked MIDI signal button is unchecked.
    if (isChecked() && m_defaultBinding.action == ACTION_midi_signal)
        setChecked(false);
}

}  // namespace dj::view

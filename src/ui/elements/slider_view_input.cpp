// The slider view's input: mouse presses, drags, releases, double clicks,
// the wheel and touches become positions on the 0..32766 scale, sent through
// do_action (or, in learn mode, to the learn hub). The cursor is hidden for a
// drag and put back on the thumb, or where the press was, at the release.
#include "app/base/app_settings.h"
#include "ui/elements/slider_geometry.h"
#include "ui/elements/slider_view.h"

#include <QtCore/QDebug>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QTouchEvent>
#include <QtGui/QWheelEvent>

#include <cstdlib>
#include <limits>

namespace dj::view {

namespace {

// Both coordinates of a saved cursor position that holds none.
constexpr int kNoCursorPosition = -100000;

const char* bindingActionName(UIActionEnum action)
{
    return action >= 0 && action < UIActionCount ? UIActions[action].name : "";
}

// The magnitude of a descriptor number, at least 1: the engine reads its
// sign as the limit that moves.
int limitNumber(const QVariant& extra)
{
    const int k = extra.toInt();
    if (k == 0)
        return 1;
    return k == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : std::abs(k);
}

// The first touch point, rounded to whole pixels, as a left-button mouse
// event of `type`.
QMouseEvent touchAsMouse(QEvent::Type type, const QTouchEvent* touch)
{
    const QEventPoint& point = touch->points().constFirst();
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    return QMouseEvent(type, QPointF(point.position().toPoint()), QPointF(point.globalPosition().toPoint()), button,
                       Qt::LeftButton, touch->modifiers());
}

}  // namespace

// ---------------------------------------------------------------- pointer

slider_view::Binding& slider_view::bindingInUse()
{
    if (m_pressButton == Qt::RightButton)
        return m_rightClickBinding;
    if (m_pressButton == Qt::LeftButton)
        return m_doubleClicked ? m_doubleClickBinding : m_leftClickBinding;
    return m_defaultBinding;
}

// A touch gives its own position; the mouse the cursor's, which this view
// may have moved since the event was made.
QPoint slider_view::pointerPosition(const QMouseEvent* event) const
{
    return m_touchActive ? event->globalPosition().toPoint() : QCursor::pos();
}

void slider_view::moveCursor(const QPoint& global)
{
    if (!m_touchActive)
        QCursor::setPos(global);
}

void slider_view::hideCursor()
{
    if (m_cursorHidden)
        return;
    QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    m_cursorHidden = true;
}

void slider_view::showCursor()
{
    if (!m_cursorHidden)
        return;
    QGuiApplication::restoreOverrideCursor();
    m_cursorHidden = false;
}

// ---------------------------------------------------------------- mouse

void slider_view::mousePressEvent(QMouseEvent* event)
{
    QAbstractSlider::mousePressEvent(event);
    event->accept();
    if (m_touchActive)
        return;
    m_mouseActive = true;
    if (m_pressActive)
        return;
    m_pressActive = true;
    handleClick(event, false);
}

void slider_view::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    if (m_orientation == SLIDER_horizontal_double)
        return;
    m_mouseActive = true;
    m_touchActive = false;
    m_pressActive = true;
    m_doubleClicked = true;
    handleClick(event, true);
}

void slider_view::handleClick(QMouseEvent* event, bool double_click)
{
    QPoint position = pointerPosition(event);
    if (m_orientation == SLIDER_horizontal_double) {
        // The pointer goes onto the thumb's inner edge, where the drag
        // arithmetic expects it.
        const QPoint local = event->position().toPoint();
        if (m_thumbRect.contains(local)) {
            m_activeThumb = ActiveThumb::low;
            moveCursor(mapToGlobal(m_thumbRect.topRight()));
        } else if (m_highThumbRect.contains(local)) {
            m_activeThumb = ActiveThumb::high;
            moveCursor(mapToGlobal(m_highThumbRect.topLeft()));
        } else {
            return;
        }
        position = pointerPosition(event);
    }
    if (!double_click && !m_touchActive)
        hideCursor();
    m_savedCursorPosition = event->globalPosition().toPoint();
    m_dragOrigin = position;
    Binding* binding = nullptr;
    switch (event->button()) {
    case Qt::RightButton:
        m_pressButton = Qt::RightButton;
        binding = &m_rightClickBinding;
        break;
    case Qt::LeftButton:
        m_pressButton = Qt::LeftButton;
        binding = double_click ? &m_doubleClickBinding : &m_leftClickBinding;
        break;
    default: m_pressButton = 0; return;
    }
    binding->value.pressed = true;
    m_thumbPressed = true;
    update_value(event, true);
}

void slider_view::mouseMoveEvent(QMouseEvent* event)
{
    if (m_touchActive) {
        event->accept();
        return;
    }
    QAbstractSlider::mouseMoveEvent(event);
    event->accept();
    if (!m_pressActive || !(event->buttons() & Qt::MouseButtons(m_pressButton)))
        return;
    if (m_thumbPressed) {
        update_value(event, false);
        return;
    }
    const bool over = m_thumbRect.contains(event->position().toPoint());
    if (over != m_thumbHover) {
        m_thumbHover = over;
        update();
    }
}

void slider_view::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if ((m_touchActive && !m_doubleClicked) || !m_pressActive)
        return;
    m_mouseActive = false;
    showCursor();
    if (m_orientation == SLIDER_horizontal_double) {
        // The limits move when the engine reports them; nothing more is sent.
        m_thumbPressed = false;
        m_pressActive = false;
        const QPoint local = event->position().toPoint();
        if (m_thumbRect.contains(local))
            moveCursor(mapToGlobal(m_thumbRect.center()));
        else if (m_highThumbRect.contains(local))
            moveCursor(mapToGlobal(m_highThumbRect.center()));
        QAbstractSlider::mouseReleaseEvent(event);
        event->accept();
        return;
    }
    placeCursorAfterRelease(event);
    QAbstractSlider::mouseReleaseEvent(event);
    event->accept();
    if (!m_pressActive)
        return;
    m_pressActive = false;
    if (m_pressButton != int(event->button()))
        return;
    Binding* binding = nullptr;
    if (m_pressButton == Qt::RightButton) {
        binding = &m_rightClickBinding;
    } else if (m_pressButton == Qt::LeftButton) {
        binding = m_doubleClicked ? &m_doubleClickBinding : &m_leftClickBinding;
    } else {
        m_pressButton = 0;
        return;
    }
    binding->value.pressed = false;
    m_thumbPressed = false;
    m_defaultBinding.value.value = binding->value.value;
    if (!global_settings.learn_mode)
        emit do_action(binding->action, binding->channel, binding->value);
    if (m_pressButton == Qt::LeftButton)
        m_doubleClicked = false;
    m_pressButton = 0;
}

// A fader's cursor comes back on the thumb, across the track where the
// release was (the middle when the release lay beyond the widget); a knob's
// where it was pressed.
void slider_view::placeCursorAfterRelease(const QMouseEvent* event)
{
    const QPoint local = event->position().toPoint();
    if (m_orientation == SLIDER_horizontal) {
        const int y = local.y() < 0 || local.y() > height() ? height() / 2 : local.y();
        m_savedCursorPosition = mapToGlobal(QPoint(m_thumbRect.center().x(), y));
    } else if (m_orientation == SLIDER_vertical) {
        const int x = local.x() < 0 || local.x() > width() ? width() / 2 : local.x();
        m_savedCursorPosition = mapToGlobal(QPoint(x, m_thumbRect.center().y()));
    }
    if (m_savedCursorPosition.x() > kNoCursorPosition && m_savedCursorPosition.y() > kNoCursorPosition)
        moveCursor(m_savedCursorPosition);
}

// The wheel sends the step from the slider value (not clamped); the view
// moves when the engine answers.
void slider_view::wheelEvent(QWheelEvent* event)
{
    const double delta = event->angleDelta().y();
    receive_value_changed(sliderWholePart(m_direction == SLIDER_up ? value() + delta : value() - delta));
    event->accept();
}

void slider_view::enterEvent(QEnterEvent* event)
{
    setCursor(Qt::ArrowCursor);
    update();
    QAbstractSlider::enterEvent(event);
}

void slider_view::leaveEvent(QEvent* event)
{
    showCursor();
    update();
    QAbstractSlider::leaveEvent(event);
}

// ---------------------------------------------------------------- values

void slider_view::update_value(QMouseEvent* event, bool first)
{
    const QPoint position = pointerPosition(event);
    const Binding* tested = nullptr;
    if (m_pressButton == Qt::RightButton)
        tested = &m_rightClickBinding;
    else if (m_pressButton == Qt::LeftButton)
        tested = &m_leftClickBinding;
    if (!tested) {
        m_pressButton = 0;
        return;
    }
    if (tested->action == ACTION_nothing)
        return;  // such a view never moves
    switch (m_orientation) {
    case SLIDER_horizontal:
    case SLIDER_vertical: moveFader(event, position, first); break;
    case SLIDER_circle:
    case SLIDER_round: turnKnob(position, first); break;
    case SLIDER_horizontal_double: moveLimit(position); break;
    default: break;
    }
}

// A drag moves the value by the pointer's travel along the track; a
// relative fader's value follows the pointer and wraps at the ends.
void slider_view::moveFader(const QMouseEvent* event, const QPoint& position, bool first)
{
    const bool horizontal = m_orientation == SLIDER_horizontal;
    const double scale = invertedAppearance() ? -kSliderMaximum : kSliderMaximum;
    int next = value();
    if (!m_relative) {
        const int length = horizontal ? width() : height();
        if (length <= 0)
            return;
        const int travel = horizontal ? position.x() - m_dragOrigin.x() : m_dragOrigin.y() - position.y();
        m_dragOrigin = position;
        next = sliderWholePart(value() + double(travel) / length * scale);
    } else {
        const int tw = m_thumbSize.width();
        const int th = m_thumbSize.height();
        const int track = horizontal ? width() - tw : height() - th;
        if (track <= 0)
            return;
        const QPointF local = event->position();
        const QPointF global = event->globalPosition();
        const QPoint origin = mapToGlobal(QPoint(0, 0));
        float along = 0.0f;
        if (horizontal)
            along = float(invertedAppearance() ? width() - local.x() : local.x()) - float(tw / 2);
        else
            along = float(invertedAppearance() ? local.y() : height() - local.y()) - float(th / 2);
        next = sliderWholePart(float(kSliderMaximum) * (along / float(track)));
        if (next > kSliderMaximum) {
            next = 0;
            m_lastValue = 0;
            moveCursor(horizontal ? QPoint(origin.x() + tw / 2 + 1, int(global.y()))
                                  : QPoint(int(global.x()), origin.y() + th / 2 + 1));
        } else if (next < 0) {
            next = kSliderMaximum;
            m_lastValue = kSliderMaximum;
            moveCursor(horizontal ? QPoint(origin.x() + width() - tw / 2 - 1, int(global.y()))
                                  : QPoint(int(global.x()), origin.y() + height() - th / 2 - 1));
        }
        if (first)
            m_lastValue = next;
    }
    applyDragValue(next);
    update_thumb_rect();
}

// A knob turns with vertical travel: W x sensibility factor pixels for the
// whole range.
void slider_view::turnKnob(const QPoint& position, bool first)
{
    const float span = float(width()) * m_sensibilityFactor;
    if (!(span > 0.0f))
        return;
    const int travel = m_dragOrigin.y() - position.y();
    int next = value();
    if (!m_relative) {
        m_dragOrigin = position;
        next = sliderWholePart(double(travel) / double(span) * kSliderMaximum + value());
        if (next > m_highValue) {
            next = m_highValue;
            m_lastValue = m_highValue;
        } else if (next < m_lowValue) {
            next = m_lowValue;
            m_lastValue = m_lowValue;
        }
    } else {
        next = sliderWholePart(float(kSliderMaximum) * (float(travel) / span) + float(value()));
        if (next > kSliderMaximum) {
            next = 0;
            m_lastValue = 0;
            m_dragOrigin = mapToGlobal(QPoint(0, int(span)));
            moveCursor(m_dragOrigin);
        } else if (next < 0) {
            next = kSliderMaximum;
            m_lastValue = kSliderMaximum;
            m_dragOrigin = mapToGlobal(QPoint(0, 0));
            moveCursor(m_dragOrigin);
        } else {
            m_dragOrigin = position;
        }
        if (first)
            m_lastValue = next;
    }
    applyDragValue(next);
}

// A range slider sends where the active thumb is dragged to; its thumbs
// move when the engine reports the new limit.
void slider_view::moveLimit(const QPoint& position)
{
    if (m_relative) {
        receive_value_changed(0);
        return;
    }
    const int tw = m_thumbSize.width();
    const int track = width() - 2 * tw;
    if (track <= 0)
        return;
    const bool low = m_activeThumb == ActiveThumb::low;
    const bool high = m_activeThumb == ActiveThumb::high;
    int along = position.x() - tw - mapToGlobal(QPoint(0, 0)).x() + (low ? 1 : 0);
    if (along > track) {
        along = track;
        if (low || high)
            moveCursor(mapToGlobal(QPoint(low ? tw + track + 1 : tw + track, 0)));
    } else if (along < 0) {
        along = 0;
        if (low || high)
            moveCursor(mapToGlobal(QPoint(low ? tw - 1 : tw, 0)));
    }
    m_dragOrigin = position;
    if (invertedAppearance())
        along = track - along;
    receive_value_changed(sliderWholePart(double(along) / track * kSliderMaximum));
}

// An unchanged value is sent as it is, so that a press without movement
// sends too; a change goes through setValue and valueChanged.
void slider_view::applyDragValue(int next)
{
    if (next == value())
        receive_value_changed(next);
    else
        setValue(next);
}

void slider_view::receive_value_changed(int value)
{
    Binding& binding = bindingInUse();
    update_thumb_rect();
    if (m_orientation == SLIDER_horizontal_double) {
        const int k = limitNumber(binding.value.extra);
        if (m_activeThumb == ActiveThumb::low)
            binding.value.extra = QVariant(-k);
        else if (m_activeThumb == ActiveThumb::high)
            binding.value.extra = QVariant(k);
    }
    if (m_relative) {
        // A rise of the position is sent as a decrement.
        const double step = double(value) - m_lastValue;
        binding.value.kind = step > 0 ? VALUE_decrement : VALUE_increment;
        binding.value.value = step > 0 ? step : -step;
        m_lastValue = value;
    } else {
        m_lastValue = sliderWholePart(binding.value.value);
        binding.value.value = value;
    }
    if (m_echoGuard)
        return;  // an engine report moves the view: nothing goes back
    if (global_settings.learn_mode) {
        control_value learned = binding.value;
        const double step = double(value) - m_lastValue;
        learned.kind = step > 0 ? VALUE_decrement : VALUE_increment;
        learned.value = step > 0 ? step : -step;
        bool numbered = false;
        const int number = binding.value.extra.toInt(&numbered);
        if (numbered)
            learned.value = number;
        global_settings.notify_learn_control(binding.action, binding.channel, learned);
        return;
    }
    emit do_action(binding.action, binding.channel, binding.value);
}

// ---------------------------------------------------------------- touch

bool slider_view::event(QEvent* event)
{
    if (!m_mouseActive) {
        switch (event->type()) {
        case QEvent::TouchBegin: return touchBegan(static_cast<QTouchEvent*>(event));
        case QEvent::TouchUpdate: return touchMoved(static_cast<QTouchEvent*>(event));
        case QEvent::TouchEnd:
            if (touchEnded(static_cast<QTouchEvent*>(event)))
                return true;
            break;
        case QEvent::Gesture: m_touchActive = true; break;
        default: break;
        }
    }
    return QAbstractSlider::event(event);
}

bool slider_view::eventFilter(QObject* watched, QEvent* event) { return QObject::eventFilter(watched, event); }

// A touch begins as a left press at its first point.
bool slider_view::touchBegan(QTouchEvent* event)
{
    qDebug() << "event"
             << "TouchBegin" << bindingActionName(m_leftClickBinding.action);
    m_touchActive = true;
    event->accept();
    if (m_pressActive || event->points().isEmpty())
        return true;
    m_pressActive = true;
    QMouseEvent press = touchAsMouse(QEvent::MouseButtonPress, event);
    handleClick(&press, false);
    return true;
}

bool slider_view::touchMoved(QTouchEvent* event)
{
    m_touchActive = true;
    event->accept();
    const QList<QEventPoint>& points = event->points();
    if (points.size() > 1)
        qDebug() << points.size();
    if (!points.isEmpty() && points.constFirst().state() != QEventPoint::Stationary) {
        QMouseEvent move = touchAsMouse(QEvent::MouseMove, event);
        update_value(&move, false);
    }
    return true;
}

// The end of a touch sends nothing: the last value sent stays the pressed one.
bool slider_view::touchEnded(QTouchEvent* event)
{
    qDebug() << "event"
             << "TouchEnd" << bindingActionName(m_leftClickBinding.action);
    if (!m_touchActive)
        return false;
    m_touchActive = false;
    m_pressActive = false;
    m_thumbPressed = false;
    event->accept();
    return true;
}

}  // namespace dj::view

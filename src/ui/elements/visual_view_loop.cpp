// The loop graphics of the length_in_circles and length_in_segments visuals
// and the drag of a loop out of a length_in_circles visual.
//
// A length_in_circles visual stacks one circle picture per minute of the
// track (the last one cut to the minute's share) and, above them, the loop's
// share of the loop circles; both composites are made on the first paint
// after a change and drawn from their copies until the next loop report,
// track load or unload. A length_in_segments visual shows of its ring of
// segments only the loop's share of the track. Angles are in sixteenths of a
// degree: 1440 is twelve o'clock and positive spans run counter-clockwise.
#include "ui/elements/visual_view.h"

#include "audio/engine/types/audio_loop.h"
#include "ui/elements/texture_cut.h"

#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtGui/QDrag>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QTouchEvent>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace dj::view {

namespace {

constexpr int kTwelveOClock = 1440;
constexpr int kWholeTurn = 5760;
constexpr int kSegmentStep = 60;  // 3.75 degrees
// Circles of the length graphic, one per minute up to six minutes.
constexpr int kLengthMinutes = 6;
constexpr double kSecondsPerCircle = 60.0;

// Clears the pie of `picture` from `start` spanning `span`.
void erasePie(QImage& picture, int start, int span)
{
    if (picture.isNull() || span == 0)
        return;
    QPainter painter(&picture);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(Qt::black, Qt::SolidPattern));
    painter.drawPie(picture.rect(), start, span);
}

// The span that, erased from twelve o'clock counter-clockwise, leaves the
// sector of `seconds` out of `perCircle` clockwise from twelve o'clock.
int erasedSpan(double seconds, double perCircle)
{
    const double kept = seconds * 360.0 / perCircle * -16.0;
    return kept < -kWholeTurn ? 0 : int(kept + kWholeTurn);
}

// `picture` with a pie cleared (a copy; the picture stays as it was).
QImage withPieErased(const QImage& picture, int start, int span)
{
    QImage copy = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    copy.detach();
    erasePie(copy, start, span);
    return copy;
}

// A clear picture of `size` for a composite; null outside the picture bounds.
QImage clearComposite(QSize size)
{
    if (!pictureSizeAllowed(size))
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QPoint roundedHalfUp(QPointF p) { return {int(std::floor(p.x() + 0.5)), int(std::floor(p.y() + 0.5))}; }

QPoint firstTouchPoint(const QEvent* event)
{
    const auto* touch = static_cast<const QTouchEvent*>(event);
    return touch->points().isEmpty() ? QPoint() : roundedHalfUp(touch->points().first().position());
}

}  // namespace

// ---------------------------------------------------------------- loop state

void visual_view::loopReceived(const QVariant& value)
{
    // A payload of another type counts as no loop.
    const AUDIOLoop loop =
        value.metaType() == QMetaType::fromType<AUDIOLoop>() ? value.value<AUDIOLoop>() : AUDIOLoop{};
    m_loopStart = loop.start;
    m_loopLength = loop.length;
    m_loopBeats = loop.beats;
    m_loopComposite = QImage();
    m_loopCopy = QImage();
    update();
}

void visual_view::resetLoop()
{
    m_lengthComposite = QImage();
    m_lengthCopy = QImage();
    m_loopComposite = QImage();
    m_loopCopy = QImage();
    const AUDIOLoop none;
    m_loopStart = none.start;
    m_loopLength = none.length;
    m_loopBeats = none.beats;
}

// ---------------------------------------------------------------- drawing

void visual_view::paintLengthCircles(QPainter& painter)
{
    if (!(m_trackLength > 0.0) || m_lengthCircles.isEmpty())
        return;
    if (m_lengthCopy.isNull()) {
        m_lengthComposite = composeLengthCircles();
        m_lengthCopy = m_lengthComposite;
    }
    if (!m_lengthCopy.isNull())
        painter.drawImage(rect(), m_lengthCopy);
}

// Whole circles for the whole minutes, then the share of the next circle
// for the seconds left; a track above six minutes shows six whole circles.
QImage visual_view::composeLengthCircles() const
{
    QImage image = clearComposite(size());
    if (image.isNull())
        return image;
    const int t = towardZero(m_trackLength);
    const bool withinCircles = m_trackLength <= kLengthMinutes * kSecondsPerCircle;
    const int m = withinCircles ? t / 60 : kLengthMinutes;
    const int s = withinCircles ? t % 60 : 0;
    const int count = int(m_lengthCircles.size());
    QPainter painter(&image);
    if (m > 0 && m <= count) {
        for (int k = 0; k < m; ++k)
            painter.drawImage(image.rect(), m_lengthCircles.at(k));
    }
    // The partial circle only when its picture exists.
    if (s > 0 && m < count)
        painter.drawImage(image.rect(), withPieErased(m_lengthCircles.at(m), kTwelveOClock, erasedSpan(s, 60.0)));
    return image;
}

void visual_view::paintLoopCircles(QPainter& painter)
{
    if (!(m_trackLength > 0.0) || !(m_loopLength > 0.0) || m_loopCircles.isEmpty())
        return;
    if (m_loopCopy.isNull()) {
        if (m_loopLength < 1.0)
            m_loopLength = 1.0;
        m_loopComposite = composeLoopCircles();
        m_loopCopy = m_loopComposite;
    }
    if (!m_loopCopy.isNull())
        painter.drawImage(rect(), m_loopCopy);
}

// The loop's share of the loop circles: p seconds to a circle (60, or a
// sixth of a track above six minutes), from the circle and angle of the loop
// start, clockwise, over whole circles and the share of the last one.
QImage visual_view::composeLoopCircles() const
{
    if (m_loopStart < 0.0)  // no place on the circles
        return {};
    QImage image = clearComposite(size());
    if (image.isNull())
        return image;
    qint64 p = 60;
    if (m_trackLength > kLengthMinutes * kSecondsPerCircle)
        p = qint64(std::trunc(std::min(m_trackLength, 1.0e9) * 60.0)) / 360;
    const qint64 length = towardZero(m_loopLength);
    const qint64 from = towardZero(m_loopStart);
    qint64 n = length / p;
    qint64 r = length % p;
    const qint64 c = from / p;
    const qint64 o = from % p;
    if (o > 0 && o + r > p) {
        r = (o + r) % p;
        n = n + 1;
    }
    const double d = double(o) * 360.0 / double(p);  // degrees of circle c before the loop start
    const double start = (90.0 - d) * 16.0;
    const qint64 count = m_loopCircles.size();
    QPainter painter(&image);
    if (n > 0 && n + c <= count) {
        painter.drawImage(image.rect(), withPieErased(m_loopCircles.at(c), int(start), int(d * 16.0)));
        for (qint64 k = c + 1; k <= c + n - 1; ++k)
            painter.drawImage(image.rect(), m_loopCircles.at(k));
    }
    if (r > 0 && n + c < count) {
        const int lastFrom = n >= 1 ? kTwelveOClock : int(start);
        painter.drawImage(image.rect(),
                          withPieErased(m_loopCircles.at(n + c), lastFrom, erasedSpan(double(r), double(p))));
    }
    return image;
}

std::optional<std::pair<int, int>> visual_view::segmentPie(double loopStart, double loopLength, double trackLength)
{
    const qint64 s = towardZero(loopStart);
    const qint64 l = towardZero(loopLength);
    const qint64 T = towardZero(trackLength);
    if (T == 0)  // a sample shorter than a second has no share to show
        return std::nullopt;
    const qint64 a1 = s * kWholeTurn / T;
    const qint64 a2 = (l + s) * kWholeTurn / T;
    qint64 start = kTwelveOClock - a1;
    qint64 span = std::llabs(a2 - a1) >= kSegmentStep ? a1 - a2 : -kSegmentStep;
    if (start % kSegmentStep != 0)
        start = start + 90 - start % kSegmentStep;
    span = span / kSegmentStep * kSegmentStep;
    if (s == 0)
        start = start + 30;
    if (start - kTwelveOClock > -kWholeTurn && start - kTwelveOClock + span < -kWholeTurn)
        span = -4320 - start;
    // A turn and more draws the same as a turn; an angle far away the same
    // as its place within the turn.
    if (std::llabs(start) > (qint64(1) << 30))
        start %= kWholeTurn;
    span = std::clamp<qint64>(span, -kWholeTurn, kWholeTurn);
    return std::make_pair(int(start), int(span));
}

void visual_view::paintSegments(QPainter& painter)
{
    if (!(m_trackLength > 0.0) || !(m_loopLength > 0.0) || m_loopStart < 0.0 || m_normalCopy.isNull())
        return;
    const std::optional<std::pair<int, int>> pie = segmentPie(m_loopStart, m_loopLength, m_trackLength);
    const QSize size = this->size();
    if (!pie || !pictureSizeAllowed(size))
        return;
    QPixmap ring = QPixmap::fromImage(m_normalCopy.size() == size ? m_normalCopy : m_normalCopy.scaled(size));
    QBitmap shown(size);
    shown.fill(Qt::color0);
    {
        QPainter mask(&shown);
        mask.setPen(Qt::NoPen);
        mask.setBrush(QBrush(Qt::black, Qt::SolidPattern));
        mask.drawPie(QRect(QPoint(0, 0), size), pie->first, pie->second);
    }
    ring.setMask(shown);
    painter.drawPixmap(rect(), ring);
}

// ---------------------------------------------------------------- pointer

bool visual_view::hitsLoop(QPoint p) const { return m_loopComposite.valid(p) && m_loopComposite.pixel(p) != 0; }

void visual_view::showArrow()
{
    if (m_arrowShown)
        return;
    setCursor(Qt::ArrowCursor);
    m_arrowShown = true;
    m_openHandShown = false;
}

void visual_view::showOpenHand()
{
    if (m_openHandShown)
        return;
    setCursor(Qt::OpenHandCursor);
    m_openHandShown = true;
    m_arrowShown = false;
}

void visual_view::mousePressEvent(QMouseEvent* event)
{
    if (m_touchActive || event->button() != Qt::LeftButton)
        return;
    m_mousePressed = true;
    handlePressEvent(event->position().toPoint());
}

void visual_view::mouseMoveEvent(QMouseEvent* event)
{
    if (m_touchActive)
        return;
    handleMoveEvent(event->position().toPoint());
}

void visual_view::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_touchActive)
        return;
    m_mousePressed = false;
    handleReleaseEvent(event->position().toPoint());
}

void visual_view::handlePressEvent(QPoint p)
{
    if (m_type != kLengthInCircles || !hitsLoop(p))
        return;
    m_pressedOnLoop = true;
    m_dragArmed = true;
    m_pressPosition = p;
}

void visual_view::handleMoveEvent(QPoint p)
{
    if (m_type != kLengthInCircles)
        return;
    if (m_loopComposite.isNull() || !(m_loopLength > 0.0)) {
        showArrow();
        return;
    }
    const bool onLoop = hitsLoop(p);
    if (onLoop)
        showOpenHand();
    else
        showArrow();
    if (m_dragArmed && onLoop && (p - m_pressPosition).manhattanLength() >= QApplication::startDragDistance())
        startLoopDrag();
}

void visual_view::handleReleaseEvent(QPoint)
{
    if (!m_pressedOnLoop)
        return;
    m_dragArmed = false;
    m_pressedOnLoop = false;
}

// The loop leaves as the deck's channel number: a drop zone over a sample
// slot makes a sample of that deck's loop. Blocks until the drop ends.
void visual_view::startLoopDrag()
{
    const QPointer<visual_view> self(this);
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setText(QString::number(m_channel));
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction);
    if (self)
        m_dragArmed = false;
}

bool visual_view::event(QEvent* event)
{
    if (m_mousePressed)
        return QWidget::event(event);
    switch (event->type()) {
    case QEvent::TouchBegin:
        m_touchActive = true;
        handlePressEvent(firstTouchPoint(event));
        break;
    case QEvent::TouchUpdate:
        m_touchActive = true;
        handleMoveEvent(firstTouchPoint(event));
        break;
    case QEvent::TouchEnd:
        if (!m_touchActive)
            return QWidget::event(event);
        m_touchActive = false;
        handleReleaseEvent(firstTouchPoint(event));
        break;
    case QEvent::Gesture: m_touchActive = true; return QWidget::event(event);
    default: return QWidget::event(event);
    }
    event->accept();
    return true;
}

}  // namespace dj::view

// The visual view's drawing, its repaint rule and the deck-mask colour.
#include "ui/elements/visual_view.h"

#include "ui/elements/picture_cache.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace dj::view {

namespace {

constexpr int kCoverSide = 256;
constexpr int kWholeDisc = 5760;  // sixteenths of a degree

}  // namespace

// On/off sources are the contiguous enum range from kEqualizerOnoff to kFxOnoff.
bool visual_view::onOffSource() const { return m_source >= kEqualizerOnoff && m_source <= kFxOnoff; }

int visual_view::linearLength() const
{
    // A progress bar is measured along its width, like a horizontal bar.
    return m_orientation == kHorizontal || m_orientation == kProgressBar ? width() : height();
}

void visual_view::drawDeckMask(QPainter& painter)
{
    if (!m_deckMaskImage.isNull())
        painter.drawImage(rect(), m_deckMaskImage);
}

void visual_view::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool drawnWhole =
        m_type == kRotation || m_type == kCustom || m_type == kLengthInCircles || m_type == kLengthInSegments;
    // These types and on/off sources draw no background, so areas left uncovered show what lies
    // beneath.
    if (!drawnWhole && !onOffSource()) {
        if (!m_backgroundCopy.isNull())
            painter.drawPixmap(rect(), m_backgroundCopy);
        else
            painter.fillRect(rect(), m_fillColour);
    }
    switch (m_type) {
    case kTransparent: paintTransparent(painter); break;
    case kLinear: paintLinear(painter); break;
    case kRotation: paintRotation(painter); break;
    case kCustom: paintCustom(painter); break;
    case kLengthInCircles:
        paintLengthCircles(painter);
        paintLoopCircles(painter);
        break;
    case kLengthInSegments: paintSegments(painter); break;
    // Types without a painter get a visible placeholder.
    default: paintNotImplemented(painter); break;
    }
    painter.end();
}

void visual_view::paintNotImplemented(QPainter& painter)
{
    painter.fillRect(rect(), QBrush(Qt::black, Qt::SolidPattern));
    painter.setPen(Qt::green);
    painter.drawText(rect(), Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap,
                     QStringLiteral("Visual element not yet implemented"));
}

void visual_view::paintTransparent(QPainter& painter)
{
    drawDeckMask(painter);
    if (!m_selectedCopy.isNull())
        painter.drawImage(rect(), m_selectedCopy);
    if (m_normalCopy.isNull())
        return;
    // The alpha is the level times 255, truncated and clamped: level 0.5 gives 127. Only the alpha
    // byte of each pixel in the copy is overwritten, on every paint.
    const auto alpha = uchar(std::clamp(towardZero(m_level * 255.0), 0, 255));
    for (int y = 0; y < m_normalCopy.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(m_normalCopy.scanLine(y));
        for (int x = 0; x < m_normalCopy.width(); ++x)
            line[x] = (line[x] & 0x00ffffffu) | (QRgb(alpha) << 24);
    }
    painter.drawImage(rect(), m_normalCopy);
}

void visual_view::paintLinear(QPainter& painter)
{
    const int w = width();
    const int h = height();
    const bool along = m_orientation == kHorizontal || m_orientation == kProgressBar;
    const bool forward = m_direction == kUp || m_direction == kRight;
    // The filled extent in pixels, e.g. level 0.25 of width 200 gives 50. A forward horizontal bar
    // then fills x 0 to 49 and leaves 50 to 199 for the rest.
    const int n = towardZero(m_level * (along ? w : h));
    QRect filled;
    QRect rest;
    if (along && forward) {
        // For n 0 the filled rect ends at -1 and is invalid, so it is skipped below.
        filled = QRect(QPoint(0, 0), QPoint(n - 1, h - 1));
        rest = QRect(QPoint(n, 0), QPoint(w - 1, h - 1));
    } else if (along) {
        filled = QRect(QPoint(w - n, 0), QPoint(w - 1, h - 1));
        rest = QRect(QPoint(0, 0), QPoint(w - 1 - n, h - 1));
    } else if (forward) {
        filled = QRect(QPoint(0, h - n), QPoint(w - 1, h - 1));
        rest = QRect(QPoint(0, 0), QPoint(w - 1, h - 1 - n));
    } else {
        filled = QRect(QPoint(0, 0), QPoint(w - 1, n - 1));
        rest = QRect(QPoint(0, n), QPoint(w - 1, h - 1));
    }
    if (m_hasPictures || m_modelBuilt) {
        drawDeckMask(painter);
        // A level beyond the extent leaves parts outside the picture: only
        // what lies inside is drawn.
        if (!m_selectedCopy.isNull() && filled.isValid())
            painter.drawImage(filled.topLeft(), m_selectedCopy, filled & m_selectedCopy.rect());
        if (!m_normalCopy.isNull() && rest.isValid())
            painter.drawImage(rest.topLeft(), m_normalCopy, rest & m_normalCopy.rect());
        return;
    }
    // With no pictures, a recording-buffer bar fills red and draws a red centre line across the
    // rest.
    if (m_source == kRecordingBuffer) {
        const QColor red(255, 0, 0, 255);
        if (filled.isValid())
            painter.fillRect(filled, red);
        painter.setPen(red);
        painter.drawLine(rest.left(), h / 2, rest.right() + 1, h / 2);
        return;
    }
    if (rest.isValid())
        painter.fillRect(rest, m_backColour);
    if (filled.isValid())
        painter.fillRect(filled, m_foreColour);
}

void visual_view::paintRotation(QPainter& painter)
{
    const int w = width();
    const int h = height();
    if (!m_selectedCopy.isNull()) {
        drawDeckMask(painter);
        painter.drawImage(rect(), m_selectedCopy);
    }
    const int cx = towardZero(w * 0.5 + 0.5);
    const int cy = towardZero(h * 0.5 + 0.5);
    const double a = 2.0 * M_PI * m_level;
    // Without a picture the hand is a line from the centre, a third of each side long, at angle 2π
    // times the level.
    if (m_normal.isNull()) {
        painter.drawLine(cx, cy, towardZero(cx + (w / 3) * std::cos(a)), towardZero(cy + (h / 3) * std::sin(a)));
        return;
    }
    // A view built from a descriptor takes its own size as reference.
    const QSize reference = m_referenceSize.isValid() ? m_referenceSize : size();
    const float referenceRatio = float(reference.width()) / float(std::max(reference.height(), 1));
    // When the widget keeps the reference aspect ratio, the painter rotates about the centre.
    // Otherwise the original picture is rotated at its own size and then stretched.
    if (referenceRatio == float(w) / float(std::max(h, 1))) {
        painter.translate(cx, cy);
        painter.rotate(m_level * 360.0);
        painter.translate(-cx, -cy);
        drawDeckMask(painter);
        painter.drawImage(rect(), m_normalCopy);
        return;
    }
    const double pw = m_normal.width();
    const double ph = m_normal.height();
    QImage rotated(m_normal.size(), m_normal.format());
    rotated.fill(Qt::transparent);
    QPainter turn(&rotated);
    turn.translate(pw * 0.5 + 0.5, ph * 0.5 + 0.5);
    turn.rotate(m_level * 360.0);
    turn.translate(0.5 - pw * 0.5, 0.5 - ph * 0.5);
    turn.drawImage(QRect(0, 0, m_normal.width(), m_normal.height()), m_normal);
    turn.end();
    drawDeckMask(painter);
    painter.drawImage(rect(), rotated);
}

void visual_view::paintCustom(QPainter& painter)
{
    const int n = int(m_frames.size());
    // The frame index is (n - 1) times the level, truncated: ten frames at level 0.55 give 4. With
    // no frames the index is never below n, so nothing is drawn.
    const int i = towardZero((n - 1) * m_level);
    if (i < 0 || i >= n)
        return;
    drawDeckMask(painter);
    if (m_source == kAlbumArt) {
        // The cover is composed once and reused until clearCoverCaches empties it.
        if (m_composedCover.isNull())
            composeCover(m_frames.at(i));
        painter.drawImage(rect(), m_composedCover);
        return;
    }
    painter.drawImage(rect(), m_frames.at(i));
}

void visual_view::composeCover(const QImage& frame)
{
    // The frame is scaled into a 256 pixel square and cut to a disc. That work image is kept so
    // makeCopies can rescale it on resize.
    m_coverWork = QImage(kCoverSide, kCoverSide, QImage::Format_ARGB32_Premultiplied);
    m_coverWork.fill(0);
    QBitmap disc(kCoverSide, kCoverSide);
    disc.fill(Qt::color0);
    {
        QPainter discPainter(&disc);
        discPainter.setBrush(QBrush(Qt::black, Qt::SolidPattern));
        discPainter.drawPie(QRect(0, 0, kCoverSide, kCoverSide), 0, kWholeDisc);
    }
    QPixmap cover(kCoverSide, kCoverSide);
    cover.fill(Qt::color0);
    {
        QPainter coverPainter(&cover);
        coverPainter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!frame.isNull())
            coverPainter.drawImage(QRect(0, 0, kCoverSide, kCoverSide), frame);
    }
    cover.setMask(disc);
    {
        QPainter workPainter(&m_coverWork);
        workPainter.drawPixmap(QRect(0, 0, kCoverSide, kCoverSide), cover);
    }
    m_composedCover = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    m_composedCover.fill(0);
    QPainter composed(&m_composedCover);
    composed.setRenderHint(QPainter::SmoothPixmapTransform);
    composed.drawImage(QRect(QPoint(0, 0), size()), m_coverWork, QRect(0, 0, kCoverSide, kCoverSide));
}

// The integer end of a hand of `radius` at `level` turns; repaint_if_new_level compares these
// ends.
std::pair<int, int> visual_view::rotationEnd(double level, int radius)
{
    const double a = 2.0 * M_PI * level;
    return {towardZero(radius * std::cos(a)), towardZero(radius * std::sin(a))};
}

void visual_view::repaint_if_new_level()
{
    switch (m_type) {
    case kTransparent: {
        // A transparent view repaints only when the alpha value changes.
        const int now = towardZero(m_level * 255.0);
        if (now != towardZero(m_lastDrawn)) {
            m_lastDrawn = now;
            repaint();
        }
        return;
    }
    case kLinear: {
        // Every orientation is measured along its drawn length, so a
        // growing value repaints as well.
        const int now = towardZero(m_level * linearLength());
        // A linear view repaints only when the filled pixel count changes.
        if (now != towardZero(m_lastDrawn)) {
            m_lastDrawn = now;
            repaint();
        }
        return;
    }
    case kRotation: {
        const QSize reference = m_referenceSize.isValid() ? m_referenceSize : size();
        const int radius = std::max(reference.width(), reference.height()) / 2;
        // m_lastDrawn holds an angle in radians here, hence the division by 2π. The view repaints
        // when the hand's integer end point moves.
        if (rotationEnd(m_level, radius) != rotationEnd(m_lastDrawn / (2.0 * M_PI), radius)) {
            m_lastDrawn = 2.0 * M_PI * m_level;
            repaint();
        }
        return;
    }
    case kCustom: {
        // A custom view repaints only when the truncated frame index changes.
        const double q = double(float(m_frames.size() - 1)) * m_level;
        if (towardZero(q) != towardZero(m_lastDrawn)) {
            m_lastDrawn = q;
            repaint();
        }
        return;
    }
    default:
        // Any change of level repaints other types.
        if (m_level != m_lastDrawn || std::isnan(m_level) || std::isnan(m_lastDrawn)) {
            m_lastDrawn = m_level;
            repaint();
        }
        return;
    }
}

void visual_view::app_settings_changed(dj::SettingsCategory_enum cat)
{
    // Only skin changes retint the deck mask, and only when the skin supplied one.
    if (cat != SETTINGS_skin || m_deckMask.isNull())
        return;
    m_deckMaskImage = deckTintedMask(m_deckMask, size(), m_channel);
    repaint();
}

}  // namespace dj::view

/*
 * Draws a cached shade image under the two crossfader curve editors and samples colours from it.
 * generateShade builds the image only when it is missing or the widget's size has changed.
 * setGradientStops drops the image so the next build uses the new colours. colorAt reads the image
 * along deck A's curve, so it returns black shades until the stops are set.
 */
#include "settings/mixer_widget.h"

#include "settings/hover_points.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

MixerWidget::MixerWidget(QWidget* parent) : QWidget(parent)
{
    // StretchToDeviceMode maps (1,0)-(1,1) onto the widget's full height, so the background runs
    // from top to bottom at any size.
    QLinearGradient background(1, 0, 1, 1);
    background.setCoordinateMode(QGradient::StretchToDeviceMode);
    background.setColorAt(0, QColor(QStringLiteral("#1c1c1c")));
    background.setColorAt(1, QColor(QStringLiteral("#3d3e40")));
    QPalette palette = this->palette();
    palette.setBrush(backgroundRole(), QBrush(background));
    setPalette(palette);
    setAutoFillBackground(true);

    // Until setGradientStops replaces it, the shade is black: a gradient of no
    // length and no stops would be drawn in its default end colour, white,
    // where the canvas is meant to be dark.
    m_colorGradient.setColorAt(0, Qt::black);
    m_colorGradient.setColorAt(1, Qt::black);

    const double w = sizeHint().width();
    const double h = sizeHint().height();
    // With the 250×100 size hint, deck A runs through (0,100), (83.3,100), (166.7,0) and (250,0):
    // flat at the bottom, then rising, then flat at the top (y grows downward). Deck B is its
    // mirror image.
    m_hoverPointsA = makeEditor(HoverPoints::CircleShape, QPolygonF{{0, h}, {w / 3, h}, {2 * w / 3, 0}, {w, 0}});
    m_hoverPointsB = makeEditor(HoverPoints::RectangleShape, QPolygonF{{0, 0}, {w / 3, 0}, {2 * w / 3, h}, {w, h}});
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

HoverPoints* MixerWidget::makeEditor(int shape, const QPolygonF& points)
{
    auto* editor = new HoverPoints(this, static_cast<HoverPoints::ChannelShape>(shape));
    editor->setConnectionType(HoverPoints::LineConnection);
    editor->setPoints(points);
    // The locks use indexes 0 and 3, which fit the four-point polygons given in the constructor.
    editor->setPointLock(0, HoverPoints::LockToLeft);
    editor->setPointLock(3, HoverPoints::LockToRight);
    editor->setSortType(HoverPoints::XSort);
    connect(editor, &HoverPoints::pointsChanged, this, &MixerWidget::colorsChanged);
    return editor;
}

QPolygonF MixerWidget::points() const { return m_hoverPointsA->points(); }

void MixerWidget::paintEvent(QPaintEvent*)
{
    generateShade();
    QPainter painter(this);
    painter.drawImage(0, 0, m_shade);
    painter.setPen(QColor(146, 146, 146));
    painter.drawRect(0, 0, width() - 1, height() - 1);
}

void MixerWidget::generateShade()
{
    if (!m_shade.isNull() && m_shade.size() == size())
        return;
    ++m_shadeBuilds;
    m_shade = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    m_shade.fill(0);
    QPainter painter(&m_shade);
    // DestinationIn keeps the colour already drawn and scales its alpha by the fade's alpha:
    // opaque at the top, transparent at the bottom.
    painter.fillRect(rect(), m_colorGradient);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    QLinearGradient fade(0, 0, 0, height());
    fade.setColorAt(0, QColor(0, 0, 0, 255));
    fade.setColorAt(1, QColor(0, 0, 0, 0));
    painter.fillRect(rect(), fade);
}

void MixerWidget::setGradientStops(const QGradientStops& stops)
{
    // The gradient spans the width at this moment, and each colour's alpha is dropped, so the
    // vertical fade is the shade's only transparency.
    m_colorGradient = QLinearGradient(0, 0, width(), 0);
    for (const QGradientStop& stop : stops) {
        const QColor c = stop.second;
        m_colorGradient.setColorAt(stop.first, QColor(c.red(), c.green(), c.blue()));
    }
    m_shade = QImage();
    generateShade();
    update();
}

uint MixerWidget::colorAt(int x)
{
    generateShade();
    const QPolygonF pts = m_hoverPointsA->points();
    if (pts.size() < 2)
        return 0;
    for (int i = 1; i < pts.size(); ++i) {
        const QPointF a = pts.at(i - 1);
        const QPointF b = pts.at(i);
        if (!(a.x() <= x && x <= b.x()))
            continue;
        QPointF at = b;
        const QLineF segment(a, b);
        if (segment.length() > 0 && b.x() > a.x()) {
            const QLineF unit = segment.unitVector();
            // Unit vector times length equals b−a, so at = a + (b−a)·t. For example, on the
            // segment (83.3,100)–(166.7,0), x=125 gives t=0.5 and at=(125,50).
            const double t = (x - a.x()) / (b.x() - a.x());
            at = a + QPointF(unit.dx(), unit.dy()) * segment.length() * t;
        }
        // Coordinates are clamped only from above, to the image's last column and last row.
        const int px = int(std::lround(std::min(at.x(), double(m_shade.width() - 1))));
        const int py = int(std::lround(std::min(at.y(), double(m_shade.height() - 1))));
        return m_shade.pixel(px, py);
    }
    return 0;
}

#include "moc_mixer_widget.cpp"

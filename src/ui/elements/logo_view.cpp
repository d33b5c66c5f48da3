/*
 * Draws one fixed picture in a widget: either a compiled-in skin picture named by a descriptor, or
 * an area cut from the skin texture for a model logo. The model form keeps a base geometry and
 * builds its shown copy only when resize_received scales it; paintEvent draws that copy at the
 * top-left corner.
 */
#include "ui/elements/logo_view.h"

#include "skinxml/elements/logo.h"
#include "ui/elements/picture_cache.h"
#include "ui/elements/texture_cut.h"

#include <QtGui/QPainter>

namespace dj::view {

logo_view::logo_view(QWidget* parent, const QString& descriptor) : QWidget(parent)
{
    // Only the first ';' field names the picture; an empty descriptor gives an empty name.
    const QString name = descriptor.split(QLatin1Char(';')).first();
    m_picture = loadPicture(skinPicturePath(name, QStringLiteral(".png")));
    setMinimumSize(m_picture.size());
    setMaximumSize(m_picture.size());
    // Shown at once and unscaled, unlike the model form.
    m_shown = m_picture;
}

logo_view::logo_view(QWidget* parent, const dj::model::logo* model, QImage* skin_image) : QWidget(parent)
{
    const QPoint place = positionInParent(parent, model->position());
    m_baseX = place.x();
    m_baseY = place.y();
    m_baseWidth = boundedCoordinate(model->size().width());
    m_baseHeight = boundedCoordinate(model->size().height());
    setGeometry(m_baseX, m_baseY, m_baseWidth, m_baseHeight);
    const QPoint origin = model->graph_pos();
    // A negative origin coordinate means there is no picture, and the logo never draws.
    if (origin.x() >= 0 && origin.y() >= 0)
        m_picture = cutFromTexture(skin_image, origin, model->size());
    setObjectName(QStringLiteral("logo_view"));
}

logo_view::~logo_view() = default;

void logo_view::resize_received(float zoom_x, float zoom_y)
{
    if (!m_picture.isNull()) {
        // The copy keeps the picture bounds: above them the picture is drawn
        // absent at this zoom.
        const int height = zoomedCoordinate(m_picture.height(), zoom_y);
        // The 64-bit product keeps the multiplication from overflowing. For a 200 x 50 picture and
        // a zoomed height of 75, the width is 200 * 75 / 50 = 300.
        const qint64 width = height > 0 ? qint64(m_picture.width()) * height / m_picture.height() : 0;
        m_shown = width > 0 && width <= kMaxPictureSide && pictureSizeAllowed(QSize(int(width), height))
                      ? m_picture.scaledToHeight(height, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied)
                      : QImage();
    }
    setGeometry(zoomedGeometry(baseGeometry(), zoom_x, zoom_y));
}

void logo_view::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull() || m_shown.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_shown);
}

}  // namespace dj::view

#include "moc_logo_view.cpp"

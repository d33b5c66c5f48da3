#include "ui/elements/logo_view.h"

#include "ui/elements/picture_cache.h"

#include <QtGui/QPainter>

namespace dj::view {

logo_view::logo_view(QWidget* parent, const QString& descriptor) : QWidget(parent)
{
    const QString name = descriptor.split(QLatin1Char(';')).first();
    m_picture = loadPicture(skinPicturePath(name, QStringLiteral(".png")));
    setMinimumSize(m_picture.size());
    setMaximumSize(m_picture.size());
    m_shown = m_picture;
}

logo_view::~logo_view() = default;

void logo_view::resize_received(float zoom_x, float zoom_y)
{
    if (!m_picture.isNull())
        m_shown = m_picture.scaledToHeight(int(float(m_picture.height()) * zoom_y), Qt::SmoothTransformation)
                      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    setGeometry(int(float(m_baseX) * zoom_x), int(float(m_baseY) * zoom_y), int(float(m_baseWidth) * zoom_x),
                int(float(m_baseHeight) * zoom_y));
}

void logo_view::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_shown);
}

}  // namespace dj::view

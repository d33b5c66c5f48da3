#include "ui/browser/browser_view.h"

#include "app/vocabulary/vocabulary.h"

#include <QtCore/QStringList>
#include <QtGui/QPainter>

namespace dj::view {

browser_view::browser_view(QWidget* parent, const QString& descriptor) : QWidget(parent)
{
    const QStringList fields = descriptor.split(QLatin1Char(';'));
    m_channel = get_channel_id_by_name(fields.value(0));
    QFont font;
    const QString fontText = fields.value(1);
    if (!fontText.isEmpty() && font.fromString(fontText))
        m_font = font;
    m_colour = QColor::fromString(fields.value(2));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

browser_view::~browser_view() = default;

void browser_view::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

}  // namespace dj::view

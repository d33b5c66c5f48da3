#include "ui/skin/containers/auto_hide_panel.h"

#include "app/base/common_helpers.h"

#include <QtCore/QDebug>
#include <QtCore/QMetaObject>
#include <QtCore/QTimer>

namespace dj::view {

auto_hide_panel::auto_hide_panel(QWidget* parent, QSize threshold) : QWidget(parent), m_threshold(threshold)
{
    // The resize signal belongs to the live window, a level above the
    // containers, so it is reached by its signature.
    QObject* window = findAncestor(this, QStringLiteral("resizable_skin"));
    const bool hasSignal = window && window->metaObject()->indexOfSignal(
                                         QMetaObject::normalizedSignature("send_resize_event(int,int)")) >= 0;
    if (hasSignal && connect(window, SIGNAL(send_resize_event(int, int)), this, SLOT(resize_received(int, int))))
        m_window = window;
    else
        reportMissingWindow();
}

void auto_hide_panel::reportMissingWindow()
{
    // Written once the form has named the container.
    QTimer::singleShot(0, this, [this] {
        qDebug() << "auto-hide container" << objectName() << "(from" << m_threshold.width()
                 << "px) found no window announcing its resizes; it keeps its visibility";
    });
}

auto_hide_panel::~auto_hide_panel() = default;

void auto_hide_panel::resize_received(int width, int height)
{
    Q_UNUSED(height);
    setVisible(width >= m_threshold.width());
}

}  // namespace dj::view

#include "moc_auto_hide_panel.cpp"

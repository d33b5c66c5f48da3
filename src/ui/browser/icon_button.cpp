/*
 * Builds the picture button. The style sheet from styleSheetFor carries all four state pictures,
 * while the normal picture is also loaded as an image only so that sizeHint can report its size.
 */
#include "ui/browser/icon_button.h"

IconButton::IconButton(QString normal, QString disabled, QString hover, QString pressed, QWidget* parent)
    : QToolButton(parent), m_normal(normal.isEmpty() ? QImage() : QImage(normal))  // no read of ""
{
    setStyleSheet(styleSheetFor(normal, disabled, hover, pressed));
}

IconButton::~IconButton() = default;

QSize IconButton::sizeHint() const
{
    return m_normal.isNull() ? QSize(0, 0) : m_normal.size();
}

QString IconButton::styleSheetFor(const QString& normal, const QString& disabled, const QString& hover,
                                  const QString& pressed)
{
    // Each path is spliced into url() without quotes. The menu indicator is made transparent so
    // that only the pictures show.
    return QStringLiteral("QToolButton {border-image:url(") + normal
        + QStringLiteral(");}QToolButton:disabled {border-image:url(") + disabled
        + QStringLiteral(");}QToolButton:hover {border-image:url(") + hover
        + QStringLiteral(");}QToolButton:pressed {border-image:url(") + pressed
        + QStringLiteral(");}QToolButton::menu-indicator{background: transparent;}");
}

#include "moc_icon_button.cpp"

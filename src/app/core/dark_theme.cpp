/*
 * Builds the dark palette and the dialog style sheets, and installs the palette with Qt's Fusion
 * style on the application. The style functions return fresh strings on every call, so a window
 * can append its own rules to them. The full dialog style is the plain dialog rules followed by
 * the button picture rules, so every dark dialog gets the same buttons.
 */
#include "app/core/dark_theme.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QStyleFactory>

namespace dj {

// The active and inactive groups take every colour set here, and the disabled group takes them too
// except for the three texts and Highlight overridden below; roles left unset keep QPalette's
// defaults.
QPalette dark_palette()
{
    const QColor text(0xE6, 0xE6, 0xE6);
    const QColor muted(0x6A, 0x6A, 0x6A);
    const QColor accent(0x49, 0x9E, 0xB5);

    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x12, 0x12, 0x12));
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, QColor(0x1A, 0x1A, 0x1A));
    palette.setColor(QPalette::AlternateBase, QColor(0x22, 0x22, 0x22));
    palette.setColor(QPalette::ToolTipBase, QColor(0x22, 0x22, 0x22));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, QColor(0x8C, 0x8C, 0x8C));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(0x2A, 0x2A, 0x2A));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, QColor(0x82, 0xE8, 0xFF));
    palette.setColor(QPalette::Light, QColor(0x4A, 0x4A, 0x4A));
    palette.setColor(QPalette::Midlight, QColor(0x3A, 0x3A, 0x3A));
    palette.setColor(QPalette::Mid, QColor(0x26, 0x26, 0x26));
    palette.setColor(QPalette::Dark, QColor(0x0E, 0x0E, 0x0E));
    palette.setColor(QPalette::Shadow, QColor(0x00, 0x00, 0x00));
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(0x82, 0xE8, 0xFF));
    palette.setColor(QPalette::LinkVisited, accent);
    // This must come after the role-only calls above, because setColor(role, colour) writes every
    // colour group and would overwrite these disabled colours.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, muted);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x33, 0x33, 0x33));
    return palette;
}

QString dialog_button_style()
{
    return QStringLiteral(
        "QPushButton {border-image:url(:/closeDialog/res/btn_normal.png);}"
        "QPushButton:normal {border-image:url(:/closeDialog/res/btn_normal.png);}"
        "QPushButton:disabled {border-image:url(:/closeDialog/res/btn_disabled.png);}"
        "QPushButton:hover {border-image:url(:/closeDialog/res/btn_hover.png);}"
        "QPushButton:pressed {border-image:url(:/closeDialog/res/btn_pressed.png);}"
        "QPushButton::menu-indicator{background: transparent;}"
        "QPushButton { height:23; width: 75;}");
}

QString dark_dialog_style()
{
    return QStringLiteral("QDialog{border-width: 4px; background:#000000;}"
                          "QAbstractButton{font-weight: bold;text-align: center;color:#E6E6E6}"
                          "QLabel{font-weight: bold;color:#E6E6E6}")
        + dialog_button_style();
}

void apply_dark_theme()
{
    // QStyleFactory returns null when Fusion is unavailable; the current style then stays and only
    // the palette changes. QApplication takes ownership of the style it is given.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    QApplication::setPalette(dark_palette());
}

} // namespace dj

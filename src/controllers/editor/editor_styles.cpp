/*
 * Builds the controller editor's shared style sheet strings and runs message boxes in that look.
 * runBox joins darkDialog, dialogButtons and a fixed button size into one sheet set on the box
 * itself, so no other widget is restyled.
 */
#include "controllers/editor/editor_styles.h"

namespace dj::controller_editor_style {

QString dialogButtons()
{
    // Each button state takes its own border-image picture from the compiled-in resources, so
    // disabled, hover and pressed buttons look different without any code.
    return QStringLiteral("QPushButton {border-image:url(:/closeDialog/res/btn_normal.png);}"
                          "QPushButton:normal {border-image:url(:/closeDialog/res/btn_normal.png);}"
                          "QPushButton:disabled {border-image:url(:/closeDialog/res/btn_disabled.png);}"
                          "QPushButton:hover {border-image:url(:/closeDialog/res/btn_hover.png);}"
                          "QPushButton:pressed {border-image:url(:/closeDialog/res/btn_pressed.png);}"
                          "QPushButton::menu-indicator{background: transparent;}");
}

QString darkDialog()
{
    return QStringLiteral("QDialog{ font-weight=bold;border-width: 4px; background:#000000;}"
                          "QAbstractButton{font-weight: bold;text-align: center;color:#E6E6E6}"
                          "QLabel{font-weight: bold;color:#E6E6E6}");
}

QString settingsTable()
{
    // Items carry their own black background and 10-pixel side margins. Hover and selection share
    // one grey gradient. Both scroll bar directions use the settings pictures, with arrows of zero
    // width or height.
    return QStringLiteral(
        "QTableWidget {border: 2px solid #333333; background: #000000; color: white; font-weight: bold;"
        " alternate-background-color: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #302C2D, stop:1 #101010);}"
        "QHeaderView {background: transparent;}"
        "QHeaderView::section {margin-left: 5px; margin-right: 5px; border: none; color: white;"
        " font-weight: bold; background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1c1a1e, stop:1 #499eb5);}"
        "QTableWidget::item {background: #000000; margin-left: 10px; margin-right: 10px;}"
        "QTableWidget::item:hover, QTableWidget::item:selected {"
        " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1f1c1e, stop:1 #b3b3b3);}"
        "QScrollBar:vertical {width: 14px; border-image: url(:/sampler/scroll_bgnd.png);}"
        "QScrollBar::handle:vertical {min-height: 6px; border-image: url(:/sampler/scroll_thumb.png) center no-repeat;"
        " margin-left: 1px; margin-right: 1px;}"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical {height: 10px; background: transparent;}"
        "QScrollBar::up-arrow:vertical, QScrollBar::down-arrow:vertical {width: 0px; height: 10px;}"
        "QScrollBar:horizontal {height: 14px; border-image: url(:/sampler/h_scroll_bgnd.png);}"
        "QScrollBar::handle:horizontal {min-width: 6px;"
        " border-image: url(:/sampler/scroll_thumb.png) center no-repeat;}"
        "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal {width: 10px; background: transparent;}"
        "QScrollBar::left-arrow:horizontal, QScrollBar::right-arrow:horizontal {width: 10px; height: 0px;}");
}

int runBox(QWidget* parent, QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons,
           QMessageBox::StandardButton defaultButton)
{
    // The box has no title; icon, text, buttons and parent go straight to QMessageBox.
    QMessageBox box(icon, QString(), text, buttons, parent);
    // NoButton leaves the choice of default button to QMessageBox.
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    box.setStyleSheet(darkDialog() + dialogButtons() + QStringLiteral("QPushButton { height:23; width: 75;}"));
    // exec() blocks until the box closes and returns the clicked StandardButton as an int, e.g.
    // QMessageBox::Yes. The box is a local, so it is destroyed on return.
    return box.exec();
}

}  // namespace dj::controller_editor_style

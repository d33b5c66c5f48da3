/*
 * Produces the effects editor's style sheets. effectsEditorStyleSheet assembles one sheet covering
 * push buttons, combo boxes and their list views, spin boxes, list widgets, sliders, the filter
 * tab widget and tab bars. It splices in the same vertical scroll-bar rules twice through
 * verticalScrollBarRules, once under combo-box list views and once under list widgets.
 * settingsGroupBoxStyleSheet is the group-box sheet, and applyGroupBoxStyle sets it directly on
 * every group box below a widget, where it takes precedence over the QGroupBox-free editor sheet
 * that the container cascades.
 */
#include "audio/effects/editor/effects_style.h"

#include <QtWidgets/QGroupBox>

namespace dj::audio {

namespace {

// The vertical scroll bar rules under `prefix`.
QString verticalScrollBarRules(const QString& prefix)
{
    // Prefix plus one space makes a descendant selector, so each rule only reaches scroll bars
    // inside widgets matching the prefix. For example, "QListWidget" gives "QListWidget
    // QScrollBar:vertical {...}". Without the space, prefix and type would run together into one
    // unknown selector.
    const QString p = prefix + QLatin1Char(' ');
    // The rules are joined with no separator. Each ends with its closing brace, so the parser
    // still reads them as separate rules.
    return p + QStringLiteral("QScrollBar:vertical {border-image: url(:/sampler/scroll_bgnd.png) ; width: 14px;}")
         + p + QStringLiteral("QScrollBar::handle:vertical {min-height:6px; max-height:6px; width: 14px;"
                              "border-image:url(:/sampler/scroll_thumb.png) center no-repeat; border-top: 1px "
                              "transparent;border-bottom: 1px transparent; margin: 0px 1px 0px 1px;}")
         + p + QStringLiteral("QScrollBar::add-line:vertical {border: 0px solid transparent; background: transparent; "
                              "height: 10px; subcontrol-position: bottom; subcontrol-origin: margin;}")
         + p + QStringLiteral("QScrollBar::sub-line:vertical {border: 0px solid transparent; background: transparent; "
                              "height: 10px; subcontrol-position: top;  subcontrol-origin: margin;}")
         + p + QStringLiteral("QScrollBar:up-arrow:vertical {width:0px; height: 10px;}")
         + p + QStringLiteral("QScrollBar::down-arrow:vertical {width:0px; height: 10px;}")
         + p + QStringLiteral("QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical {background: none;}");
}

} // namespace

QString effectsEditorStyleSheet()
{
    // A static const local is built once, on the first call, with thread-safe initialization.
    // Later calls skip the concatenation of the literal parts and the two generated scroll-bar
    // blocks. The FilterTabWidget rules match that Q_OBJECT class by its class name.
    static const QString sheet =
        QStringLiteral(
            "QPushButton {border-image:url(:/closeDialog/res/btn_normal.png);}"
            "QPushButton:disabled {border-image:url(:/closeDialog/res/btn_disabled.png);}"
            "QPushButton:hover {border-image:url(:/closeDialog/res/btn_hover.png);}"
            "QPushButton:pressed {border-image:url(:/closeDialog/res/btn_pressed.png);}"
            "QPushButton::menu-indicator {background: transparent;}"
            "QPushButton {width: 23; height:23;}"
            "QComboBox {border: 1px solid #363636 ; padding: 1px 5px 1px 5px; background:qradialgradient(cx:0.5, "
            "cy:0.5, radius:0.5, fx:0.5, fy:0.5, stop:0 #212121, stop:1 #121212 ); color:white;}"
            "QComboBox::drop-down {border-width:0px;width:12px;}"
            "QComboBox::down-arrow {image: url(:/sampler/arrow_combo_settings.png);}"
            "QComboBox QListView {border: 2px solid #414141;background: #000000;alternate-background-color:"
            "qlineargradient(x1:0,y1:1,x2:1, y2:1, stop:0 #2B292A, stop:1 #0D0F0E); selection-background-color: "
            "qlineargradient(x1:0,y1:1,x2:1, y2:1, stop:0 #1f1c1e, stop:1 #b3b3b3); color:white}")
        + verticalScrollBarRules(QStringLiteral("QComboBox QListView"))
        + QStringLiteral(
            "QSpinBox {background:qradialgradient(cx:0.5, cy:0.5, radius:0.5, fx:0.5, fy:0.5, stop:0 #212121, "
            "stop:1 #121212 ); color:white;}"
            "QSpinBox:disabled {background:#8C8C8C; color:#BFBFBF; border: 1px solid #595959;}"
            "QSpinBox::down-arrow {color:white;}"
            "QSpinBox::up-arrow {color:white;}"
            "QListWidget {border: 2px solid #333333; background: #000000; alternate-background-color: "
            "qlineargradient(x1:0, y1:1, x2:1, y2:1, stop:0 #302C2D, stop:1 #101010);color:white; "
            "font-weight:bold;}"
            "QListWidget QHeaderView {background: transparent;}"
            "QListWidget QHeaderView::section {margin-right: 5px; margin-left:5px;border:0px;background-color: "
            "qlineargradient(x1:0, y1:1, x2:1, y2:1, stop:0 #1c1a1e, stop:1 #499eb5);  color:white; "
            "font-weight:bold;}"
            "QListWidget::item {background: #000000;margin-right: 10px; margin-left:10px;color:white;}"
            "QListWidget::item:hover, QTableWidget::item:selected {background: qlineargradient(x1:0,y1:1,x2:1, "
            "y2:1, stop:0 #1f1c1e, stop:1 #b3b3b3);}")
        + verticalScrollBarRules(QStringLiteral("QListWidget"))
        + QStringLiteral(
            "QListWidget QScrollBar:horizontal {border-image: url(:/sampler/h_scroll_bgnd.png) ; height: 14px;}"
            "QListWidget QScrollBar::handle:horizontal {min-width:6px; max-width:6px; height: 14px;"
            "border-image:url(:/sampler/scroll_thumb.png) center no-repeat; border-left: 1px transparent;"
            "border-right: 1px transparent; margin: 1px 0px 1px 0px;}"
            "QListWidget QScrollBar::add-line:horizontal {border: 0px solid transparent; background: transparent; "
            "width: 10px; subcontrol-position: left; subcontrol-origin: margin;}"
            "QListWidget QScrollBar::sub-line:horizontal {border: 0px solid transparent; background: transparent; "
            "width: 10px; subcontrol-position: right;  subcontrol-origin: margin;}"
            "QListWidget QScrollBar:right-arrow:horizontal {width:10px; height: 0px;}"
            "QListWidget QScrollBar::left-arrow:horizontal {width:10px; height: 0px;}"
            "QListWidget QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal {background: none;}"
            "QSlider {margin-top:3px;}"
            "QSlider::groove:horizontal {background: qradialgradient(cx:0.5, cy:0.5, radius:0.5, fx:0.5, fy:0.5,"
            "stop:0 #777873, stop:1 #43463d );}"
            "QSlider::handle:horizontal {background: #82E8FF; border: 0px solid #5c5c5c;  width: 18px;  margin: "
            "0px 0; border-radius: 3px;}"
            "QSlider::add-page:horizontal {background: #000000; border: 1px solid #333333; height: 4px; "
            "border-radius: 1px;}"
            "QSlider::sub-page:horizontal:disabled {background: #000000; border-color: #999;}"
            "QSlider::add-page:horizontal:disabled {background: #000000;border-color: #999;}"
            "QSlider::handle:horizontal:disabled {background: #82E8FF;border: 0px solid #aaa;border-radius: 4px;}"
            "FilterTabWidget::pane {background: #000000;border:2px solid #333333;}"
            "FilterTabWidget::tab-bar {border-top: 1px solid #333333;}"
            "QTabBar::tab {background: #000000;  color:white}"
            "QTabBar::tab:selected {background:qlineargradient(x1:0,y1:1,x2:1, y2:1, stop:0 #1c1a1e, stop:1 "
            "#499eb5) ; color: white;}");
    // Returned by value; QString's implicit sharing makes each copy cheap and leaves the cached
    // sheet untouched.
    return sheet;
}

QString settingsGroupBoxStyleSheet()
{
    // Unlike the editor sheet it is built anew on each call. The newlines between rules are only
    // whitespace to the style sheet parser.
    return QStringLiteral(
        "QGroupBox{border: 2px solid #333333;font-weight: bold;color:white;margin-top: 2ex;}\n"
        "QGroupBox::title{subcontrol-origin:margin;padding: 0 3px;background-color:transparent;}\n"
        "QGroupBox::indicator {width: 15px;height: 15px;}\n"
        "QGroupBox::indicator:unchecked {image:url(:/sampler/checkbox_normal_settings.png);} \n"
        "QGroupBox::indicator:checked {image: url(:/sampler/checkbox_selected_settings.png);}");
}

// Only boxes that exist at the call are styled, so panes call it after setupUi. Group boxes added
// later, and root itself if it is a group box, keep the cascaded look.
void applyGroupBoxStyle(QWidget* root)
{
    // Built once per call and shared by every box found.
    const QString sheet = settingsGroupBoxStyleSheet();
    // findChildren searches recursively by default, so boxes nested inside other boxes or layouts'
    // widgets are included.
    for (QGroupBox* box : root->findChildren<QGroupBox*>())
        box->setStyleSheet(sheet);
}

} // namespace dj::audio

/*
 * Returns fixed Qt style sheet strings for the binding dialogs, each call building a new QString;
 * only sizedDialogButtons combines sheets, appending its size rule after the shared button rules.
 */
#include "controllers/editor/binding_dialog_styles.h"

#include "controllers/editor/editor_styles.h"

namespace dj::controller_editor_style {

QString dialogBackground() { return QStringLiteral("QDialog {background:#000000;}"); }

// This is the same size rule runBox appends in editor_styles.cpp, so the binding dialogs' buttons
// match the message boxes' buttons.
QString sizedDialogButtons() { return dialogButtons() + QStringLiteral("QPushButton { height:23; width: 75;}"); }

QString spinBox()
{
    // The radial gradient runs from #212121 at the centre to #121212 at the rim; only the disabled
    // rule sets a border.
    return QStringLiteral("QSpinBox {background:qradialgradient(cx:0.5, cy:0.5, radius:0.5, fx:0.5, fy:0.5, "
                          "stop:0 #212121, stop:1 #121212 ); color:white;}"
                          "QSpinBox:disabled{background:#8C8C8C; color:#BFBFBF; border: 1px solid #595959;}"
                          "QSpinBox::down-arrow{color:white;}QSpinBox::up-arrow{color:white;}");
}

QString settingsGroupBox()
{
    // The rules are newline-separated. The title sits in the margin that margin-top: 2ex leaves
    // above the rim, and the two check box pictures replace the group box's own indicator.
    return QStringLiteral(
        "QGroupBox{border: 2px solid #333333;font-weight: bold;color:white;margin-top: 2ex;}\n"
        "QGroupBox::title{subcontrol-origin:margin;padding: 0 3px;background-color:transparent;}\n"
        "QGroupBox::indicator {width: 15px;height: 15px;}\n"
        "QGroupBox::indicator:unchecked {image:url(:/sampler/checkbox_normal_settings.png);} \n"
        "QGroupBox::indicator:checked {image: url(:/sampler/checkbox_selected_settings.png);}");
}

QString valueCombo()
{
    // The QListView rules style the combo box's popup list. Its vertical scroll bar uses the same
    // background and thumb pictures as settingsTable() in editor_styles.cpp, with the handle's
    // minimum and maximum height both at 6 pixels.
    return QStringLiteral(
        "QComboBox{border: 1px solid #363636 ; padding: 1px 5px 1px 5px; background:qradialgradient(cx:0.5, cy:0.5, "
        "radius:0.5, fx:0.5, fy:0.5, stop:0 #212121, stop:1 #121212 ); color:white; }"
        "QComboBox::drop-down{border-width:0px;width:12px; }"
        "QComboBox::down-arrow{image: url(:/sampler/arrow_combo_settings.png);}"
        "QComboBox QListView {border: 2px solid #414141;background: #000000;alternate-background-color:"
        "qlineargradient(x1:0,y1:1,x2:1, y2:1, stop:0 #2B292A, stop:1 #0D0F0E); selection-background-color: "
        "qlineargradient(x1:0,y1:1,x2:1, y2:1, stop:0 #1f1c1e, stop:1 #b3b3b3); color:white}"
        "QComboBox QListView QScrollBar:vertical {  border-image: url(:/sampler/scroll_bgnd.png) ; width: 14px;}"
        "QComboBox QListView QScrollBar::handle:vertical {min-height:6px; max-height:6px; width: 14px;"
        "border-image:url(:/sampler/scroll_thumb.png) center no-repeat; border-top: 1px transparent;"
        "border-bottom: 1px transparent; margin: 0px 1px 0px 1px;} "
        "QComboBox QListView QScrollBar::add-line:vertical {  border: 0px solid transparent; background: "
        "transparent; height: 10px; subcontrol-position: bottom; subcontrol-origin: margin;}"
        "QComboBox QListView QScrollBar::sub-line:vertical {  border: 0px solid transparent; background: "
        "transparent; height: 10px; subcontrol-position: top;  subcontrol-origin: margin;}"
        "QComboBox QListView QScrollBar:up-arrow:vertical { width:0px; height: 10px;}"
        "QComboBox QListView QScrollBar::down-arrow:vertical { width:0px; height: 10px;}"
        "QComboBox QListView QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical {    background: none;} ");
}

QString valueLineEdit()
{
    // Uses the same radial gradient and disabled colours as spinBox(), but also keeps a dark
    // #333333 border while enabled.
    return QStringLiteral("QLineEdit {background:qradialgradient(cx:0.5, cy:0.5, radius:0.5, fx:0.5, fy:0.5, "
                          "stop:0 #212121, stop:1 #121212 ); color:white; border: 1px solid #333333;}"
                          "QLineEdit:disabled{background:#8C8C8C; color:#BFBFBF; border: 1px solid #595959;}");
}

}  // namespace dj::controller_editor_style

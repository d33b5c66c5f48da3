#pragma once
// Style sheets of the binding dialogs (binding value, MIDI control, HID
// control): the black dialog, its spin boxes, group boxes, combo boxes and
// line edits. The push buttons use controller_editor_style::dialogButtons().
#include <QtCore/QString>

namespace dj::controller_editor_style {

// "QDialog {background:#000000;}".
QString dialogBackground();
// The dialog buttons' rules followed by their default size rule.
QString sizedDialogButtons();
// The dark spin boxes; a disabled one turns grey.
QString spinBox();
// The settings group boxes: grey rim, bold white title, the settings check
// box pictures as indicator (five lines).
QString settingsGroupBox();
// The combo boxes of the binding value dialog, with their dark list and its
// scroll bar.
QString valueCombo();
// The line edit of the binding value dialog.
QString valueLineEdit();

}  // namespace dj::controller_editor_style

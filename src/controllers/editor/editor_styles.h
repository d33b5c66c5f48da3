#pragma once
// Style sheets shared by the controller editor's pages and tabs.
#include <QtCore/QString>
#include <QtWidgets/QMessageBox>

class QWidget;

namespace dj::controller_editor_style {

// The rules of the dialog push buttons (the compiled-in ":/closeDialog"
// pictures), without a size rule: callers append theirs.
QString dialogButtons();
// The confirmation boxes' look, without the buttons' rules.
QString darkDialog();
// The binding tables: black cells with white bold text, the cyan header
// gradient and the settings scroll bars.
QString settingsTable();

// A message box in the dark dialog look, run modally; the button clicked.
int runBox(QWidget* parent, QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons,
           QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

}  // namespace dj::controller_editor_style

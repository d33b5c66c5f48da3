#pragma once
// Style sheets shared by the controller editor's pages and tabs.
#include <QtCore/QString>

namespace dj::controller_editor_style {

// The rules of the dialog push buttons (the compiled-in ":/closeDialog"
// pictures), without a size rule: callers append theirs.
QString dialogButtons();
// The confirmation boxes' look, without the buttons' rules.
QString darkDialog();
// The binding tables: black cells with white bold text, the cyan header
// gradient and the settings scroll bars.
QString settingsTable();

}  // namespace dj::controller_editor_style

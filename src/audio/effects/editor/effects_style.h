#pragma once
// The look shared by the effects editor page and the nine filter panes.
#include <QtCore/QString>

class QWidget;

namespace dj::audio {

// The effects editor style sheet: set on the page and on every pane's
// container, so the panes in the page's tabs share its look.
QString effectsEditorStyleSheet();
// The style sheet of the settings group boxes (the "Enabled" group, the
// parameter groups, the smoothing group).
QString settingsGroupBoxStyleSheet();
// Sets the group box style sheet on every QGroupBox below `root`.
void applyGroupBoxStyle(QWidget* root);

} // namespace dj::audio

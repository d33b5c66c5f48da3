#pragma once
// The logging category of the controller editor's trace lines
// ("orvane.controllers.editor"): off unless enabled, e.g. with
// QT_LOGGING_RULES="orvane.controllers.editor.debug=true".
#include <QtCore/QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcControllerEditor)

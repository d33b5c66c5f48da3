#pragma once
// The debug lines of the keyboard page's table editing (every event of an open
// editor, every key captured): off unless enabled, e.g. with
// QT_LOGGING_RULES="orvane.settings.keyboard.debug=true".
#include <QtCore/QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcKeyboardShortcuts)

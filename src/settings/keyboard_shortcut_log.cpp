/*
 * Defines the keyboard table's logging category; debug lines are off by default.
 */
#include "settings/keyboard_shortcut_log.h"

Q_LOGGING_CATEGORY(lcKeyboardShortcuts, "orvane.settings.keyboard", QtInfoMsg)

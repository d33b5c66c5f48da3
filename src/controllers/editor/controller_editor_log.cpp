/*
 * Defines the editor's logging category; its debug messages are off by default, while info and
 * above are on.
 */
#include "controllers/editor/controller_editor_log.h"

Q_LOGGING_CATEGORY(lcControllerEditor, "orvane.controllers.editor", QtInfoMsg)

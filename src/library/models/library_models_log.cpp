/*
 * Defines the library models' logging category, with debug messages off by default.
 */
#include "library/models/library_models_log.h"

Q_LOGGING_CATEGORY(lcLibraryModels, "orvane.library.models", QtInfoMsg)

#pragma once
// The logging category of the library's models for their detailed trace
// ("orvane.library.models"); its debug lines are off unless enabled with
// QT_LOGGING_RULES.
#include <QtCore/QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcLibraryModels)

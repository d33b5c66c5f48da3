#pragma once
// The process-wide last alert, read by the status bar's alert zone when it
// is built. It starts empty: kind 0, no text, priority 0.

#include "audio/engine/types/dj_error.h"

namespace dj {

// A copy of the last alert.
UIDJError getAlert();

// Sets the last alert's kind, priority and text (its channel stays).
void setAlert(DJErrorEnum kind, int priority, QString text);

} // namespace dj

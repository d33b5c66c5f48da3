#pragma once
// An LED or display output of a controller control.
#include "controllers/types/console_message.h"

#include <QtCore/QString>

namespace dj {

struct OutputConsoleMessage : ConsoleMessage {
    QString name;  // may be empty

    bool operator==(const OutputConsoleMessage&) const = default;
};

}  // namespace dj

#pragma once
// A named control of a controller mapping with its messages: the inputs that
// move it, the inputs that carry the low 7 bits of a 14-bit value, and the
// outputs (LEDs, displays) that show the engine's state. Copies share the
// lists until one side changes them.
#include "controllers/types/input_console_message.h"
#include "controllers/types/output_console_message.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace dj {

struct ConsoleControl {
    QString name;  // unique within a mapping; held-button repeats are keyed by it
    QList<InputConsoleMessage> inputs;
    QList<ConsoleMessage> lsbInputs;  // only the pattern is used
    QList<OutputConsoleMessage> outputs;

    bool operator==(const ConsoleControl&) const = default;
};

}  // namespace dj

#pragma once
// A named control of a controller mapping. The mapping model adds the input,
// LSB-input and output message lists.
#include <QtCore/QString>

namespace dj {

struct ConsoleControl {
    QString name;  // unique within a mapping; held-button repeats are keyed by it
};

} // namespace dj

#pragma once
// The four controller condition slots that the whole program shares: the
// engine's condition actions set and clear them, and a controller binding that
// names a condition acts only while its slot holds the required value. Read and
// written only under the mutex.
#include <QtCore/QMutex>

#include <array>

namespace dj {

struct console_condition {
    int value = -1;  // -1: off
    const char* name = nullptr;
};

struct console_conditions {
    std::array<console_condition, 4> conditions{{
        {-1, "first condition"},
        {-1, "second condition"},
        {-1, "third condition"},
        {-1, "forth condition"},
    }};
    QMutex mutex;  // non-recursive
};

// The one instance; every slot is -1 when the program starts.
extern console_conditions Console_conditions;

}  // namespace dj

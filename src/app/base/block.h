#pragma once
// Scoped trace: marks the entry and the exit of a function, with the time it
// took, in the trace output (see trace.h).
//
//     void Library::scan() { Block block(Q_FUNC_INFO); ... }

#include "app/base/trace.h"

class Block {
public:
    // `name` is kept as a pointer, not copied: pass text that outlives the block.
    explicit Block(const char* name);
    ~Block();

    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    // The lines handed to the trace sink (without the 8-bit round trip).
    static QString entryLine(const char* name);
    static QString exitLine(const char* name, double elapsedSeconds);

    // From this many seconds on, the exit line reports a long delay.
    static constexpr double longDelaySeconds = 5.0;

private:
    const char* m_name;
    trace::TimeOfDay m_start;
    bool m_started = false;
};

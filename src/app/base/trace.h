#pragma once
// Trace output of the program: the printf-style TRACE calls and the lines of
// the scoped `Block`. Lines go to the installed trace sink; without one (the
// normal case) they are discarded without being formatted.

#include <QString>
#include <QtGlobal>

namespace trace {

// Receives every trace line. May be called from any thread.
class Sink {
public:
    virtual ~Sink() = default;
    virtual void write(const QString& line) = 0;
};

// Installs a sink (null discards every line) and returns the previous one.
// The caller keeps the sink alive while it is installed.
Sink* setSink(Sink* sink);
bool hasSink();

// Hands one finished line to the sink, if any.
void write(const QString& line);

// Formats a printf-style line into at most 8,191 characters.
QString formatted(const char* format, ...);

// Wall-clock time in whole seconds and microseconds.
struct TimeOfDay {
    qint64 seconds = 0;
    qint64 microseconds = 0;
};

// Reads the clock the `Block` timings use; false when the reading fails.
using Clock = bool (*)(TimeOfDay& now);

// Replaces the clock (null restores the time of day) and returns the previous one.
Clock setClock(Clock clock);
bool readClock(TimeOfDay& now);

// The indentation written before BEGIN and END__ (always empty).
QString indentation();

} // namespace trace

enum LogChannels {
    LOG_CHANNEL_0,
    LOG_CHANNEL_1,
    LOG_CHANNEL_2,
    LOG_CHANNEL_3,
    LOG_CHANNEL_4,
    LOG_CHANNEL_5,
};

// printf-style trace call: a format text and its arguments (plain values and
// C strings, as for printf).
template <typename... Args>
void TRACE(const QString& format, Args... arguments)
{
    if (!trace::hasSink())
        return;
    trace::write(trace::formatted(format.toLocal8Bit().constData(), arguments...));
}

// The same on a trace channel; channels are not told apart.
template <typename... Args>
void TRACE(LogChannels, const QString& format, Args... arguments)
{
    TRACE(format, arguments...);
}

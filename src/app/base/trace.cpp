/*
 * Keeps the installed sink and the clock for the Block timings in atomics, so any thread can swap
 * or read them without a lock. write() hands each line to whichever sink is loaded at that moment,
 * and the clock falls back to gettimeofday.
 */
#include "app/base/trace.h"

#include <sys/time.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace trace {

namespace {

std::atomic<Sink*> installedSink{nullptr};

// Returns false when gettimeofday reports an error, and then leaves `now` untouched.
bool timeOfDay(TimeOfDay& now)
{
    timeval tv{};
    if (gettimeofday(&tv, nullptr) != 0)
        return false;
    now.seconds = tv.tv_sec;
    now.microseconds = tv.tv_usec;
    return true;
}

std::atomic<Clock> installedClock{&timeOfDay};

} // namespace

Sink* setSink(Sink* sink)
{
    return installedSink.exchange(sink);
}

bool hasSink()
{
    return installedSink.load() != nullptr;
}

void write(const QString& line)
{
    if (Sink* sink = installedSink.load())
        sink->write(line);
}

QString formatted(const char* format, ...)
{
    char buffer[8192];
    va_list arguments;
    va_start(arguments, format);
    // vsnprintf cuts the line to fit the buffer, so a longer line is kept truncated, while a
    // negative length from an encoding error yields an empty string.
    const int length = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    if (length < 0)
        return QString();
    return QString::fromLocal8Bit(buffer);
}

Clock setClock(Clock clock)
{
    // A null clock falls back to timeOfDay, so readClock() never calls a null pointer.
    return installedClock.exchange(clock ? clock : &timeOfDay);
}

bool readClock(TimeOfDay& now)
{
    return installedClock.load()(now);
}

QString indentation()
{
    return QString();
}

} // namespace trace

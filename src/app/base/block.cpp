/*
 * Writes a BEGIN trace line when a Block is built and an END line with the elapsed time when it is
 * destroyed. Both lines are written only while a trace sink is set.
 */
#include "app/base/block.h"

#include <QDebug>

#include <cerrno>

namespace {

void traceLine(const QString& line)
{
    // The sink receives text that survived the local 8-bit encoding.
    trace::write(QString::fromLocal8Bit(line.toLocal8Bit()));
}

QString prefix()
{
    return QStringLiteral("orvane: ") + trace::indentation();
}

} // namespace

Block::Block(const char* name)
    : m_name(name)
{
    // If the clock fails here, the destructor writes no END line.
    m_started = trace::readClock(m_start);
    if (!m_started)
        qDebug() << "Block - gettimeofday failed with " << errno;
    if (trace::hasSink())
        traceLine(entryLine(m_name));
}

Block::~Block()
{
    trace::TimeOfDay now;
    if (!m_started || !trace::hasSink() || !trace::readClock(now))
        return;
    // Seconds and microseconds are subtracted separately; e.g. from 2 s 900000 µs to 4 s 100000 µs
    // gives 2 + (-800000)/1e6 = 1.2 seconds.
    const double elapsed = double(now.seconds - m_start.seconds)
        + double(now.microseconds - m_start.microseconds) / 1000000.0;
    traceLine(exitLine(m_name, elapsed));
}

QString Block::entryLine(const char* name)
{
    return prefix() + QStringLiteral("BEGIN: ") + QString::fromUtf8(name);
}

QString Block::exitLine(const char* name, double elapsedSeconds)
{
    const QString took = elapsedSeconds >= longDelaySeconds
        ? QStringLiteral(" - DELAY Took (quite long) ")
        : QStringLiteral(" - Took ");
    // Printed with two significant digits, so 5.34 seconds shows as 5.3s.
    return prefix() + QStringLiteral("END__: ") + QString::fromUtf8(name) + took
        + QString::number(elapsedSeconds, 'g', 2) + QStringLiteral("s");
}

/*
 * Implements the settle timer on a child QTimer whose timeout is forwarded as the SettleTimer
 * signal; start() restarts a running interval.
 */
#include "app/core/settle_timer.h"

#include <QtCore/QTimer>

namespace dj {

SettleTimer::~SettleTimer() = default;

QtSettleTimer::QtSettleTimer()
    : m_timer(new QTimer(this))
{
    connect(m_timer, &QTimer::timeout, this, &SettleTimer::timeout);
}

QtSettleTimer::~QtSettleTimer() = default;

void QtSettleTimer::start(int intervalMs)
{
    m_timer->start(intervalMs);
}

void QtSettleTimer::stop()
{
    m_timer->stop();
}

} // namespace dj

#include "moc_settle_timer.cpp"

#pragma once
// The timer that ends a quiet period: start() (re)starts it, discarding the
// time already elapsed; timeout() fires once the interval has passed without
// a restart. The application object uses a real timer; tests drive their own
// clock through the same interface.
#include <QtCore/QObject>

class QTimer;

namespace dj {

class SettleTimer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SettleTimer() override;

    virtual void start(int intervalMs) = 0;
    virtual void stop() = 0;

signals:
    void timeout();
};

// A SettleTimer on a QTimer of the calling thread.
class QtSettleTimer : public SettleTimer {
    Q_OBJECT
public:
    QtSettleTimer();
    ~QtSettleTimer() override;

    void start(int intervalMs) override;
    void stop() override;

private:
    QTimer* m_timer;
};

} // namespace dj

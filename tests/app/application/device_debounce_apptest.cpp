// Device-list notifications from any thread end, after a quiet period, in one
// deviceTreeChanged() per burst.
#include "app/core/qt_generic_application.h"
#include "app/core/settle_timer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <thread>

namespace {

QtGenericApplication* app()
{
    return static_cast<QtGenericApplication*>(QCoreApplication::instance());
}

// A settle timer on a clock the test advances. Like QTimer it fires again
// every interval until it is stopped.
class ManualSettleTimer : public dj::SettleTimer {
public:
    void start(int intervalMs) override
    {
        interval = intervalMs;
        deadline = now + intervalMs;
        active = true;
    }
    void stop() override { active = false; }

    void advance(int ms)
    {
        now += ms;
        while (active && now >= deadline) {
            deadline += interval;
            emit timeout();
        }
    }

    qint64 now = 0;
    qint64 deadline = 0;
    int interval = 0;
    bool active = false;
};

// A notification as the host device services give it: on a thread of theirs.
void notifyFromAnotherThread()
{
    std::thread([] { QtGenericApplication::device_changed(nullptr); }).join();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

class DeviceDebounce : public ::testing::Test {
protected:
    void TearDown() override
    {
        app()->setSettleInterval(QtGenericApplication::kSettleIntervalMs);
        app()->setSettleTimer(std::make_unique<dj::QtSettleTimer>());
    }

    ManualSettleTimer* useManualTimer()
    {
        auto timer = std::make_unique<ManualSettleTimer>();
        ManualSettleTimer* raw = timer.get();
        app()->setSettleTimer(std::move(timer));
        return raw;
    }
};

TEST_F(DeviceDebounce, ThreeNotificationsASecondApartGiveOneSignalThreeSecondsAfterTheLast)
{
    ManualSettleTimer* timer = useManualTimer();
    QSignalSpy changed(app(), &QtGenericApplication::deviceTreeChanged);
    QThread* signalThread = nullptr;
    QObject::connect(app(), &QtGenericApplication::deviceTreeChanged, app(),
                     [&signalThread] { signalThread = QThread::currentThread(); }, Qt::DirectConnection);

    notifyFromAnotherThread();
    timer->advance(1000);
    notifyFromAnotherThread();
    timer->advance(1000);
    notifyFromAnotherThread();
    EXPECT_EQ(timer->interval, 3000);
    timer->advance(2999);
    EXPECT_EQ(changed.count(), 0);
    timer->advance(1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(signalThread, app()->thread());
    // The timer is stopped: nothing follows without a new notification.
    timer->advance(60000);
    EXPECT_EQ(changed.count(), 1);

    // A later burst gives its own signal.
    notifyFromAnotherThread();
    timer->advance(3000);
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(DeviceDebounce, TheIntervalIsInjectable)
{
    ManualSettleTimer* timer = useManualTimer();
    app()->setSettleInterval(250);
    QSignalSpy changed(app(), &QtGenericApplication::deviceTreeChanged);
    notifyFromAnotherThread();
    timer->advance(249);
    EXPECT_EQ(changed.count(), 0);
    timer->advance(1);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(DeviceDebounce, ABurstOnTheRealTimerGivesOneSignal)
{
    app()->setSettleInterval(20);
    QSignalSpy changed(app(), &QtGenericApplication::deviceTreeChanged);
    std::thread([] {
        for (int i = 0; i < 3; ++i)
            QtGenericApplication::device_changed(nullptr);
    }).join();
    ASSERT_TRUE(changed.wait(10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 1);
}

} // namespace

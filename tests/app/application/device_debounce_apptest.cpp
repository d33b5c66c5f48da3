// Device-list notifications from any thread end, after a quiet period, in one
// deviceTreeChanged() per burst.
#include "app/application/generic_application.h"
#include "app/core/settle_timer.h"
#include "platform/sound/fake_backend.h"
#include "platform/sound/sound_hw.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <thread>

namespace {

using orvane::test::app;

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
    QObject receiver;  // ends the connection with the test
    QObject::connect(app(), &QtGenericApplication::deviceTreeChanged, &receiver,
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
    ASSERT_TRUE(changed.wait(120000));
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(DeviceDebounce, AChangeOfTheHostDeviceListReachesTheDebounce)
{
    app()->watchDeviceList();
    auto backend = std::make_shared<snd::hw::FakeBackend>();
    ASSERT_TRUE(snd::hwRestart(backend));
    ManualSettleTimer* timer = useManualTimer();
    QSignalSpy changed(app(), &QtGenericApplication::deviceTreeChanged);

    snd::hw::DeviceDesc card;
    card.id = "usb-card";
    card.name = "USB card";
    card.card = "usb-card";
    card.outputChannels = 2;
    card.rates = {44100};
    card.rate = 44100;
    backend->add(card);
    backend->notifyListChanged();

    // The host services notify on their own thread; the application object
    // hands the notice to the GUI thread, where it starts the quiet period.
    ASSERT_TRUE(QTest::qWaitFor([timer] { return timer->active; }, 120000));
    timer->advance(QtGenericApplication::kSettleIntervalMs);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(snd::hwRestart(std::make_shared<snd::hw::FakeBackend>()));
}

} // namespace

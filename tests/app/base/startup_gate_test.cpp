/*
 * Tests of StartupGate, which runs work for a context object either at once or, while the gate is
 * held, after open(). When the gate is not held, whenOpen() runs the work inside the call. After
 * hold(), the work is kept until open() and is checked only once posted events are delivered. It
 * then runs in the order of the whenOpen() calls and in the thread of its context. Work whose
 * context is destroyed before delivery, work with no context and empty work never run. The fixture
 * reopens the gate after each case.
 */
#include "app/base/startup_gate.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <vector>

namespace {

using dj::StartupGate;

// Every case leaves the gate open, as a program that never held it has it.
class StartupGateTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Opening and then flushing posted events lets work that a failing case left queued run or
        // be dropped, rather than reach the next case.
        StartupGate::open();
        QCoreApplication::sendPostedEvents();
    }
};

TEST_F(StartupGateTest, WorkRunsAtOnceWhenTheGateIsNotHeld)
{
    QObject context;
    std::vector<int> ran;
    StartupGate::whenOpen(&context, [&ran] { ran.push_back(1); });
    EXPECT_EQ(ran, std::vector<int>{1});
    EXPECT_FALSE(StartupGate::isHeld());
}

TEST_F(StartupGateTest, HeldWorkWaitsAndRunsInOrderAfterOpen)
{
    QObject context;
    std::vector<int> ran;
    StartupGate::hold();
    ASSERT_TRUE(StartupGate::isHeld());
    StartupGate::whenOpen(&context, [&ran] { ran.push_back(1); });
    StartupGate::whenOpen(&context, [&ran] { ran.push_back(2); });
    // Delivering posted events while the gate is held shows that the kept work does not slip
    // through the event queue.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(ran.empty());

    StartupGate::open();
    EXPECT_FALSE(StartupGate::isHeld());
    QCoreApplication::sendPostedEvents();
    // Once posted events are delivered, the kept work runs in call order: 1, then 2.
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));

    // Later work runs at once.
    StartupGate::whenOpen(&context, [&ran] { ran.push_back(3); });
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST_F(StartupGateTest, WorkOfADestroyedContextIsDropped)
{
    std::vector<int> ran;
    auto gone = std::make_unique<QObject>();
    QObject stays;
    StartupGate::hold();
    StartupGate::whenOpen(gone.get(), [&ran] { ran.push_back(1); });
    StartupGate::whenOpen(&stays, [&ran] { ran.push_back(2); });
    // Deleting the context before open() drops its work, so only the work for stays adds 2.
    gone.reset();
    StartupGate::open();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(ran, std::vector<int>{2});

    // Destroyed after open() but before its thread ran the work: dropped too.
    gone = std::make_unique<QObject>();
    StartupGate::hold();
    StartupGate::whenOpen(gone.get(), [&ran] { ran.push_back(3); });
    StartupGate::open();
    // By now open() has handed work 3 on, yet deleting its context before delivery still drops it,
    // so ran stays {2}.
    gone.reset();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(ran, std::vector<int>{2});
}

TEST_F(StartupGateTest, KeptWorkRunsInItsContextsThread)
{
    QThread worker;
    worker.start();
    QObject context;
    context.moveToThread(&worker);
    std::promise<QThread*> ranIn;
    StartupGate::hold();
    StartupGate::whenOpen(&context, [&ranIn] { ranIn.set_value(QThread::currentThread()); });
    StartupGate::open();
    std::future<QThread*> thread = ranIn.get_future();
    // The work runs on the worker thread's own event loop, so the test waits on the future instead
    // of delivering events here; sixty seconds bounds a hang.
    ASSERT_EQ(thread.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(thread.get(), &worker);
    // A QThread must not be destroyed while it is still running, so its loop is stopped and joined
    // first.
    worker.quit();
    worker.wait();
}

TEST_F(StartupGateTest, EmptyWorkOrNoContextIsIgnored)
{
    QObject context;
    StartupGate::hold();
    // FAIL() in the work would mark the test as failed if it ever ran; work with no context stays
    // unrun both while the gate is held and after open().
    StartupGate::whenOpen(nullptr, [] { FAIL() << "work without a context ran"; });
    StartupGate::whenOpen(&context, {});
    StartupGate::open();
    QCoreApplication::sendPostedEvents();
    StartupGate::whenOpen(nullptr, [] { FAIL() << "work without a context ran"; });
}

} // namespace

#include "ui/elements/animation_loop_thread.h"

#include "app/base/app_settings.h"
#include "app/base/sys_clock.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>

namespace dj::view {

animation_loop_thread* anim_loop = nullptr;

animation_loop_thread::animation_loop_thread(QObject* parent)
    : QThread(parent), m_clock(&Sys::GetSeconds), m_sleep([] { QThread::msleep(1); })
{}

animation_loop_thread::~animation_loop_thread() { stopAndWait(); }

void animation_loop_thread::setTiming(Clock clock, Sleep sleep)
{
    m_clock = std::move(clock);
    m_sleep = std::move(sleep);
}

void animation_loop_thread::stopAndWait()
{
    requestStop();
    if (QThread::currentThread() != thread()) {
        wait();
        return;
    }
    // An emission of the loop may be waiting for this thread to run its
    // receivers: deliver them until the loop has ended.
    while (!wait(1))
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

void animation_loop_thread::run()
{
    while (!m_stop.load()) {
        const double now = m_clock();
        const double period = double(1.0f / global_settings.target_fps.load());
        if (now - m_lastFrame >= period) {
            m_lastFrame = now;
            emit update();
        }
        m_sleep();
    }
}

}  // namespace dj::view

#include "moc_animation_loop_thread.cpp"

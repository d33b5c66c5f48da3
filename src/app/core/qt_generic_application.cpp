/*
 * Turns device-list notifications from the host sound services into a settled deviceTreeChanged().
 * watchDeviceList registers deviceListChanged, which calls the static device_changed. That emits
 * the shared emiter's signal, and the constructor's connection delivers it to startEventTimer,
 * which starts the settle timer with m_settleInterval. The timer's timeout runs eventTimerTimeout.
 */
#include "app/core/qt_generic_application.h"

#include "app/core/settle_timer.h"
#include "platform/sound/host_devices.h"

namespace {

// The host device services call this on their own thread after the device list changed.
int deviceListChanged(snd::host::ObjectId, snd::host::Property, void* clientData)
{
    QtGenericApplication::device_changed(clientData);
    return 0;
}

} // namespace

Emiter QtGenericApplication::emiter;

QtGenericApplication::QtGenericApplication(int& argc, char** argv, bool /*gui*/)
    : dj::SingleApplication(argc, argv)
{
    setSettleTimer(std::make_unique<dj::QtSettleTimer>());
    // The receiver is the application object, so an emit from another thread is queued into the
    // application's thread.
    connect(&emiter, &Emiter::start_event_timer, this, &QtGenericApplication::startEventTimer);
}

QtGenericApplication::~QtGenericApplication()
{
    // Unregisters with the same function and client pair that watchDeviceList added, and only if
    // it did add them.
    if (m_watchingDevices)
        snd::host::removeListener(snd::host::kSystemObject, snd::host::Property::DeviceList, &deviceListChanged, this);
}

void QtGenericApplication::watchDeviceList()
{
    if (m_watchingDevices)
        return;
    snd::host::addListener(snd::host::kSystemObject, snd::host::Property::DeviceList, &deviceListChanged, this);
    m_watchingDevices = true;
}

void QtGenericApplication::device_changed(void* /*clientData*/)
{
    emit emiter.start_event_timer();
}

void QtGenericApplication::setSettleInterval(int intervalMs)
{
    m_settleInterval = intervalMs;
}

void QtGenericApplication::setSettleTimer(std::unique_ptr<dj::SettleTimer> timer)
{
    m_timer = std::move(timer);
    connect(m_timer.get(), &dj::SettleTimer::timeout, this, &QtGenericApplication::eventTimerTimeout);
}

void QtGenericApplication::startEventTimer()
{
    m_timer->start(m_settleInterval);
}

void QtGenericApplication::eventTimerTimeout()
{
    m_timer->stop();
    emit deviceTreeChanged();
}

#include "moc_qt_generic_application.cpp"

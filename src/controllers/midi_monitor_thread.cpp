/*
 * Polls the controller engine from its own thread and emits midiChanged() on each positive test.
 * stop() sets the flag under the mutex and wakes the pause, so ending never waits out a full
 * period.
 */
#include "controllers/midi_monitor_thread.h"

#include "controllers/midi_controller.h"

namespace dj::midi {

MidiMonitorThread::MidiMonitorThread(std::chrono::milliseconds period) : m_period(period) {}

MidiMonitorThread::~MidiMonitorThread() { stop(); }

void MidiMonitorThread::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    wait();
}

// The first test runs as soon as the thread starts.
void MidiMonitorThread::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        // The mutex is released during the test so that stop() never waits on it.
        lock.unlock();
        if (MidiController::instance()->Port_midi_needs_update())
            emit midiChanged();
        lock.lock();
        m_wake.wait_for(lock, m_period, [this] { return m_stop; });
    }
}

}  // namespace dj::midi

#include "moc_midi_monitor_thread.cpp"

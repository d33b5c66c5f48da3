#pragma once
// The device monitor: a thread that asks the controller engine twice a second
// whether the set of MIDI ports changed, and reports a change with
// midiChanged(). It only reports; the engine rescans in the GUI thread.
#include <QtCore/QThread>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace dj::midi {

class MidiMonitorThread : public QThread {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultPeriod{500};

    // `period`: the pause after each test.
    explicit MidiMonitorThread(std::chrono::milliseconds period = defaultPeriod);
    // Stops the loop and waits for the thread.
    ~MidiMonitorThread() override;
    MidiMonitorThread(const MidiMonitorThread&) = delete;
    MidiMonitorThread& operator=(const MidiMonitorThread&) = delete;

    // Ends the loop (a pause ends at once) and waits for the thread.
    void stop();

signals:
    // The set of MIDI ports differs from the one of the last initialisation.
    void midiChanged();

protected:
    void run() override;

private:
    std::chrono::milliseconds m_period;
    bool m_stop = false;  // guarded by m_mutex
    std::mutex m_mutex;
    std::condition_variable m_wake;
};

}  // namespace dj::midi

#pragma once
// The reading side of one controller: a thread that opens the console's MIDI
// input (or its shared HID handle) and polls it about every 5 ms. Each turn it
// re-sends held buttons, reads what arrived, feeds the MIDI monitor, serves
// learn mode, puts every message through the console's bindings (see
// input_value_processing.h) and repeats held pitch and browser buttons. The
// object lives in the GUI thread; its signals are emitted from the thread.
//
// run() is made of three parts that a test may call one after the other in
// its own thread instead of starting the thread:
//
//     dj::midi::MidiInputThread input(console, nullptr);
//     if (input.openDevice()) {
//         input.readTurn();   // as often as needed
//         input.closeDevice();
//     }
#include "app/vocabulary/control_value.h"
#include "controllers/hid_input_values.h"
#include "controllers/types/console_action.h"
#include "controllers/types/console_id.h"
#include "controllers/types/input_console_message.h"

#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace dj::midi {

struct InputAction;

class MidiInputThread : public QThread {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultStartWait{200};
    static constexpr std::chrono::milliseconds defaultTurnPause{5};

    // Loads the console's bindings and follows their changes (settings
    // category midi). `endpoint` (the device record's system endpoint) is
    // accepted and not used. Nothing is opened before the thread runs.
    MidiInputThread(const dj::console_id& id, void* endpoint);
    // Stops the thread and waits for it.
    ~MidiInputThread() override;

    // Soft takeover for the bindings that ask for it, from the next turn on.
    // Any thread.
    void SetUseShadow(bool on);

    // Ends the loop after its current turn and waits for the thread; returns
    // at once for a thread that is waiting to open its device or has ended.
    void stop();

    // The wait before the device is opened and the pause after each MIDI turn
    // (the time-out of each HID read); set before start().
    void setTimings(std::chrono::milliseconds startWait, std::chrono::milliseconds turnPause);

    // Opens the console's device: true when the loop may run; else the stop
    // flag is set and the reason written as a debug line.
    bool openDevice();
    // One turn of the loop (without its pause). Only after openDevice()
    // succeeded, and in one thread at a time.
    void readTurn();
    // Closes the device opened by openDevice().
    void closeDevice();
    bool stopRequested() const { return m_stop.load(std::memory_order_acquire); }

    // The value of the input's field in `report` when it changed since the
    // previous report of the same id, the relative code for an incremental
    // input, else -1; with `fromPrevious`, the field's value in that previous
    // report. See hidInputValue.
    int getValueFromHIDBuffer(unsigned char* report, int length, const dj::InputConsoleMessage* input,
                              bool fromPrevious) const;

    // Keeps a received report as the previous one of its id, once every
    // binding has seen it.
    void keepPreviousReport(const unsigned char* report, int length);

    const HidReportTable& previousReports() const { return m_previousReports; }
    const dj::console_id& consoleId() const { return m_id; }

signals:
    // One action for the engine.
    void send_midi_action(dj::UIActionEnum action, int channel, dj::control_value value);
    // The MIDI input has been opened (not emitted for HID consoles).
    void midi_input_running();
    // One received MIDI message (wire order) for the MIDI monitor.
    void send_midi_input(dj::console_id devId, int message, int timeStamp);

protected:
    void run() override;

private slots:
    void midi_settings_changed(dj::SettingsCategory_enum category);

private:
    struct Loop;

    bool openMidi(Loop& loop);
    bool openHid(Loop& loop);
    void readMidi(Loop& loop, bool takeover);
    void readHid(Loop& loop, bool takeover);
    void processMidiBatch(Loop& loop, int count, bool takeover);
    void sendAll(const QList<InputAction>& actions);
    // Waits up to `time`; false when the stop flag was set meanwhile.
    bool pause(std::chrono::milliseconds time);

    std::atomic<bool> m_stop{false};
    bool m_takeoverEnabled = false;  // guarded by m_flagLock
    dj::console_id m_id;
    QList<dj::ConsoleAction> m_bindings;  // guarded by m_bindingLock
    QMutex m_bindingLock;
    QMutex m_flagLock;
    HidReportTable m_previousReports;

    std::chrono::milliseconds m_startWait = defaultStartWait;
    std::chrono::milliseconds m_turnPause = defaultTurnPause;
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;  // stop() ends a pause early
    std::unique_ptr<Loop> m_loop;    // what the loop keeps between turns
};

}  // namespace dj::midi

/*
 * Runs the polling loop in run() on the poller's own thread. run() first opens the input port
 * whose name matches the one given at construction, then publishes the result in `opened`, so
 * callers should wait on it before sending. The loop then runs until `stopping` is set.
 */
#pragma once
// The bare road the controller benchmarks compare with: a thread that polls
// one MIDI input port every 5 ms and emits one signal per message read.
#include "app/vocabulary/control_value.h"
#include "app/vocabulary/vocabulary.h"
#include "platform/midi/midi.h"

#include <QtCore/QThread>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

class BareMidiPoller : public QThread {
    Q_OBJECT
public:
    explicit BareMidiPoller(std::string port) : m_port(std::move(port)) {}
    ~BareMidiPoller() override
    {
        stopping = true;
        // Setting `stopping` first lets the loop end within one 5 ms sleep; without it, wait()
        // would block forever.
        wait();
    }
    std::atomic<bool> stopping{false};
    std::atomic<bool> opened{false};

signals:
    void received(dj::UIActionEnum action, int channel, dj::control_value value);

protected:
    void run() override
    {
        midi::PortMidiStream* stream = nullptr;
        for (int id = 0; id < midi::Pm_CountDevices(); ++id) {
            const midi::PmDeviceInfo* info = midi::Pm_GetDeviceInfo(id);
            if (info && info->input && info->name == m_port)
                midi::Pm_OpenInput(&stream, id, nullptr, 100, nullptr, nullptr);
        }
        // True only if some port's name matched and it was opened.
        opened = stream != nullptr;
        midi::PmEvent events[200];
        while (!stopping) {
            if (midi::Pm_Poll(stream) == midi::pmGotData) {
                // Reads at most 200 events, the size of `events`, per poll.
                const int n = midi::Pm_Read(stream, events, 200);
                for (int i = 0; i < n; ++i)
                    emit received(dj::ACTION_play, 1, dj::control_value{});
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        midi::Pm_Close(stream);
    }

private:
    const std::string m_port;
};

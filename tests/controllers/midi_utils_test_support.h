#pragma once
// The fake MIDI back end with named ports, and a test clock for the waits of
// the message utilities: each pause moves the clock on and hands the ports the
// events that are due by then.
#include "controllers/midi_utils.h"
#include "platform/midi/fake_backend.h"
#include "platform/midi/midi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace orvane::test {

class UtilsClock {
public:
    struct Delivery {
        double at = 0;
        std::string port;
        std::vector<::midi::PmEvent> events;
    };

    explicit UtilsClock(std::shared_ptr<::midi::FakeBackend> fake) : m_fake(std::move(fake)) {}

    // Installs the clock for the utilities; the destructor restores the default.
    void install()
    {
        dj::midi::MidiUtils::setClock({[this] { return now; }, [this](int ms) { sleep(ms); }});
    }
    ~UtilsClock() { dj::midi::MidiUtils::setClock({}); }
    UtilsClock(const UtilsClock&) = delete;
    UtilsClock& operator=(const UtilsClock&) = delete;

    // Events the port sends at a time of this clock.
    void deliver(double at, const std::string& port, const std::vector<::midi::PmEvent>& events)
    {
        m_pending.push_back({at, port, events});
        std::stable_sort(m_pending.begin(), m_pending.end(),
                         [](const Delivery& a, const Delivery& b) { return a.at < b.at; });
    }

    double now = 100.25;
    double secondsPerMillisecond = 0.001;    // a faster clock takes bigger steps
    std::vector<int> sleeps;                 // every pause asked for, in milliseconds
    bool countWrites = false;                // fills writesAtSleep
    std::vector<std::size_t> writesAtSleep;  // the fake's writes when each pause began

private:
    void sleep(int ms)
    {
        sleeps.push_back(ms);
        if (countWrites)
            writesAtSleep.push_back(m_fake->writes().size());
        now += ms * secondsPerMillisecond;
        while (!m_pending.empty() && m_pending.front().at <= now) {
            m_fake->send(m_pending.front().port, m_pending.front().events);
            m_pending.erase(m_pending.begin());
        }
    }

    std::shared_ptr<::midi::FakeBackend> m_fake;
    std::vector<Delivery> m_pending;
};

// The fake installed in the MIDI layer with the ports a test adds.
class FakeMidiPorts : public ::testing::Test {
protected:
    void SetUp() override { ::midi::setBackend(fake); }
    void TearDown() override { ::midi::setBackend(nullptr); }

    // The PortMidi id of a port's input or output after Pm_Initialize.
    static ::midi::PmDeviceID idOf(const std::string& name, bool input)
    {
        for (int id = 0; id < ::midi::Pm_CountDevices(); ++id) {
            const ::midi::PmDeviceInfo* info = ::midi::Pm_GetDeviceInfo(id);
            if (info && name == info->name && info->input == int(input))
                return id;
        }
        ADD_FAILURE() << "no " << (input ? "input" : "output") << " named " << name;
        return ::midi::pmNoDevice;
    }

    // An output stream of the port (the fake goes with the fixture).
    ::midi::PortMidiStream* openOutput(const std::string& name)
    {
        ::midi::PortMidiStream* stream = nullptr;
        EXPECT_EQ(::midi::Pm_OpenOutput(&stream, idOf(name, false), nullptr, 0, nullptr, nullptr, 0), ::midi::pmNoError);
        return stream;
    }

    std::shared_ptr<::midi::FakeBackend> fake = std::make_shared<::midi::FakeBackend>();
};

}  // namespace orvane::test

#pragma once
// A Standard MIDI File of format 0 (one track, all channels) built from
// events at absolute ticks.
#include <cstdint>
#include <string>
#include <vector>

namespace testpieces {

class MidiWriter {
public:
    explicit MidiWriter(int ticksPerQuarter) : m_division(ticksPerQuarter) {}

    void tempo(int64_t tick, double microsecondsPerQuarter);
    void timeSignature(int64_t tick, int numerator, int denominatorPower, int clocksPerClick);
    void keySignature(int64_t tick, int sharps, bool minor);
    void program(int64_t tick, int channel, int program);
    void controller(int64_t tick, int channel, int number, int value);
    void pitchBend(int64_t tick, int channel, int value);  // 0 .. 16383, 8192 centre
    // Sets the pitch-bend range of the channel to `semitones` (registered parameter 0).
    void bendRange(int64_t tick, int channel, int semitones);
    void note(int64_t tick, int64_t length, int channel, int key, int velocity);

    // The file's bytes; events at equal ticks keep their order of addition.
    std::vector<unsigned char> bytes() const;
    bool save(const std::string& path) const;

private:
    struct Event {
        int64_t tick;
        int64_t order;
        std::vector<unsigned char> data;
    };
    void add(int64_t tick, std::vector<unsigned char> data);

    int m_division;
    std::vector<Event> m_events;
};

} // namespace testpieces

/*
 * Builds a single-track standard MIDI file in memory. Each event method only records its raw bytes
 * with an absolute tick and its insertion order. bytes() sorts the events by tick, with note-offs
 * first at equal ticks and insertion order otherwise, then writes delta times, the end-of-track
 * event, the header and the track chunk. save writes that byte image to disk.
 */
#include "midi_writer.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace testpieces {

namespace {

// A variable-length quantity uses 7 bits per byte, with the high bit set on every byte but the
// last. For example, 200 becomes 0x81 0x48. The groups are collected low first and then emitted in
// reverse.
void putVariable(std::vector<unsigned char>& out, uint32_t value)
{
    unsigned char buffer[5];
    int n = 0;
    buffer[n++] = value & 0x7f;
    while ((value >>= 7) != 0) {
        buffer[n++] = static_cast<unsigned char>((value & 0x7f) | 0x80);
    }
    while (n > 0) {
        out.push_back(buffer[--n]);
    }
}

// Writes the value's low `bytes` bytes big-endian, as MIDI header fields require.
void putBig(std::vector<unsigned char>& out, uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i) {
        out.push_back(static_cast<unsigned char>((value >> (8 * i)) & 0xff));
    }
}

// MIDI data bytes must keep the high bit clear; for example, 130 becomes 2.
unsigned char byte(int v)
{
    return static_cast<unsigned char>(v & 0x7f);
}

} // namespace

void MidiWriter::add(int64_t tick, std::vector<unsigned char> data)
{
    // The running index gives equal-tick events a fixed order for the sort in bytes().
    m_events.push_back({tick, static_cast<int64_t>(m_events.size()), std::move(data)});
}

void MidiWriter::tempo(int64_t tick, double microsecondsPerQuarter)
{
    // 120 BPM is 500000 microseconds per quarter, stored as the 3 bytes 0x07 0xA1 0x20.
    const auto us = static_cast<uint32_t>(std::lround(microsecondsPerQuarter));
    add(tick, {0xff, 0x51, 0x03, static_cast<unsigned char>(us >> 16), static_cast<unsigned char>(us >> 8),
               static_cast<unsigned char>(us)});
}

void MidiWriter::timeSignature(int64_t tick, int numerator, int denominatorPower, int clocksPerClick)
{
    // The denominator is a power of two, so 6/8 is passed as 6 and 3; the final 8 is the number of
    // thirty-second notes per quarter.
    add(tick, {0xff, 0x58, 0x04, static_cast<unsigned char>(numerator), static_cast<unsigned char>(denominatorPower),
               static_cast<unsigned char>(clocksPerClick), 8});
}

void MidiWriter::keySignature(int64_t tick, int sharps, bool minor)
{
    // Flats are negative sharps, stored as a two's-complement byte.
    add(tick, {0xff, 0x59, 0x02, static_cast<unsigned char>(static_cast<signed char>(sharps)),
               static_cast<unsigned char>(minor ? 1 : 0)});
}

void MidiWriter::program(int64_t tick, int channel, int program)
{
    add(tick, {static_cast<unsigned char>(0xc0 | channel), byte(program)});
}

void MidiWriter::controller(int64_t tick, int channel, int number, int value)
{
    add(tick, {static_cast<unsigned char>(0xb0 | channel), byte(number), byte(value)});
}

void MidiWriter::pitchBend(int64_t tick, int channel, int value)
{
    // A 14-bit value with 8192 as center, sent as 7 low bits and then 7 high bits.
    value = std::clamp(value, 0, 16383);
    add(tick, {static_cast<unsigned char>(0xe0 | channel), byte(value), byte(value >> 7)});
}

void MidiWriter::bendRange(int64_t tick, int channel, int semitones)
{
    // Selects RPN 0/0 (pitch-bend range), sets it to `semitones` and 0 cents, then selects the
    // null RPN so that later data-entry messages change nothing.
    controller(tick, channel, 101, 0);
    controller(tick, channel, 100, 0);
    controller(tick, channel, 6, semitones);
    controller(tick, channel, 38, 0);
    controller(tick, channel, 101, 127);
    controller(tick, channel, 100, 127);
}

void MidiWriter::note(int64_t tick, int64_t length, int channel, int key, int velocity)
{
    // Velocity is kept at 1 or above because a note-on with velocity 0 counts as a note-off.
    add(tick, {static_cast<unsigned char>(0x90 | channel), byte(key), byte(std::clamp(velocity, 1, 127))});
    // At least one tick long, because note-offs sort before note-ons at the same tick; a
    // zero-length note would otherwise end before it starts.
    add(tick + std::max<int64_t>(length, 1), {static_cast<unsigned char>(0x80 | channel), byte(key), 0});
}

std::vector<unsigned char> MidiWriter::bytes() const
{
    std::vector<Event> events = m_events;
    // Note-offs go first at a tick so that a note ending where the same key is struck again is
    // released before it is retriggered.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        if (a.tick != b.tick) {
            return a.tick < b.tick;
        }
        // Note-offs before everything else at the same tick.
        const bool aOff = (a.data[0] & 0xf0) == 0x80;
        const bool bOff = (b.data[0] & 0xf0) == 0x80;
        if (aOff != bOff) {
            return aOff;
        }
        return a.order < b.order;
    });
    std::vector<unsigned char> track;
    int64_t last = 0;
    for (const Event& e : events) {
        // Events store absolute ticks; the file stores the delta from the previous event.
        putVariable(track, static_cast<uint32_t>(e.tick - last));
        last = e.tick;
        track.insert(track.end(), e.data.begin(), e.data.end());
    }
    // Delta 0 followed by the end-of-track meta event.
    track.insert(track.end(), {0x00, 0xff, 0x2f, 0x00});

    std::vector<unsigned char> out = {'M', 'T', 'h', 'd'};
    // Header chunk of length 6: format 0, one track, and the division in ticks per quarter.
    putBig(out, 6, 4);
    putBig(out, 0, 2);
    putBig(out, 1, 2);
    putBig(out, static_cast<uint32_t>(m_division), 2);
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    putBig(out, static_cast<uint32_t>(track.size()), 4);
    out.insert(out.end(), track.begin(), track.end());
    return out;
}

bool MidiWriter::save(const std::string& path) const
{
    const std::vector<unsigned char> data = bytes();
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // True only if the file opened and the whole write succeeded.
    return static_cast<bool>(f);
}

} // namespace testpieces

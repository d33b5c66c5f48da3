/*
 * Turns a PiecePlan into MIDI events and matching labels. Composer::run derives the bar count and
 * a per-beat tempo ramp, then builds a TimeMap from them. It writes the meta and channel setup,
 * plays each bar in the plan's style over a four-chord progression of the key, and closes with one
 * extra bar. Every note goes to the MidiWriter and, converted to seconds by the TimeMap, into the
 * labels' onset lists, which run then sorts and deduplicates. Random is seeded from the plan, so
 * one plan yields the same file and labels each time.
 */
#include "piece.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <sstream>

namespace testpieces {

namespace {

constexpr int kDivision = 480;  // ticks per quarter note
// Zero-based channel 9 is the General MIDI percussion channel; header gives it no program.
constexpr int kDrumChannel = 9;
constexpr int kPianoChannel = 0;
constexpr int kBassChannel = 1;
constexpr int kChordChannel = 2;

struct MeterShape {
    int beatsPerBar;
    int subdivisions;  // eighths per beat
    int numerator;
    int denominatorPower;
    int clocksPerClick;
};

// 6/8 counts two dotted-quarter beats of three eighths each, with denominator 2^3 and 36 MIDI
// clocks per click, which is one dotted quarter at 24 clocks per quarter; 3/4 uses quarter beats,
// and any unlisted value falls back to the 4/4 layout.
MeterShape shapeOf(Meter m)
{
    switch (m) {
    case Meter::ThreeFour:
        return {3, 2, 3, 2, 24};
    case Meter::SixEight:
        return {2, 3, 6, 3, 36};
    case Meter::FourFour:
        break;
    }
    return {4, 2, 4, 2, 24};
}

// Piece-local random numbers that do not depend on the library's distributions.
class Random {
public:
    explicit Random(uint32_t seed) : m_gen(seed) {}
    // Plain modulo of the mt19937 output, whose sequence the standard fixes, so a seed gives the
    // same notes with every library; n must be positive.
    int below(int n) { return static_cast<int>(m_gen() % static_cast<uint32_t>(n)); }
    bool chance(int percent) { return below(100) < percent; }

private:
    std::mt19937 m_gen;
};

// Converts ticks to seconds through the per-beat tempo list.
class TimeMap {
public:
    TimeMap(std::vector<double> beatBpm, int ticksPerBeat) : m_bpm(std::move(beatBpm)), m_ticksPerBeat(ticksPerBeat)
    {
        // m_start[i] is the second at which beat i begins, so it holds one more entry than m_bpm.
        m_start.push_back(0.0);
        for (double bpm : m_bpm) {
            m_start.push_back(m_start.back() + 60.0 / bpm);
        }
    }
    double seconds(int64_t tick) const
    {
        // Ticks past the last listed beat are clamped to it and extrapolated at its tempo.
        // Example: bpm {120, 60} with 480 ticks per beat, tick 720 gives beat 1 and within 0.5, so
        // 0.5 s + 0.5 × 1 s = 1.0 s. Needs a non-empty list and nonzero tempos.
        const int64_t beat = std::min<int64_t>(tick / m_ticksPerBeat, static_cast<int64_t>(m_bpm.size()) - 1);
        const double within = static_cast<double>(tick - beat * m_ticksPerBeat) / m_ticksPerBeat;
        return m_start[beat] + within * 60.0 / m_bpm[beat];
    }

private:
    std::vector<double> m_bpm;
    std::vector<double> m_start;
    int m_ticksPerBeat;
};

// Triads of the key: chord roots (pitch classes, C = 0) and their thirds and fifths.
struct Chord {
    int notes[3];  // pitch classes
};

std::vector<Chord> progression(int key)
{
    // Key index 0 is A, so adding 9 gives the pitch class with C = 0: key 3 gives C, and key 12
    // gives A minor.
    const bool minor = key >= 12;
    const int tonic = (9 + key % 12) % 12;
    const int majorScale[7] = {0, 2, 4, 5, 7, 9, 11};
    const int minorScale[7] = {0, 2, 3, 5, 7, 8, 10};
    const int* scale = minor ? minorScale : majorScale;
    // Builds the triad on a scale degree by stacking thirds, taking every other scale step and
    // wrapping mod 7.
    const auto triad = [&](int degree, bool raiseThird) {
        Chord c{};
        for (int j = 0; j < 3; ++j) {
            const int d = degree + 2 * j;
            int pc = scale[d % 7];
            if (raiseThird && j == 1) {
                pc += 1;  // the major dominant of the minor key
            }
            c.notes[j] = (tonic + pc) % 12;
        }
        return c;
    };
    // Minor plays i, iv, V, i with V's third raised, so for A minor the V is E, G#, B; major plays
    // I, V, vi, IV.
    if (minor) {
        return {triad(0, false), triad(3, false), triad(4, true), triad(0, false)};
    }
    return {triad(0, false), triad(4, false), triad(5, false), triad(3, false)};
}

// Lowest MIDI note at or above low with this pitch class, since C = 0 lines up with note numbers
// divisible by 12: pitch class 0 with low 55 gives 55 + 5 = 60.
int noteIn(int pitchClass, int low)
{
    return low + ((pitchClass - low) % 12 + 12) % 12;
}

// Minor keys use their relative major, three semitones up. Stepping by fifths, a tonic t needs 7t
// mod 12 sharps, and results above 6 fold into flats: G (7) gives 49 mod 12 = 1 sharp, F (5) gives
// 11, that is −1, and F# (6) stays at 6 sharps.
int keySignatureSharps(int key)
{
    const int tonic = (9 + key % 12) % 12;
    const int major = key >= 12 ? (tonic + 3) % 12 : tonic;
    int sharps = (major * 7) % 12;
    return sharps > 6 ? sharps - 12 : sharps;
}

class Composer {
public:
    // A beat is 480 ticks in simple meters and 720 (three eighths) in 6/8, while an eighth is
    // always 240. m_shape is declared before m_ticksPerBeat, so it is ready when that is computed.
    Composer(const PiecePlan& plan, MidiWriter& midi, PieceLabels& labels)
        : m_plan(plan), m_midi(midi), m_labels(labels), m_shape(shapeOf(plan.meter)), m_random(plan.seed),
          m_ticksPerBeat(kDivision * m_shape.subdivisions / 2), m_eighth(kDivision / 2)
    {
    }

    void run()
    {
        // The bar count comes from the mean of start and end tempo, floored and at least 8: 90 s
        // at 120 bpm in 4/4 gives 90 × 120 / 60 / 4 = 45 bars.
        const double meanBpm = m_plan.rampTo > 0.0 ? 0.5 * (m_plan.bpm + m_plan.rampTo) : m_plan.bpm;
        m_bars = std::max(8, static_cast<int>(m_plan.seconds * meanBpm / 60.0 / m_shape.beatsPerBar));
        const int beats = m_bars * m_shape.beatsPerBar;
        // One extra bar of beats covers the closing bar. The ramp is linear over the piece and
        // clamped to rampTo from beat `beats` on, so the closing bar holds the final tempo.
        std::vector<double> beatBpm(static_cast<size_t>(beats) + m_shape.beatsPerBar, m_plan.bpm);
        for (int b = 0; b < static_cast<int>(beatBpm.size()); ++b) {
            if (m_plan.rampTo > 0.0) {
                beatBpm[b] = m_plan.bpm + (m_plan.rampTo - m_plan.bpm) * std::min(1.0, b / static_cast<double>(beats));
            }
        }
        // Must exist before header, which timestamps tempo changes through it.
        m_time = std::make_unique<TimeMap>(beatBpm, m_ticksPerBeat);
        header(beatBpm);
        const std::vector<Chord> chords = progression(m_plan.key);
        for (int bar = 0; bar < m_bars; ++bar) {
            const Chord& chord = chords[bar % chords.size()];
            playBar(bar, chord);
        }
        // A closing chord on the bar after the last.
        const int64_t end = static_cast<int64_t>(m_bars) * barTicks();
        if (m_plan.style != Style::Drums) {
            playChord(end, barTicks(), chords[0], m_plan.style == Style::Piano ? kPianoChannel : kChordChannel,
                      m_plan.style == Style::Piano ? "piano" : "chords", 80);
        } else {
            hit(end, 49, 100);  // crash
        }
        // Beats and bar starts cover only the composed bars and not the closing bar, while seconds
        // runs to the end of the closing bar.
        for (int b = 0; b < beats; ++b) {
            m_labels.beats.push_back(m_time->seconds(static_cast<int64_t>(b) * m_ticksPerBeat));
        }
        for (int bar = 0; bar < m_bars; ++bar) {
            m_labels.barStarts.push_back(m_time->seconds(static_cast<int64_t>(bar) * barTicks()));
        }
        m_labels.beatsPerBar = m_shape.beatsPerBar;
        m_labels.seconds = m_time->seconds(end + barTicks());
        // Chord tones and simultaneous drum hits push the same time repeatedly; erasing values
        // within a microsecond of their neighbour leaves one onset per instant.
        for (auto& [name, times] : m_labels.onsets) {
            std::sort(times.begin(), times.end());
            times.erase(std::unique(times.begin(), times.end(),
                                    [](double a, double b) { return std::fabs(a - b) < 1e-6; }),
                        times.end());
        }
    }

private:
    int64_t barTicks() const { return static_cast<int64_t>(m_shape.beatsPerBar) * m_ticksPerBeat; }
    // Quarter notes per beat: 1 in simple meters, 1.5 for the dotted-quarter beat of 6/8.
    double quarterFactor() const { return m_shape.subdivisions / 2.0; }  // quarters per beat

    void header(const std::vector<double>& beatBpm)
    {
        m_midi.timeSignature(0, m_shape.numerator, m_shape.denominatorPower, m_shape.clocksPerClick);
        m_midi.keySignature(0, keySignatureSharps(m_plan.key), m_plan.key >= 12);
        // A tempo event is written only where the beat's tempo changes, so a constant tempo writes
        // exactly one.
        for (size_t b = 0; b < beatBpm.size(); ++b) {
            if (b == 0 || beatBpm[b] != beatBpm[b - 1]) {
                // MIDI tempo counts microseconds per quarter: 120 dotted-quarter bpm in 6/8 is 180
                // quarters a minute, so 60e6 / 180 = 333333.3 µs.
                m_midi.tempo(static_cast<int64_t>(b) * m_ticksPerBeat, 60e6 / (beatBpm[b] * quarterFactor()));
                m_labels.tempoMap.emplace_back(m_time->seconds(static_cast<int64_t>(b) * m_ticksPerBeat), beatBpm[b]);
            }
        }
        // Pairs of channel and zero-based General MIDI program; the chord channel's program
        // depends on the style.
        const int programs[3][2] = {{kPianoChannel, 0}, {kBassChannel, 33},
                                    {kChordChannel, m_plan.style == Style::Organ     ? 16
                                                    : m_plan.style == Style::Strings ? 48
                                                                                     : 4}};
        // With a bend range of 2 semitones (200 cents over 8192 steps), the tuning offset becomes
        // a fixed bend on each channel: 432 Hz is about −31.8 cents, which is −1301 steps and a
        // bend of 6891. Only offsets within ±200 cents keep the value in 0..16383.
        const double cents = 1200.0 * std::log2(m_plan.tuningHz / 440.0);
        const int bend = 8192 + static_cast<int>(std::lround(cents / 200.0 * 8192.0));
        // Program, bend range, bend and controller 7 (channel volume) all sit at tick 0 and keep
        // this order, so the range is set before the bend is applied.
        for (const auto& p : programs) {
            m_midi.program(0, p[0], p[1]);
            m_midi.bendRange(0, p[0], 2);
            m_midi.pitchBend(0, p[0], bend);
            m_midi.controller(0, p[0], 7, 100);
        }
    }

    void hit(int64_t tick, int key, int velocity)
    {
        // Drum hits last a sixteenth (120 ticks). Keys follow the General MIDI percussion map: 42
        // hi-hat, 36 kick, 38 snare, 49 crash.
        m_midi.note(tick, m_eighth / 2, kDrumChannel, key, velocity);
        m_labels.onsets["drums"].push_back(m_time->seconds(tick));
    }

    void playNote(int64_t tick, int64_t length, int channel, int key, int velocity, const char* instrument)
    {
        m_midi.note(tick, length, channel, key, velocity);
        m_labels.onsets[instrument].push_back(m_time->seconds(tick));
    }

    void playChord(int64_t tick, int64_t length, const Chord& chord, int channel, const char* instrument, int velocity)
    {
        for (int pc : chord.notes) {
            playNote(tick, length, channel, noteIn(pc, 55), velocity, instrument);
        }
    }

    void drums(int64_t barStart)
    {
        // The hi-hat plays on every eighth and is louder on beat starts. Random draws happen in a
        // fixed order per eighth, so adding or moving a draw changes every later note for the same
        // seed.
        const int eighths = m_shape.beatsPerBar * m_shape.subdivisions;
        for (int e = 0; e < eighths; ++e) {
            const int64_t tick = barStart + static_cast<int64_t>(e) * m_eighth;
            const int beat = e / m_shape.subdivisions;
            const bool onBeat = e % m_shape.subdivisions == 0;
            hit(tick, 42, onBeat ? 80 + m_random.below(15) : 55 + m_random.below(15));
            bool kick = false;
            bool snare = false;
            switch (m_plan.meter) {
            case Meter::FourFour:
                // 4/4 puts the kick on beats 1 and 3 and the snare on 2 and 4, plus a 30% kick on
                // the sixth eighth, just after beat 3.
                kick = onBeat && (beat == 0 || beat == 2);
                snare = onBeat && (beat == 1 || beat == 3);
                kick = kick || (e == 5 && m_random.chance(30));
                break;
            case Meter::ThreeFour:
                kick = onBeat && beat == 0;
                snare = onBeat && beat > 0;
                break;
            case Meter::SixEight:
                // 6/8 puts the kick on the first eighth and the snare on the fourth, which starts
                // the second dotted-quarter beat.
                kick = e == 0;
                snare = e == 3;
                break;
            }
            if (kick) {
                hit(tick, 36, 100 + m_random.below(20));
            }
            if (snare) {
                hit(tick, 38, 90 + m_random.below(20));
            }
        }
    }

    void pianoBar(int64_t barStart, const Chord& chord)
    {
        // A root from note 36 up is held the whole bar. Then come eighths of random chord tones
        // from middle C up: the first is always played and later ones 80% of the time, 30% of them
        // an octave higher, at velocity 70..99.
        playNote(barStart, barTicks(), kPianoChannel, noteIn(chord.notes[0], 36), 85, "piano");
        const int eighths = m_shape.beatsPerBar * m_shape.subdivisions;
        for (int e = 0; e < eighths; ++e) {
            if (e > 0 && !m_random.chance(80)) {
                continue;
            }
            const int pc = chord.notes[m_random.below(3)];
            const int key = noteIn(pc, 60) + (m_random.chance(30) ? 12 : 0);
            playNote(barStart + static_cast<int64_t>(e) * m_eighth, m_eighth, kPianoChannel, key,
                     70 + m_random.below(30), "piano");
        }
    }

    void bandBar(int64_t barStart, const Chord& chord)
    {
        for (int beat = 0; beat < m_shape.beatsPerBar; ++beat) {
            const int64_t tick = barStart + static_cast<int64_t>(beat) * m_ticksPerBeat;
            // The bass root sounds on each beat for three quarters of it, and the chord on the
            // half beat for a third of it: in 4/4 that is 360 and 160 ticks, with the chord at
            // +240.
            playNote(tick, m_ticksPerBeat * 3 / 4, kBassChannel, noteIn(chord.notes[0], 36), 95 + m_random.below(15),
                     "bass");
            playChord(tick + m_ticksPerBeat / 2, m_ticksPerBeat / 3, chord, kChordChannel, "chords", 70);
        }
    }

    void playBar(int bar, const Chord& chord)
    {
        const int64_t start = static_cast<int64_t>(bar) * barTicks();
        switch (m_plan.style) {
        case Style::Drums:
            drums(start);
            break;
        case Style::Piano:
            pianoBar(start, chord);
            break;
        case Style::Band:
            // Band drums begin after introBars bars; bass and chords play throughout.
            if (bar >= m_plan.introBars) {
                drums(start);
            }
            bandBar(start, chord);
            break;
        case Style::Organ:
        case Style::Strings:
            // A held chord plus a root from 43 up, each ending 60 ticks before the bar line so a
            // repeated key is released before the next bar strikes it again.
            playChord(start, barTicks() - m_eighth / 4, chord, kChordChannel, "chords", 85);
            playNote(start, barTicks() - m_eighth / 4, kChordChannel, noteIn(chord.notes[0], 43), 85, "chords");
            break;
        }
    }

    const PiecePlan& m_plan;
    MidiWriter& m_midi;
    PieceLabels& m_labels;
    MeterShape m_shape;
    Random m_random;
    int m_ticksPerBeat;
    int m_eighth;
    int m_bars = 0;
    std::unique_ptr<TimeMap> m_time;
};

void putList(std::ostringstream& out, const std::vector<double>& values)
{
    // Values are written with fixed six decimals and separated by commas.
    out << '[';
    for (size_t i = 0; i < values.size(); ++i) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%s%.6f", i ? ", " : "", values[i]);
        out << buffer;
    }
    out << ']';
}

} // namespace

const char* styleName(Style style)
{
    switch (style) {
    case Style::Drums:
        return "drums";
    case Style::Piano:
        return "piano";
    case Style::Band:
        return "band";
    case Style::Organ:
        return "organ";
    case Style::Strings:
        return "strings";
    }
    return "band";
}

const char* meterName(Meter meter)
{
    switch (meter) {
    case Meter::ThreeFour:
        return "3/4";
    case Meter::SixEight:
        return "6/8";
    case Meter::FourFour:
        break;
    }
    return "4/4";
}

std::string keyName(int key)
{
    // Index 0 is A, matching the key numbering used by progression.
    static const char* names[12] = {"A", "A#", "B", "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#"};
    return std::string(names[key % 12]) + (key >= 12 ? " minor" : " major");
}

void compose(const PiecePlan& plan, MidiWriter& midi, PieceLabels& labels)
{
    Composer(plan, midi, labels).run();
}

std::string labelsJson(const PiecePlan& plan, const PieceLabels& labels)
{
    std::ostringstream out;
    // Precision 10 applies to the doubles streamed directly, such as seconds, tempos and tempoMap;
    // lists go through putList at six decimals.
    out.precision(10);
    out << "{\n  \"name\": \"" << plan.name << "\",\n  \"style\": \"" << styleName(plan.style)
        << "\",\n  \"midi\": \"" << plan.name << ".mid\",\n  \"wav\": \"" << plan.name << ".wav\",\n"
        << "  \"seconds\": " << labels.seconds << ",\n  \"tempo\": " << plan.bpm
        << ",\n  \"tempoEnd\": " << (plan.rampTo > 0.0 ? plan.rampTo : plan.bpm) << ",\n  \"tempoMap\": [";
    for (size_t i = 0; i < labels.tempoMap.size(); ++i) {
        out << (i ? ", " : "") << '[' << labels.tempoMap[i].first << ", " << labels.tempoMap[i].second << ']';
    }
    out << "],\n  \"meter\": \"" << meterName(plan.meter) << "\",\n  \"beatsPerBar\": " << labels.beatsPerBar
        << ",\n  \"key\": " << plan.key << ",\n  \"keyName\": \"" << keyName(plan.key) << "\",\n  \"tuningHz\": "
        << plan.tuningHz << ",\n  \"introBars\": " << plan.introBars << ",\n  \"beats\": ";
    putList(out, labels.beats);
    out << ",\n  \"barStarts\": ";
    putList(out, labels.barStarts);
    out << ",\n  \"onsets\": {";
    bool first = true;
    // Instruments come out in the map's sorted name order.
    for (const auto& [instrument, times] : labels.onsets) {
        out << (first ? "\n" : ",\n") << "    \"" << instrument << "\": ";
        putList(out, times);
        first = false;
    }
    out << "\n  }\n}\n";
    return out.str();
}

} // namespace testpieces

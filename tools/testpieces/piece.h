#pragma once
// One test piece: what it plays (style, tempo, meter, key, tuning, length),
// its composition into a MIDI file, and its labels (tempo map, beats, bar
// starts, note onsets per instrument, key index, tuning).
#include "midi_writer.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace testpieces {

enum class Style { Drums, Piano, Band, Organ, Strings };
enum class Meter { FourFour, ThreeFour, SixEight };

struct PiecePlan {
    std::string name;
    Style style = Style::Band;
    double bpm = 120.0;     // beats per minute (6/8: dotted quarters)
    double rampTo = 0.0;    // tempo at the end, 0 for a constant tempo
    Meter meter = Meter::FourFour;
    int key = 0;            // A major 0 .. G# major 11, minor + 12
    double tuningHz = 440.0;
    double seconds = 90.0;  // wanted length (whole bars)
    int introBars = 0;      // bars without drums at the start
    uint32_t seed = 1;
};

struct PieceLabels {
    double seconds = 0.0;                       // end of the last note
    std::vector<std::pair<double, double>> tempoMap;  // (time, bpm) from each change
    int beatsPerBar = 4;
    std::vector<double> beats;
    std::vector<double> barStarts;
    std::map<std::string, std::vector<double>> onsets;  // per instrument, sorted, unique
};

const char* styleName(Style style);
const char* meterName(Meter meter);
std::string keyName(int key);

// Composes the piece: its MIDI file and its labels.
void compose(const PiecePlan& plan, MidiWriter& midi, PieceLabels& labels);

// The labels as a JSON document (with the plan and the file names).
std::string labelsJson(const PiecePlan& plan, const PieceLabels& labels);

} // namespace testpieces

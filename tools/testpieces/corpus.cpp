/*
 * Builds the corpus plan list deterministically from one seed. Style, meter, key, tuning and tempo
 * follow from each piece's index by fixed tables and modular steps. A single mt19937 supplies each
 * piece's length and seed, two draws per piece in order, and then the benchmark piece's seed. The
 * same seed therefore always yields the same 49 plans.
 */
#include "corpus.h"

#include <cstdio>
#include <random>

namespace testpieces {

std::vector<PiecePlan> corpus(uint32_t seed)
{
    // Style by i % 8; the last slot alternates a tempo ramp and a drum-less intro.
    const Style styles[8] = {Style::Drums, Style::Piano, Style::Band, Style::Organ,
                             Style::Drums, Style::Piano, Style::Strings, Style::Band};
    const Meter meters[6] = {Meter::FourFour, Meter::FourFour, Meter::ThreeFour,
                             Meter::FourFour, Meter::SixEight, Meter::FourFour};
    std::mt19937 gen(seed);
    std::vector<PiecePlan> pieces;
    for (int i = 0; i < kCorpusPieces; ++i) {
        PiecePlan p;
        p.style = styles[i % 8];
        p.meter = meters[i % 6];
        // A permutation of 48 tempi from 60 to 180 BPM.
        p.bpm = 60.0 + 120.0 * ((i * 29) % kCorpusPieces) / (kCorpusPieces - 1.0);
        p.bpm = static_cast<double>(static_cast<int>(p.bpm * 10.0 + 0.5)) / 10.0;
        p.key = i % 24;
        p.tuningHz = i % 12 == 5 ? 432.0 : i % 12 == 10 ? 446.0 : 440.0;
        // A length of 60..120 s, as gen() % 61 gives 0..60.
        p.seconds = 60.0 + static_cast<double>(gen() % 61);
        p.seed = gen();
        if (i % 8 == 7) {
            // Pieces 7, 23 and 39 ramp up by 5%; pieces 15, 31 and 47 get an intro of 8 bars.
            if ((i / 8) % 2 == 0) {
                p.rampTo = p.bpm * 1.05;
            } else {
                p.introBars = 8;
            }
        }
        char name[64];
        std::snprintf(name, sizeof name, "piece%02d-%s-%03dbpm", i + 1,
                      p.rampTo > 0.0 ? "ramp" : p.introBars > 0 ? "intro" : styleName(p.style),
                      static_cast<int>(p.bpm + 0.5));
        p.name = name;
        pieces.push_back(p);
    }
    PiecePlan bench;
    bench.name = kBenchPieceName;
    bench.style = Style::Band;
    bench.bpm = 124.0;
    bench.key = 3;
    bench.seconds = 300.0;
    // Drawn after the 96 draws of the 48 pieces, so this seed also depends on the piece count.
    bench.seed = gen();
    pieces.push_back(bench);
    return pieces;
}

} // namespace testpieces

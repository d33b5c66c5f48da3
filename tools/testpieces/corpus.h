#pragma once
// The reproducible test corpus: 48 pieces of 60..120 s covering tempi 60..180
// BPM, the meters 4/4, 3/4 and 6/8, all 24 keys twice, tunings 440, 432 and
// 446 Hz and the styles; and one 5-minute band piece for benchmarks.
#include "piece.h"

#include <cstdint>
#include <vector>

namespace testpieces {

inline constexpr int kCorpusPieces = 48;
inline constexpr const char* kBenchPieceName = "bench-5min";

std::vector<PiecePlan> corpus(uint32_t seed);

} // namespace testpieces

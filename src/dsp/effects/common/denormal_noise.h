#pragma once
// The denormal guard of the effect engines: a table of tiny pseudo-random
// values that an engine adds to its input while its noise flag is on, so that
// its recursive state never decays into denormal numbers in silence.

namespace fxpack {

// Entries of every engine's noise table.
inline constexpr int kNoiseTableLength = 512;

// Fills `count` entries from the C library's rand(): each entry is two
// successive draws plus 2, summed as a wrapping 32-bit value and read as a
// signed integer, times `scale` and 2^-31. The entries lie within +-scale.
void FillNoiseTable(float* table, int count, float scale);

} // namespace fxpack

#pragma once
// Names of the 24 key indices (counted from A, minor = major + 12), as the
// detector writes them into its results: "A  Maj" .. "G# Maj", "a  min" ..
// "g# min" (two blanks after a single letter).

namespace dspKeyScan {

inline constexpr int kNumKeys = 24;
inline constexpr int kNumPitchClasses = 12;

// The name of a key index; "-" for any index outside 0 .. 23.
const char* GetKeyName(int keyIndex);

// Copies the name of keyIndex into dst (size bytes, at least 1), terminated.
void CopyKeyName(char* dst, int size, int keyIndex);

} // namespace dspKeyScan

#pragma once
// The nine filter types of the effect chains and their names, as the "name"
// attribute of filter elements and the editor's menu use them.

namespace dj::audio {

enum FxFilterBaseType_enum : int {
    BitCrush = 0,
    ChorusFlanger = 1,
    Delay = 2,
    Dynamics = 3,
    ParamEQ = 4,
    Phaser = 5,
    Resonance = 6,
    Reverb = 7,
    AGC = 8,
};

struct FxFilterBaseTypeRow {
    FxFilterBaseType_enum type;
    const char* name;
};

inline constexpr int FxFilterBaseTypeCount = 9;

// In type order.
extern const FxFilterBaseTypeRow FxFilterBaseTypes[FxFilterBaseTypeCount];

} // namespace dj::audio

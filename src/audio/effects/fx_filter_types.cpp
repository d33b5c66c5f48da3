/*
 * Fills the nine-row table that pairs each filter type value with its name, in enum order, so a
 * row's index equals its type.
 */
#include "audio/effects/fx_filter_types.h"

namespace dj::audio {

const FxFilterBaseTypeRow FxFilterBaseTypes[FxFilterBaseTypeCount] = {
    {BitCrush, "BitCrush"}, {ChorusFlanger, "ChorusFlanger"}, {Delay, "Delay"},
    {Dynamics, "Dynamics"}, {ParamEQ, "ParamEQ"},             {Phaser, "Phaser"},
    {Resonance, "Resonance"}, {Reverb, "Reverb"},             {AGC, "AGC"},
};

} // namespace dj::audio

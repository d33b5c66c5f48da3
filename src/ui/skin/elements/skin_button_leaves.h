#pragma once
// The 379 buttons of the built-in skin, one class each, declared from the
// tables beside this header (one line a class: its name and its descriptor):
//   window_buttons.inc        window and mixer buttons of the main form
//   deck_buttons.inc          transport, pitch, sync, loop and hot-cue buttons
//   sampler_buttons.inc       sample slot play, loop and record buttons
//   sequencer_buttons.inc     sequencer steps and transport
//   grid_panel_buttons.inc    tempo and beat-grid edits, panel switches and menus
//   effect_mixer_buttons.inc  effect row, kill/filter/key, effect panel
//                             switches, zoom, MIDI lamp, deck record
// (skin_button_tables.inc includes them in this order). Each line is
// SKIN_BUTTON(class, "descriptor"), or SKIN_BUTTON_HIDDEN for a leaf that
// hides itself once built.
// The forms create a leaf with its container as parent and then set its
// object name, size and layout place.
#include "ui/skin/elements/skin_buttons.h"
#include "ui/skin/elements/skin_leaf.h"

#include <span>

namespace dj::view {

#define SKIN_BUTTON(name, descriptor) SKIN_LEAF_CLASS(skin_buttons, name)
#define SKIN_BUTTON_HIDDEN SKIN_BUTTON
#include "ui/skin/elements/skin_button_tables.inc"
#undef SKIN_BUTTON_HIDDEN
#undef SKIN_BUTTON

// One leaf of the tables: its class name (without the namespace), its
// descriptor and a maker that builds it on a parent.
using skin_button_leaf = skin_leaf<skin_buttons>;

// Every leaf, in table order.
std::span<const skin_button_leaf> skin_button_leaves();

}  // namespace dj::view

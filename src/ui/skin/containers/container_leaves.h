#pragma once
// The container classes that the skin's forms create, one class each with
// only a constructor taking the parent:
//   side_bars_auto_hide_panel       shown from a window width of 1110 px
//   loop_funtions_auto_hide_panel   shown from 1280 px (loop length and shift groups)
//   cup_button_auto_hide_panel      shown from 1280 px (around the cup button)
//   test_resize                     shown from 1280 px (placed by no form)
//   deck1/2_rhythm_zone_show_hide_panel   follow deck 1 / 2's mode
//   deck1/2_resizable_cue_panel     hot-cue row of deck 1 / 2
//   deck1/2_resizable_loop_panel    loop-length row of deck 1 / 2
#include "ui/skin/containers/auto_hide_panel.h"
#include "ui/skin/containers/resizable_element_panel.h"
#include "ui/skin/containers/resizable_loop_panel.h"
#include "ui/skin/containers/show_hide_panel.h"

namespace dj::view {

#define SKIN_CONTAINER_LEAF(name, base)                                                                                \
    class name : public base {                                                                                         \
    public:                                                                                                            \
        explicit name(QWidget* parent);                                                                                \
    };

SKIN_CONTAINER_LEAF(side_bars_auto_hide_panel, auto_hide_panel)
SKIN_CONTAINER_LEAF(loop_funtions_auto_hide_panel, auto_hide_panel)
SKIN_CONTAINER_LEAF(cup_button_auto_hide_panel, auto_hide_panel)
SKIN_CONTAINER_LEAF(test_resize, auto_hide_panel)
SKIN_CONTAINER_LEAF(deck1_rhythm_zone_show_hide_panel, show_hide_panel)
SKIN_CONTAINER_LEAF(deck2_rhythm_zone_show_hide_panel, show_hide_panel)
SKIN_CONTAINER_LEAF(deck1_resizable_cue_panel, resizable_element_panel)
SKIN_CONTAINER_LEAF(deck2_resizable_cue_panel, resizable_element_panel)
SKIN_CONTAINER_LEAF(deck1_resizable_loop_panel, resizable_loop_panel)
SKIN_CONTAINER_LEAF(deck2_resizable_loop_panel, resizable_loop_panel)

#undef SKIN_CONTAINER_LEAF

}  // namespace dj::view

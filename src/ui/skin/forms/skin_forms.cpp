// The skin's forms are compiled by uic into headers (ui_<form>.h in the
// library's generated include folder, reachable by everything that links
// skin_forms). Each form's header is included here once, so that uic runs for
// it with the library and its code is compiled with the library's settings.
#include "ui_resizable_skin.h"

// The small panel forms set up on the main form's containers.
#include "ui_deck1_song_info_panel_widget.h"
#include "ui_deck2_song_info_panel_widget.h"
#include "ui_effect_assign_panel2_widget.h"
#include "ui_effect_assign_panel_widget.h"
#include "ui_effect_double_slider1_panel2_widget.h"
#include "ui_effect_double_slider1_panel_widget.h"
#include "ui_effect_double_slider2_panel2_widget.h"
#include "ui_effect_double_slider2_panel_widget.h"
#include "ui_effect_double_slider3_panel2_widget.h"
#include "ui_effect_double_slider3_panel_widget.h"
#include "ui_effect_double_slider4_panel2_widget.h"
#include "ui_effect_double_slider4_panel_widget.h"
#include "ui_macro_fx_button_panel_deck1_widget.h"
#include "ui_macro_fx_button_panel_deck2_widget.h"
#include "ui_macro_fx_panel_deck1_widget.h"
#include "ui_macro_fx_panel_deck2_widget.h"
#include "ui_rhythmzone_deck1.h"
#include "ui_rhythmzone_deck2.h"

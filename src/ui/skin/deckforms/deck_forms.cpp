// Compiles both generated deck panel forms once in their own library, so that
// a form naming a class or header that does not exist fails here.
#include "ui_deck1_panel_widget.h"
#include "ui_deck2_panel_widget.h"

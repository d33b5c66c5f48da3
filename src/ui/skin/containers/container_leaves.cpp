/*
 * Defines the constructors of the skin's leaf containers. Each one passes its parent on, together
 * with a fixed width threshold for the auto-hide panels or a deck channel number for the others.
 */
#include "ui/skin/containers/container_leaves.h"

namespace dj::view {

namespace {
// Only the width counts; the height is kept as the containers carry it.
constexpr QSize kSideBars(1110, 800);
// Three panels share this threshold, so changing it moves the point at which all three appear.
constexpr QSize kDeckGroups(1280, 800);
}  // namespace

side_bars_auto_hide_panel::side_bars_auto_hide_panel(QWidget* parent) : auto_hide_panel(parent, kSideBars) {}
loop_funtions_auto_hide_panel::loop_funtions_auto_hide_panel(QWidget* parent) : auto_hide_panel(parent, kDeckGroups) {}
cup_button_auto_hide_panel::cup_button_auto_hide_panel(QWidget* parent) : auto_hide_panel(parent, kDeckGroups) {}
test_resize::test_resize(QWidget* parent) : auto_hide_panel(parent, kDeckGroups) {}

deck1_rhythm_zone_show_hide_panel::deck1_rhythm_zone_show_hide_panel(QWidget* parent) : show_hide_panel(parent, 1) {}
deck2_rhythm_zone_show_hide_panel::deck2_rhythm_zone_show_hide_panel(QWidget* parent) : show_hide_panel(parent, 2) {}

// The channel number is compared with the channel of each incoming audio property, so only deck
// 1's or deck 2's changes reach the row.
deck1_resizable_cue_panel::deck1_resizable_cue_panel(QWidget* parent) : resizable_element_panel(parent, 1) {}
deck2_resizable_cue_panel::deck2_resizable_cue_panel(QWidget* parent) : resizable_element_panel(parent, 2) {}

deck1_resizable_loop_panel::deck1_resizable_loop_panel(QWidget* parent) : resizable_loop_panel(parent, 1) {}
deck2_resizable_loop_panel::deck2_resizable_loop_panel(QWidget* parent) : resizable_loop_panel(parent, 2) {}

}  // namespace dj::view

// The browser's reactions to the engine's state reports and actions.
// Entries without a body come with their actions.
#include "ui/browser/browser_view.h"

namespace dj::view {

void browser_view::updateTableViewSlot() {}
void browser_view::received_update_current_tracks_table() {}
void browser_view::receieve_analyze_track_message() {}
void browser_view::received_mapping_mode_changed(dj::MappingData*) {}
void browser_view::received_audio_property_changed(dj::AUDIOEnum, int, QVariant) {}
void browser_view::received_ui_action(dj::UIActionEnum, int, dj::control_value) {}

}  // namespace dj::view

// Automix controls and mixing a track from the browser.
// Entries without a body come with their actions.
#include "ui/browser/browser_view.h"

namespace dj::view {

void browser_view::StartAutomix() {}
void browser_view::ContinueAutomix() {}
void browser_view::FadeDurationChanged() {}
void browser_view::RepeatPlaylist() {}
void browser_view::MixSong(dj::UIChannelIdEnum) {}
void browser_view::MixSong(QModelIndex, dj::UIChannelIdEnum, bool) {}

}  // namespace dj::view

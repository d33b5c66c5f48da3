// Playlist management from the browser.
// Entries without a body come with their actions.
#include "ui/browser/browser_view.h"

namespace dj::view {

void browser_view::UpdatePlaylist(QString) {}
void browser_view::ClearPlayedTracks() {}
void browser_view::CreatePlaylist() {}
void browser_view::RenamePlaylist() {}
void browser_view::clearPlaylist() {}
void browser_view::DeletePlaylist() {}
void browser_view::shufflePlaylist() {}
void browser_view::removeDupItem() {}
void browser_view::SavePlaylist() {}
void browser_view::AutoremovePlaylistItem() {}
void browser_view::removePlaylistItem() {}

}  // namespace dj::view

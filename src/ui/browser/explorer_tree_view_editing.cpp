// The source tree's edits of playlist files and favourite folders.
#include "ui/browser/explorer_tree_view.h"

namespace dj::view {

// Deleting a playlist asks first and changes the library; not done yet: the
// Delete key on a playlist node does nothing so far.
void ExplorerTreeView::DeletePlaylist(const QModelIndex&, bool) {}

// Not done yet: the Delete key on a favourite folder does nothing so far.
void ExplorerTreeView::DeleteFavoriteFolder(const QModelIndex&) {}

}  // namespace dj::view

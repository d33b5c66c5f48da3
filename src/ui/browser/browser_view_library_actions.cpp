// Library maintenance and favourite-folder actions.
// Entries without a body come with their actions.
#include "ui/browser/browser_view.h"

namespace dj::view {

void browser_view::deleteTreeItem(QModelIndex, bool) {}
void browser_view::AddFavoritefolder() {}
void browser_view::ShowFavPlaylistMenu() {}
void browser_view::RefreshFavFolder() {}
void browser_view::RenameFavFolder() {}
void browser_view::DeleteFavFolder() {}
void browser_view::StopAnalyze() {}
void browser_view::ShowStopAnalyze(bool) {}
void browser_view::HideStopAnalyze() {}
void browser_view::checkLib() {}
void browser_view::analyze() {}
void browser_view::import_folder() {}
void browser_view::import_lib() {}

}  // namespace dj::view

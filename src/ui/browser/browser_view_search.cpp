// Choosing a source from the tree, the search field and the track menu.
// Entries without a body come with their actions.
#include "ui/browser/browser_view.h"

namespace dj::view {

void browser_view::UpdateTracksTables(QString, dj::dbase::CATEGORY, QVariant) {}
void browser_view::UpdateTrackList(QString, bool) {}
void browser_view::SearchTrack() {}
void browser_view::ClearSearchText() {}
void browser_view::MenuTracklist(QPoint) {}
void browser_view::global_search_option_changed(bool) {}

}  // namespace dj::view

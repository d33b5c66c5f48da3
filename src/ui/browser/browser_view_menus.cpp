// The browser's menus and the options they store.
// The menus come empty until their entries are built.
#include "ui/browser/browser_view.h"

#include <QtWidgets/QMenu>

namespace dj::view {

QMenu* browser_view::BuildFadeDurationMenu() { return new QMenu(this); }
QMenu* browser_view::BuildMenuPlaylistMgmt() { return new QMenu(this); }
QMenu* browser_view::BuildMenuPartyMgmt() { return new QMenu(this); }
QMenu* browser_view::BuildSearchOptionsMenu() { return new QMenu(this); }
QMenu* browser_view::BuildTracksMenu() { return new QMenu(this); }
QMenu* browser_view::BuildFavoriteMenu() { return new QMenu(this); }
QMenu* browser_view::BuildDbManagementMenu() { return new QMenu(this); }
void browser_view::MenuSearchOptions() {}

}  // namespace dj::view

#pragma once
// Scenes of orvane_browser_gallery for the source tree's editing
// (browser_gallery_tree_menus.cpp), each the tree with the modal window
// drawn over it where it opened.
#include <QtCore/QSize>
#include <QtGui/QPixmap>

#include <memory>

namespace dj::view {
class ExplorerTreeView;
}

namespace orvane::gallery {

// The source tree alone in the browser's look (DejaVu Sans at 12 pixels,
// light text) at `size`, not yet shown.
std::unique_ptr<dj::view::ExplorerTreeView> makeSourceTree(QSize size);


// The context menu of a folder under "Explorer": the two imports.
QPixmap treeMenuScene();
// The context menu of "History": the export entry, in its dark look.
QPixmap historyMenuScene();
// The warning box asked before a playlist is deleted.
QPixmap deleteQuestionScene();

}  // namespace orvane::gallery

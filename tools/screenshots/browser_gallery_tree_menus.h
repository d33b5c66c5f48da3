#pragma once
// Scenes of orvane_browser_gallery for the source tree's editing
// (browser_gallery_tree_menus.cpp), each the tree with the modal window
// drawn over it where it opened.
#include <QtGui/QPixmap>

namespace orvane::gallery {

// The context menu of a folder under "Explorer": the two imports.
QPixmap treeMenuScene();
// The context menu of "History": the export entry, in its dark look.
QPixmap historyMenuScene();
// The warning box asked before a playlist is deleted.
QPixmap deleteQuestionScene();

}  // namespace orvane::gallery

#pragma once
// Scenes of orvane_browser_gallery for the browser's menus and focus looks
// (browser_gallery_menus.cpp): the browser frame over the generated library
// in a 1280 x 300 window, with a highlight colour of "#2A6E8C".
//   menu-tracks     the track menu twice, once with "BPM" and once with
//                   "File Operations" open beside it
//   menu-search     the search options
//   menu-playlist   playlist management with "Fade Length" open
//   menu-party, menu-favorite, menu-library   the other three menus
//   focus-tree      the tree focused (as the browser starts)
//   focus-table     the table focused
#include <QtGui/QPixmap>

namespace orvane::gallery {

QPixmap tracksMenuScene();
QPixmap searchMenuScene();
QPixmap playlistMenuScene();
QPixmap partyMenuScene();
QPixmap favoriteMenuScene();
QPixmap libraryMenuScene();
QPixmap treeFocusScene();
QPixmap tableFocusScene();

}  // namespace orvane::gallery

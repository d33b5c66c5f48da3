#pragma once
// Scenes of orvane_browser_gallery for the browser's library and playlist
// actions (browser_gallery_library_actions.cpp), each the whole browser in
// a 1280 x 300 window over the generated library.
#include <QtGui/QPixmap>

namespace orvane::gallery {

// "Check Library": the check panel in place of the track table, its count
// of the library done.
QPixmap checkPanelScene();
// "Analyze": the question asked before the whole library is re-analysed.
QPixmap analyzeQuestionScene();
// The playlist-management button's menu of a playlist node.
QPixmap playlistButtonMenuScene();

}  // namespace orvane::gallery

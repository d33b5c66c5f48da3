#pragma once
// Scenes of orvane_browser_gallery for the automix and party actions, each
// over the browser frame in a 1280 x 300 window:
//   automix-menu    the playlist-management menu while automix runs ("Stop
//                   Automix"), its "Fade Length" submenu open beside it
//   party-refused   the box that refuses to upload an empty party
#include <QtGui/QPixmap>

namespace orvane::gallery {

QPixmap automixMenuScene();
QPixmap partyRefusedScene();

}  // namespace orvane::gallery

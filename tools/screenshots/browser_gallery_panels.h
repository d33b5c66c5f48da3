#pragma once
// Scenes of orvane_browser_gallery for the browser's picture buttons, its
// name dialogs and the temporary playlist table (browser_gallery_panels.cpp).
#include <QtGui/QPixmap>

namespace orvane::gallery {

// Every browser picture in its states, each with its name, on one sheet,
// and the button column built of picture buttons.
QPixmap buttonsScene();
// The playlist name dialog, the rename dialog and the overwrite question.
QPixmap dialogsScene();
// The temporary playlist table after a drop of library tracks from outside.
QPixmap playlistViewScene();

}  // namespace orvane::gallery

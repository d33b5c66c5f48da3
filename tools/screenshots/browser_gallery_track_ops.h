#pragma once
// Scenes of orvane_browser_gallery for the track menu's file actions
// (browser_gallery_track_ops.cpp), each the browser showing tracks with the
// modal window drawn over it where it opened.
#include <QtGui/QPixmap>

namespace orvane::gallery {

// "&File Infos" on a track whose cover is in the cover cache: the tag
// dialog in its dark look with the cover.
QPixmap fileInfoScene();
// "&Delete from disk" on two selected rows: the one question for both files.
QPixmap trackDeleteQuestionScene();

}  // namespace orvane::gallery

/*
 * Builds the whole-browser scene: every source is switched on before the window exists, All Songs
 * is loaded into the table with row 2 selected, and pending events are processed before the grab.
 */
#include "browser_gallery_frame.h"

#include "browser_gallery_window.h"

#include "ui/browser/browser_view.h"
#include "ui/browser/track_list_view.h"

#include <QtWidgets/QApplication>

namespace orvane::gallery {

QPixmap browserFrameScene()
{
    switchSourcesOn();
    BrowserWindow scene;
    dj::view::TrackListView* table = scene.browser->table();
    loadAllSongs(table);
    table->selectRow(2);
    QApplication::processEvents();
    return scene.window.grab();
}

}  // namespace orvane::gallery

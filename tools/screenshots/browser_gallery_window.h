#pragma once
// The browser as the main window holds it, for the gallery's scenes: one
// browser filling a window named "resizable_skin", without margins.
#include <QtCore/QSize>
#include <QtWidgets/QWidget>

namespace dj {
struct cfg_browser;
namespace view {
class browser_view;
class TrackListView;
}  // namespace view
}  // namespace dj

namespace orvane::gallery {

// Switches every source of the tree on: Explorer, Sound Libraries,
// Playlists, Recordings, iTunes and History.
void switchSourcesOn(dj::cfg_browser& options);

// The same in the settings, for the browsers made afterwards.
void switchSourcesOn();

// Loads All Songs into the table and waits until the table reports its
// total time; false (with a line on stderr) if that took over a minute.
bool loadAllSongs(dj::view::TrackListView* table);

struct BrowserWindow {
    QWidget window;
    dj::view::browser_view* browser = nullptr;

    // Installs the skin's font substitutes, then builds the window at `size`
    // with the browser in the default skin style, and shows it.
    explicit BrowserWindow(QSize size = QSize(1280, 300));
};

}  // namespace orvane::gallery

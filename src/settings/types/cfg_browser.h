#pragma once
// The browser options: tree sections, covers, tags, genre colours, the
// library file, the track table look and the pre-listen time.
#include <QtCore/QMap>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtGui/QColor>

namespace dj {

struct cfg_browser {
    bool global_search = false;    // "global-search" (kept by the browser view)
    bool show_explorer = false;    // "show-explorer"
    bool show_sound_lib = false;   // "show-sound-lib"
    bool show_playlists = false;   // "show-playlists"
    bool show_recordings = false;  // "show-recordings"
    bool show_itunes = false;      // "show-itunes"
    bool show_history = false;     // "show-history"
    int track_cover = 0;           // "track-cover": 0 local files, 1 download, 2 nothing
    bool write_tags = false;       // "write-tags"
    QMap<QString, QString> genres; // "genres": genre name to colour text
    QString database_path;         // "database-path"
    QString highlight_color;       // "highlight-color"
    float color_intensity = 0.0f;  // "color-intensity"
    unsigned int prelisten_time = 0;  // "pre-listen-time", seconds

    // Writes `colours` into the genre colours as colour texts ("#rrggbb"),
    // in ascending genre order. With `clearFirst` the genre colours are
    // emptied first; a genre already listed keeps its colour unless
    // `overwrite` is set.
    void UpdateGenreColors(const QMap<QString, QColor>& colours, bool overwrite, bool clearFirst);

    bool operator==(const cfg_browser&) const = default;
};

} // namespace dj

Q_DECLARE_METATYPE(dj::cfg_browser)

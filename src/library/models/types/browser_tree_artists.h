#pragma once
// The browser tree's artist bookkeeping: the artists its nodes show and the
// two requests to rebuild its artist and genre nodes. The tree item
// (BrowserTreeItem) derives from this, so its code reads them as
// BrowserTreeItem::artist_set and so on.
//
// Threads: the library sets the requests from worker threads while the tree
// rebuilds the set and clears the requests in the GUI thread. The set is read
// and changed only under artist_mutex; the requests are atomics.
#include <QtCore/QMutex>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <atomic>

namespace dj::dbase {

struct BrowserTreeArtists {
    static QSet<QString> artist_set;        // guarded by artist_mutex
    static QMutex artist_mutex;
    static std::atomic<bool> repopulate_artists;
    static std::atomic<bool> repopulate_genres;

    // A track with this artist joined the library: unless the set is
    // non-empty and holds it (exact text), both rebuilds are requested.
    static void noteArtist(const QString& artist);
};

} // namespace dj::dbase

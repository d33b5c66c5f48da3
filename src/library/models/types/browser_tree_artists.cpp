#include "library/models/types/browser_tree_artists.h"

#include <QtCore/QMutexLocker>

namespace dj::dbase {

QSet<QString> BrowserTreeArtists::artist_set;
QMutex BrowserTreeArtists::artist_mutex;
std::atomic<bool> BrowserTreeArtists::repopulate_artists{false};
std::atomic<bool> BrowserTreeArtists::repopulate_genres{false};

namespace {

// Written only when still false, so that a reader clearing the request is not
// undone by a store of the value it already saw.
void request(std::atomic<bool>& flag)
{
    bool expected = false;
    flag.compare_exchange_strong(expected, true);
}

} // namespace

void BrowserTreeArtists::noteArtist(const QString& artist)
{
    bool known = false;
    {
        const QMutexLocker lock(&artist_mutex);
        known = artist_set.contains(artist);
    }
    if (known)
        return;
    request(repopulate_artists);
    request(repopulate_genres);
}

} // namespace dj::dbase

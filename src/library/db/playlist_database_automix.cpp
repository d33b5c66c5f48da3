// The library's side of automix: the walker over a track table's list, and
// the options sent to the engine.
#include "library/db/playlist_database.h"

#include "library/models/types/automix_options.h"

#include <atomic>

namespace dj::dbase {

namespace {

// One counter shared by every instance. Each setTrackList and each successful replaceTrackList
// adds one.
std::atomic<quint64> g_trackListChanges{0};

}  // namespace

TrackList HPlaylistDatabase::trackList(int key) const
{
    // Returns a copy. A key with no list gives an empty one.
    QMutexLocker lock(&m_trackListsMutex);
    return m_trackLists.value(key);
}

void HPlaylistDatabase::setTrackList(int key, TrackList list)
{
    {
        QMutexLocker lock(&m_trackListsMutex);
        m_trackLists.insert(key, std::move(list));
    }
    countTrackListChange();
    emit trackListChanged(key);
}

// This is a compare-and-swap. `change` is applied only if the stored list still shares its data
// with `seen`, the caller's earlier copy; otherwise the result is false and the caller may re-read
// and retry. Releasing `seen` first leaves the stored data unshared by it, so `change` can modify
// the moved-in list without a detaching copy. `change` runs under m_trackListsMutex, so it must
// not call trackList or setTrackList.
bool HPlaylistDatabase::replaceTrackList(int key, TrackList seen, const std::function<TrackList(TrackList)>& change)
{
    {
        QMutexLocker lock(&m_trackListsMutex);
        const auto found = m_trackLists.find(key);
        if (found == m_trackLists.end() || !found->isSharedWith(seen))
            return false;
        seen = TrackList();
        *found = change(std::move(*found));
    }
    countTrackListChange();
    emit trackListChanged(key);
    return true;
}

quint64 HPlaylistDatabase::trackListChanges() { return g_trackListChanges.load(); }

// Returns the count after this change: from 4, fetch_add returns 4 and this returns 5.
quint64 HPlaylistDatabase::countTrackListChange() { return g_trackListChanges.fetch_add(1) + 1; }

QStringList HPlaylistDatabase::automixPaths(int key) const
{
    QStringList paths;
    // Paths come in the list's order. A missing key gives an empty list.
    for (const TrackPtr& track : trackList(key))
        paths.append(track->column(COLUMN_absolute_path));
    return paths;
}

dj::AUDIOTrackInfo HPlaylistDatabase::StartAutomix(int key, bool continueFlag)
{
    // An empty track info is returned when no playlist is selected or the key's list is empty.
    if (!m_playlistSelected.load() || trackList(key).isEmpty())
        return dj::AUDIOTrackInfo();
    if (continueFlag) {
        m_autoMix.UpdateTracks();
        m_autoMix.ContinueAutoMix();
    } else {
        // A fresh walker reads the key's paths through automixPaths, so it follows later
        // replacements of the list.
        const AutoMixManager fresh(key, [this](int k) { return automixPaths(k); });
        m_autoMix.adoptWalk(fresh);
    }
    SendAutomixOptions();
    return GetMediaInfo(m_autoMix.currentPath(), false, -1, ANALYZE_background);
}

void HPlaylistDatabase::SendAutomixOptions()
{
    const AutomixOptions options{m_autoMix.automixMode(), m_autoMix.fadeDuration()};
    control_value value;
    value.kind = VALUE_auto;
    value.value = 0.0;
    value.extra = QVariant::fromValue(options);
    // The channel is the walker's key, or 0 when it has none.
    emit send_ui_action(ACTION_automix_config, m_autoMix.key().value_or(0), value);
}

int HPlaylistDatabase::NumberOfAutomixTracks()
{
    return m_autoMix.count();
}

int HPlaylistDatabase::GetCurrentAutomixTrack()
{
    return m_autoMix.currentIndex();
}

bool HPlaylistDatabase::SetCurrentTrack(QString path, int key)
{
    return m_autoMix.setCurrentPathFor(key, path);
}

dj::AUDIOTrackInfo HPlaylistDatabase::SetNextTrack()
{
    return GetMediaInfo(m_autoMix.SetNextTrack(), false, -1, ANALYZE_background);
}

void HPlaylistDatabase::SetFadeDuration(int seconds)
{
    m_autoMix.setFadeDuration(seconds);
}

void HPlaylistDatabase::UpdateAutomixTracks(int key)
{
    // Only the walker following this key refreshes its tracks.
    if (m_autoMix.hasKey(key))
        m_autoMix.UpdateTracks();
}

void HPlaylistDatabase::SetAutomixRepeat(bool repeat)
{
    m_autoMix.setRepeat(repeat);
}

} // namespace dj::dbase

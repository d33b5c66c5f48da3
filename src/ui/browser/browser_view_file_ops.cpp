// Renaming, removing, deleting, copying and moving track files.
#include "ui/browser/browser_view.h"

#include "ui/browser/browser_track_rows.h"
#include "ui/browser/explorer_tree_view.h"
#include "ui/browser/rename_dlg.h"
#include "ui/browser/track_file_dialogs.h"
#include "ui/browser/track_list_view.h"

#include "library/db/playlist_database.h"
#include "library/db/track/playlist_path.h"
#include "library/models/browser_model.h"
#include "library/models/search_table_model.h"

#include "app/base/file_utils.h"

#include <QtCore/QFileInfo>
#include <QtCore/QItemSelectionModel>
#include <QtCore/QPersistentModelIndex>

#include <algorithm>
#include <vector>

namespace dj::view {

namespace {
namespace file_steps {

using dj::dbase::TrackPtr;

// What became of one file of a copy or a move.
enum class Placing { Done, SameFile, Exists, Failed };

// Copies or moves `source` to `destination`; never over another file.
Placing placeFile(const QString& source, const QString& destination, bool move)
{
    const QFileInfo target(destination);
    const QString canonicalSource = QFileInfo(source).canonicalFilePath();
    // Two paths count as the same file when the strings are equal or when both resolve to the same
    // canonical path. canonicalFilePath() is empty for a file that does not exist, so the
    // non-empty test keeps two missing paths from matching as the same file.
    if (source == destination || (!canonicalSource.isEmpty() && canonicalSource == target.canonicalFilePath()))
        return Placing::SameFile;
    // exists() follows links and is false for a dangling link, so isSymLink() is checked as well;
    // without it such a link would count as free and could be written over.
    if (target.exists() || target.isSymLink())
        return Placing::Exists;
    const bool done = move ? FileUtils::moveFile(source, destination) : FileUtils::copyFile(source, destination);
    return done ? Placing::Done : Placing::Failed;
}

// True while the tree's current node is a playlist file. Renaming then rewrites that playlist, and
// deleting removes the rows through RemoveSong instead of replacing shown list 0.
bool playlistFileShown(const ExplorerTreeView& tree)
{
    return tree.GetCurrentCategory() == dj::dbase::CATEGORY_playlist_file;
}

}  // namespace file_steps
}  // namespace

using namespace file_steps;

void browser_view::RenameFile()
{
    // Only the table's current track is renamed. Its path is read before the dialog runs because
    // the dialog may change the path the track reports.
    const TrackPtr track = track_rows::currentTrack(*m_table);
    if (!track)
        return;
    const QString oldPath = dj::dbase::currentFilePath(*track);
    RenameDlg dialog(track, nullptr, QString(), QString());
    dialog.exec();
    // The playlist is rewritten whenever a playlist file is shown, even if the rename was
    // cancelled or failed.
    if (playlistFileShown(*m_tree))
        dj::dbase::HPlaylistDatabase::getInstance()->UpdatePlaylist(m_tree->GetItemPath(), m_channel);
    // Only a sample that was really renamed is announced: text is the new path and extra is {old,
    // new}. It goes out through do_action directly, so it is emitted even in learn mode.
    if (!track->isSample() || !dialog.GetRenameSucceded())
        return;
    const QString newPath = dj::dbase::currentFilePath(*track);
    dj::control_value value;
    value.kind = dj::VALUE_string;
    value.text = newPath;
    value.extra = QVariant(QStringList{oldPath, newPath});
    emit do_action(dj::ACTION_sample_renamed, m_channel, value);
}

void browser_view::RemoveFile()
{
    dj::dbase::HPlaylistDatabase* library = dj::dbase::HPlaylistDatabase::getInstance();
    const dj::dbase::TrackList tracks = track_rows::selectedTracks(*m_table);
    // A working copy of shown list 0 is edited in the loop and written back once. removeFirstOf
    // drops only the first entry of each track, and the files stay on disk.
    dj::dbase::TrackList shown = library->trackList(0);
    for (const TrackPtr& track : tracks) {
        library->RemoveTrack(track);
        track_rows::removeFirstOf(shown, track);
    }
    library->setTrackList(0, shown);
    m_table->UpdateData();
}

void browser_view::DeleteFile()
{
    struct Doomed {
        TrackPtr track;
        QString path;
        // A persistent index stays valid while the model changes, so a row whose file survived can
        // still be deselected afterwards.
        QPersistentModelIndex row;
    };
    std::vector<Doomed> doomed;
    QStringList paths;
    for (const QModelIndex& index : m_table->GetSelectedIndexes()) {
        const TrackPtr track = index.data(dj::dbase::SearchTableModel::TrackRole).value<TrackPtr>();
        // Rows without a track carry no file and are skipped.
        if (!track)
            continue;
        doomed.push_back({track, dj::dbase::currentFilePath(*track), QPersistentModelIndex(index)});
        paths.append(doomed.back().path);
    }
    if (doomed.empty())
        return;
    // False also when one file could not go to the Trash; a declined
    // question leaves every file where it was.
    if (!FileUtils::deleteFiles(paths, true) &&
        std::all_of(paths.cbegin(), paths.cend(), [](const QString& path) { return QFileInfo::exists(path); }))
        return;

    dj::dbase::HPlaylistDatabase* library = dj::dbase::HPlaylistDatabase::getInstance();
    dj::dbase::TrackList shown = library->trackList(0);
    for (const Doomed& entry : doomed) {
        // A file still on disk stays in the library and loses its selection. Only tracks whose
        // files are gone leave the library and the shown list.
        if (QFileInfo::exists(entry.path)) {
            m_table->selectionModel()->select(entry.row, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
            continue;
        }
        track_rows::removeFirstOf(shown, entry.track);
        library->RemoveTrack(entry.track);
    }
    // RemoveSong removes the rows that are still selected, which are only the deleted files after
    // the deselection above.
    if (playlistFileShown(*m_tree))
        RemoveSong();
    else
        library->setTrackList(0, shown);
    m_table->UpdateData();
}

void browser_view::CopyToFile() { placeTrackFiles(false); }

void browser_view::MoveToFile()
{
    // The selection is cleared only after a folder was chosen, whatever became of each file.
    if (placeTrackFiles(true))
        m_table->clearSelection();
}

bool browser_view::placeTrackFiles(bool move)
{
    // With fewer than two selected rows the current track is used, so a current row works even
    // without a selection. Otherwise every selected track is placed.
    const dj::dbase::TrackList tracks = m_table->GetSelectedIndexes().size() < 2
                                            ? dj::dbase::TrackList{track_rows::currentTrack(*m_table)}
                                            : track_rows::selectedTracks(*m_table);
    // An empty list or a null first track stops before any folder is asked for.
    if (tracks.isEmpty() || !tracks.constFirst())
        return false;
    const QString folder =
        TrackFileDialogs::askFolder(tr("Move to"), QFileInfo(dj::dbase::currentFilePath(*tracks.constFirst())).absolutePath());
    if (folder.isEmpty())
        return false;
    dj::dbase::HPlaylistDatabase* library = dj::dbase::HPlaylistDatabase::getInstance();
    dj::dbase::TrackList shown = library->trackList(0);
    bool shownChanged = false;
    for (const TrackPtr& track : tracks) {
        const QString source = dj::dbase::currentFilePath(*track);
        const QString destination = folder + QLatin1Char('/') + QFileInfo(source).fileName();
        dj::control_value problem;
        // SameFile skips silently. Exists and Failed fall through to one error per file, and the
        // loop goes on with the next track. A copy adds the new path to the library and leaves the
        // original track alone. A move repoints the track through MovedTrack and drops it from the
        // shown list.
        switch (placeFile(source, destination, move)) {
        case Placing::SameFile:
            continue;
        case Placing::Exists:
            problem.text = tr("File %1 already exists.").arg(destination);
            break;
        case Placing::Failed:
            problem.text = move ? tr("File %1 could not be moved.").arg(source)
                                : tr("File %1 could not be copied.").arg(source);
            break;
        case Placing::Done:
            if (!move) {
                library->AppendTrack(destination);
                continue;
            }
            library->MovedTrack(track, destination);
            // removeFirstOf is written first so the || cannot skip it once shownChanged is already
            // true.
            shownChanged = track_rows::removeFirstOf(shown, track) || shownChanged;
            continue;
        }
        emit do_action(dj::ACTION_browser_error, 0, problem);
    }
    if (shownChanged)
        library->setTrackList(0, shown);
    // true means a folder was chosen, even if every file failed.
    return true;
}

void browser_view::RemoveSong()
{
    // The table's item is removed first, then the playlist at the tree's item path is rewritten
    // for this channel.
    m_table->RemoveItem();
    dj::dbase::HPlaylistDatabase::getInstance()->UpdatePlaylist(m_tree->GetItemPath(), m_channel);
}

}  // namespace dj::view

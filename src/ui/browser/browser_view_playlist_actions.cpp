// Playlist management from the browser: playlists made from the track
// table, the current playlist rewritten, shuffled, renamed and deleted, the
// played marks cleared, and the temporary playlist view's two handlers.
#include "ui/browser/browser_view.h"

#include "library/db/playlist_database.h"
#include "ui/browser/explorer_tree_view.h"
#include "ui/browser/export_format_popup.h"
#include "ui/browser/playlist_view.h"
#include "ui/browser/track_list_view.h"

#include <QtGui/QAction>

namespace dj::view {

void browser_view::makePlaylist(bool allVisible)
{
    ExportFormatPopup dialog(this, QStringLiteral("Playlist"));
    // Cancelling or giving an empty name leaves the table and the tree unchanged.
    if (dialog.exec() != QDialog::Accepted || dialog.name().isEmpty())
        return;
    // allVisible is false from CreatePlaylist and true from SavePlaylist. The new path is added to
    // the tree with false, while mirrored broadcasts pass true.
    const QString path = m_table->createPlaylist(dialog.name(), dialog.format(), allVisible);
    m_tree->AddPlaylist(path, false);
}

void browser_view::rewriteCurrentPlaylist()
{
    // Shared by removeDupItem and clearPlaylist, so the library follows the table's content after
    // each. shufflePlaylist does not call it.
    dj::dbase::HPlaylistDatabase::getInstance()->UpdatePlaylist(m_tree->GetItemPath(), m_channel);
}

void browser_view::CreatePlaylist() { makePlaylist(false); }

void browser_view::SavePlaylist() { makePlaylist(true); }

void browser_view::removeDupItem()
{
    m_table->RemoveDuplicateItems();
    rewriteCurrentPlaylist();
}

void browser_view::clearPlaylist()
{
    m_table->clearPlaylist();
    rewriteCurrentPlaylist();
}

void browser_view::shufflePlaylist() { m_table->shuffle(); }

void browser_view::RenamePlaylist() { m_tree->RenamePlaylist(QModelIndex(), false); }

void browser_view::DeletePlaylist() { m_tree->DeletePlaylist(QModelIndex(), false); }

void browser_view::ClearPlayedTracks()
{
    dj::dbase::HPlaylistDatabase::getInstance()->ClearPlayedTracks();
    m_table->UpdateData();
    // Broadcast so that every track table refreshes after the played marks are cleared.
    sendLearnable(dj::ACTION_update_all_tracks_tables, m_channel, dj::control_value());
}

void browser_view::UpdatePlaylist(QString path)
{
    dj::control_value value;
    // The instance id lets received_ui_action ignore this browser's own broadcast. temporary=true
    // marks a playlist, and extra carries its path, as mirrorTreeEdit expects.
    value.text = m_instanceId;
    value.temporary = true;
    value.extra = path;
    sendLearnable(dj::ACTION_browser_additem, m_channel, value);
}

void browser_view::AutoremovePlaylistItem()
{
    // Without a temporary playlist view, the check state is not copied into
    // m_tempPlaylistAutoRemove.
    if (m_tempPlaylistView && m_autoRemoveAction)
        m_tempPlaylistAutoRemove = m_autoRemoveAction->isChecked();
}

void browser_view::removePlaylistItem()
{
    if (m_tempPlaylistView)
        m_tempPlaylistView->RemovedPlayedItems();
}

}  // namespace dj::view

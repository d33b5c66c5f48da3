// The source tree's favourite folders: add, select, rename, delete, clear.
#include "ui/browser/explorer_tree_view.h"

#include "ui/browser/rename_dlg.h"

#include "library/db/playlist_database.h"
#include "library/models/browser_model.h"

#include <QtCore/QItemSelectionModel>

namespace dj::view {

using dbase::BrowserModel;

void ExplorerTreeView::AddFavoriteFolder(const QModelIndex& index)
{
    // An invalid index, as from a shortcut with no node, falls back to the current node.
    const QModelIndex target = index.isValid() ? index : currentIndex();
    // Only folders become favourites; the home, documents and desktop
    // nodes, volumes' parents and favourites themselves do not.
    if (target.isValid() && target.data(BrowserModel::CategoryRole).toInt() == dbase::CATEGORY_folder)
        m_model->AppendFavoriteFolder(target.data(BrowserModel::FilePathRole).toString());
    // The newest favourite is the model's last root row. It is recorded as visible before the
    // settings are saved.
    m_rootVisibility.insert(m_model->rowCount() - 1, true);
    UpdateSettings();
}

void ExplorerTreeView::SelectFavoriteFolder()
{
    // reset() collapses and rebuilds the view. The last root row is then taken as the newest
    // favourite, scrolled to, made current and selected.
    reset();
    scrollToBottom();
    const QModelIndex last = m_model->index(m_model->rowCount() - 1, 0);
    selectionModel()->setCurrentIndex(last, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    SelectBrowserRow(last);
    UpdateSettings();
}

void ExplorerTreeView::ClearFavoriteFolders() { m_model->ClearFavoriteFolders(); }

void ExplorerTreeView::RenameFavoriteFolder(const QModelIndex& index, bool mirror)
{
    if (mirror) {
        const QString path = index.data(BrowserModel::FilePathRole).toString();
        const QStringList favourites = dbase::HPlaylistDatabase::getInstance()->GetFavoriteFolderList();
        // With `mirror`, the new name is the list entry right after the node's path. An empty
        // path, a path not found, or a path that is the last entry renames nothing.
        const qsizetype at = path.isEmpty() ? -1 : favourites.indexOf(path);
        if (at >= 0 && at + 1 < favourites.size())
            m_model->RenameFavoriteFolder(favourites.at(at + 1), index, true);
    } else {
        // An empty name, as from a cancelled dialog, changes nothing. The rename applies to the
        // current node, not to `index`.
        RenameDlg dialog(dbase::TrackPtr(), nullptr, tr("Rename Favorite Folder"), QString());
        dialog.exec();
        const QString name = dialog.newName();
        if (!name.isEmpty())
            m_model->RenameFavoriteFolder(name, currentIndex(), false);
    }
    UpdateSettings();
}

void ExplorerTreeView::DeleteFavoriteFolder(const QModelIndex& index)
{
    m_model->RemoveFavoriteFolder(index.isValid() ? index : currentIndex());
    UpdateSettings();
}

}  // namespace dj::view

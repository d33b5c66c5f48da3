// The source tree's playlist-file nodes: add, rename, delete, clear, the
// name of a playlist made by a drop, and the warning box asked before a
// delete. Nodes are matched to the library's playlists by file path, never
// by their shown name, which two files can share.
#include "ui/browser/explorer_tree_view.h"

#include "ui/browser/export_format_popup.h"
#include "ui/browser/rename_dlg.h"

#include "library/db/playlist_database.h"
#include "library/models/browser_model.h"

#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtGui/QPixmap>
#include <QtCore/QItemSelectionModel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

namespace dj::view {

namespace {

using dbase::BrowserModel;

const QString kWarningButtonStyle =
    QStringLiteral("QPushButton {border-image:url(:/closeDialog/res/btn_normal.png);}"
                   "QPushButton:normal {border-image:url(:/closeDialog/res/btn_normal.png);}"
                   "QPushButton:disabled {border-image:url(:/closeDialog/res/btn_disabled.png);}"
                   "QPushButton:hover {border-image:url(:/closeDialog/res/btn_hover.png);}"
                   "QPushButton:pressed {border-image:url(:/closeDialog/res/btn_pressed.png);}");
const QString kWarningBoxStyle = QStringLiteral("QMessageBox{ font-weight=bold;border-width: 4px;background:#000000;}"
                                                "QAbstractButton{font-weight: bold;text-align: center;color:#E6E6E6}");

// The button is made without a parent; addButton hands it to the message box. Its minimum size is
// the normal image's size, so the image is never squeezed.
QPushButton* warningButton(const QString& text)
{
    auto* button = new QPushButton(text);
    button->setStyleSheet(kWarningButtonStyle);
    button->setMinimumSize(QPixmap(QStringLiteral(":/closeDialog/res/btn_normal.png")).size());
    return button;
}

// The "Playlists" root node.
QModelIndex playlistsNode(const BrowserModel* model)
{
    // Gives the first root row with the playlists category, or an invalid index if there is none.
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex node = model->index(row, 0);
        if (node.data(BrowserModel::CategoryRole).toInt() == dbase::CATEGORY_playlists)
            return node;
    }
    return QModelIndex();
}

bool isPlaylistFile(const QModelIndex& node)
{
    return node.isValid() && node.data(BrowserModel::CategoryRole).toInt() == dbase::CATEGORY_playlist_file;
}

}  // namespace

void ExplorerTreeView::AddPlaylist(QString path, bool mirror)
{
    const QModelIndex playlists = playlistsNode(m_model);
    // The node is closed before a row is added under it. It is opened again only for a local add
    // that gave a valid node.
    collapse(playlists);
    if (!path.isEmpty()) {
        m_model->ClearPlaylistFiles(path);
        const QModelIndex added = m_model->AppendNewPlaylistFile(path, playlists);
        // A mirrored add only appends the node: nothing is expanded, selected or saved.
        if (mirror)
            return;
        if (added.isValid()) {
            expand(playlists);
            SelectIndex(added, false);
        }
    } else if (mirror) {
        return;
    }
    UpdateSettings();
}

void ExplorerTreeView::RenamePlaylist(const QModelIndex& index, bool mirror)
{
    const QModelIndex playlists = playlistsNode(m_model);
    if (mirror) {
        // The library lists (identifier, name, path) triples.
        const QString id = index.data(BrowserModel::IdTextRole).toString();
        const QStringList stored = dbase::HPlaylistDatabase::getInstance()->GetPlayLists();
        // The list is read in steps of three, and k+1 < size guarantees a name follows each id.
        // For example, with ids at 0 and 3, the id "9" at k=3 gives the name at 4.
        for (qsizetype k = 0; k + 1 < stored.size(); k += 3) {
            if (stored.at(k) == id) {
                m_model->RenamePlaylistFile(playlists, index, stored.at(k + 1));
                break;
            }
        }
        UpdateSettings();
        return;
    }
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    // Kept persistent because the modal dialog runs an event loop that may change the tree.
    const QPersistentModelIndex node(selected.first());
    if (isPlaylistFile(node) && node.parent() == playlists) {
        const QString old = node.data(Qt::DisplayRole).toString();
        // The dialog proposes the name up to the first dot: "Set.Two.m3u" gives "Set".
        const qsizetype dot = old.indexOf(QLatin1Char('.'));
        RenameDlg dialog(dbase::TrackPtr(), nullptr, tr("Rename Playlist"), dot < 0 ? old : old.left(dot));
        dialog.exec();
        const QString name = dialog.newName();
        if (!name.isEmpty()) {
            // The file keeps its own format: a PLS or XSPF playlist under an
            // M3U name would be read as M3U and lose its tracks.
            const QString path = node.data(BrowserModel::FilePathRole).toString();
            const QString suffix = QFileInfo(path).suffix();
            // For example, "/x/a.pls" renamed "B" becomes "B.pls", and a path with no suffix gives
            // "B.m3u".
            const QString fileName = name + QLatin1Char('.') + (suffix.isEmpty() ? QStringLiteral("m3u") : suffix);
            // The tree is renamed only if the library rename succeeded and the node still exists.
            if (dbase::HPlaylistDatabase::getInstance()->RenamePlaylistByUrl(path, fileName) && node.isValid())
                m_model->RenamePlaylistFile(playlistsNode(m_model), node, fileName);
        }
    }
    UpdateSettings();
}

void ExplorerTreeView::DeletePlaylist(const QModelIndex& index, bool mirror)
{
    // The tree may change while the question is open.
    const QPersistentModelIndex given(index);
    if (!ShowWarningMessageBox(tr("Are you sure you want to delete the selected playlist?"), tr("ORVANE"),
                               tr("Delete"), tr("Cancel")))
        return;
    QModelIndex node = given;
    // A node that was given but went away during the question is not replaced by the selection.
    if (index.isValid() && !node.isValid())
        return;  // its node went meanwhile
    // With no node given, the first selected index is used. An empty selection ends here.
    if (!node.isValid()) {
        const QModelIndexList selected = selectionModel()->selectedIndexes();
        if (selected.isEmpty())
            return;
        node = selected.first();
    }
    if (!isPlaylistFile(node))
        return;
    // A mirrored delete only removes the tree node and leaves the library as it is.
    if (!mirror)
        dbase::HPlaylistDatabase::getInstance()->DeletePlaylistByUrl(node.data(BrowserModel::FilePathRole).toString());
    m_model->DeletePlaylistFile(playlistsNode(m_model), node);
    // The playlists node is looked up again after the deletion, then selected and opened.
    const QModelIndex playlists = playlistsNode(m_model);
    SelectIndex(playlists, false);
    expand(playlists);
    UpdateSettings();
}

void ExplorerTreeView::ClearPlaylistFiles() { m_model->ClearPlaylistFiles(QString()); }

// Appends without collapsing, selecting or saving settings, unlike AddPlaylist.
void ExplorerTreeView::AddImportedPlaylistFile(QString path)
{
    m_model->AppendNewPlaylistFile(path, playlistsNode(m_model));
}

void ExplorerTreeView::SavePlaylist()
{
    ExportFormatPopup dialog(this, QStringLiteral("Playlist"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Stored on the model, which names and formats the next playlist made by a drop with them.
    m_model->m_dropPlaylistName = dialog.name();
    m_model->m_dropPlaylistFormat = dialog.format();
}

bool ExplorerTreeView::ShowWarningMessageBox(QString text, QString title, QString acceptText, QString rejectText)
{
    QPushButton* accept = warningButton(acceptText);
    QPushButton* reject = warningButton(rejectText);
    // Held by QPointer because exec() runs an event loop. If the tree is destroyed meanwhile, its
    // child box goes too, and the pointer becomes null.
    QPointer<QMessageBox> box = new QMessageBox(this);
    box->setWindowTitle(title);
    box->setTextFormat(Qt::RichText);
    box->setText(QStringLiteral("<center style =\"font-weight: bold;color : #E6E6E6 \">") + text
                 + QStringLiteral("</center>"));
    box->addButton(accept, QMessageBox::AcceptRole);
    box->addButton(reject, QMessageBox::RejectRole);
    box->setDefaultButton(accept);
    box->setEscapeButton(reject);
    box->setIconPixmap(QPixmap(QStringLiteral(":/closeDialog/res/warning_sign.png")));
    box->setStyleSheet(kWarningBoxStyle);
    box->exec();
    // A box gone with its tree answers no.
    if (!box)
        return false;
    // Escape and closing press the reject button; a box ended otherwise
    // answers no as well.
    const bool accepted = box->clickedButton() == accept;
    // Deleted right after the answer is read; as a child of the tree, it would otherwise live as
    // long as the tree. The buttons go with it.
    delete box.data();
    return accepted;
}

}  // namespace dj::view

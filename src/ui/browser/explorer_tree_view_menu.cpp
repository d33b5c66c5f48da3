// The source tree's context menu: importing a folder tree into the library
// (with or without analysis) and exporting the play history.
#include "ui/browser/explorer_tree_view.h"

#include "ui/browser/export_format_popup.h"
#include "ui/browser/history_export.h"
#include "ui/browser/name_dialog_look.h"

#include "app/base/folders.h"
#include "library/db/playlist_database.h"
#include "library/models/browser_model.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtGui/QAction>
#include <QtGui/QCursor>
#include <QtWidgets/QMenu>

namespace dj::view {

namespace {

using dbase::BrowserModel;

// Applied only to the history node's menu.
const QString kHistoryMenuStyle = QStringLiteral(
    "QMenu {background:#1f1c1e;color:white;border: 2px solid white;}QMenu::item{background:#1f1c1e;color:white;}"
    "QMenu::item:selected{background:qlineargradient(x1:0,y1:1,x2:1, y2:1, stop:0 #1f1c1e, stop:1 #b3b3b3);}"
    "QMenu::item:disabled{background:gray;}");

}  // namespace

void ExplorerTreeView::treeContextMenu(QPoint)
{
    // The node is the one stored by mousePressEvent on the right-click, not the point passed in.
    // The menu opens at the cursor.
    if (!m_rightClickIndex.isValid())
        return;
    QMenu menu(this);
    switch (m_rightClickIndex.data(BrowserModel::CategoryRole).toInt()) {
    case dbase::CATEGORY_computer:
    case dbase::CATEGORY_desktop:
    case dbase::CATEGORY_folder:
        connect(menu.addAction(tr("Import to Song Library")), &QAction::triggered, this, &ExplorerTreeView::importFiles);
        connect(menu.addAction(tr("Import to Library and Analyze")), &QAction::triggered, this,
                &ExplorerTreeView::AnalyzeFolder);
        break;
    case dbase::CATEGORY_history:
        menu.setStyleSheet(kHistoryMenuStyle);
        connect(menu.addAction(tr("Export to M3U file")), &QAction::triggered, this,
                &ExplorerTreeView::ExportHistoryM3U);
        break;
    // Other kinds of node show no menu at all.
    default: return;
    }
    menu.exec(QCursor::pos());
}

void ExplorerTreeView::importFiles()
{
    // The only difference from AnalyzeFolder is the flag: importFiles passes true, and
    // GetAllFilesInPath passes false.
    dbase::HPlaylistDatabase::getInstance()->PopulateFilesInDirs(
        m_rightClickIndex.data(BrowserModel::FilePathRole).toString(), true);
}

void ExplorerTreeView::AnalyzeFolder() { GetAllFilesInPath(m_rightClickIndex.data(BrowserModel::FilePathRole).toString()); }

void ExplorerTreeView::GetAllFilesInPath(QString path)
{
    dbase::HPlaylistDatabase::getInstance()->PopulateFilesInDirs(path, false);
}

void ExplorerTreeView::ExportHistoryM3U()
{
    ExportFormatPopup dialog(this, QStringLiteral("History"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString name = dialog.name();
    // A relative name is placed in the user directory. For example, "set.m3u" becomes the user
    // directory, a slash, then "set.m3u".
    const QString path =
        QDir::isAbsolutePath(name) ? name : get_user_directory() + QLatin1Char('/') + name;
    // writeHistoryFile answers with an empty string on success and with error text otherwise.
    const QString error = writeHistoryFile(path, historyM3uBytes(historyTracks()));
    if (error.isEmpty())
        return;
    qDebug() << "Unable to export history to file" << path << error;
    // Without the box the user would take the export for done and look for a file that is not there.
    askInBox(this, true, tr("ORVANE"),
             tr("The history could not be saved to %1: %2").arg(QDir::toNativeSeparators(path), error),
             QMessageBox::Ok);
}

}  // namespace dj::view

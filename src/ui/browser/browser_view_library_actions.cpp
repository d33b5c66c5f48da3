// Library maintenance and favourite-folder actions: the check panel placed
// in the splitter in place of the track side, the folder import, the
// "Stop analyze" button, the menu buttons of playlist, favourite and party
// nodes, the favourite folders and the tree's item deletions.
#include "ui/browser/browser_view.h"

#include "app/base/app_settings.h"
#include "library/db/check/check_lib_widget.h"
#include "library/db/playlist_database.h"
#include "library/models/browser_model.h"
#include "ui/browser/explorer_tree_view.h"
#include "ui/browser/icon_button.h"
#include "ui/browser/track_file_dialogs.h"
#include "ui/browser/track_list_view.h"

#include <QtCore/QItemSelectionModel>
#include <QtGui/QCursor>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QSplitter>

namespace dj::view {

void browser_view::sendLearnable(dj::UIActionEnum action, int channel, const dj::control_value& value)
{
    // In learn mode the action is only reported to the learn control and nothing is emitted. Most
    // browser actions go through here.
    if (dj::global_settings.learn_mode) {
        dj::global_settings.notify_learn_control(action, channel, value);
        return;
    }
    emit do_action(action, channel, value);
}

QModelIndex browser_view::firstSelectedTreeIndex() const
{
    const QItemSelectionModel* selection = m_tree->selectionModel();
    if (!selection)
        return QModelIndex();
    const QModelIndexList selected = selection->selectedIndexes();
    // This is the first entry the selection model returns, which need not be the topmost row.
    return selected.isEmpty() ? QModelIndex() : selected.first();
}

// ---- The check panel

QWidget* browser_view::trackSide() const { return m_table->parentWidget(); }

CheckLibWidget* browser_view::openCheckLibPanel()
{
    QWidget* side = trackSide();
    QList<int> sizes = m_splitter->sizes();
    // The track side's width is inserted at slot 1 so the widget there, the panel, takes it over
    // once the side is hidden.
    sizes.insert(1, side->width());
    side->hide();
    if (!m_checkLibPanel) {
        // The panel is built once and reused. Its background matches plainBackground(), and its
        // back signal is connected only at creation.
        m_checkLibPanel = new CheckLibWidget(m_splitter);
        m_splitter->insertWidget(1, m_checkLibPanel);
        m_checkLibPanel->setStyleSheet(m_modelBuilt ? QStringLiteral("#CheckLibWidget {background-color: #1F1F1D;}")
                                                    : QStringLiteral("#CheckLibWidget {background-color: #000000;}"));
        m_splitter->setSizes(sizes);
        connect(m_checkLibPanel, &CheckLibWidget::back, this, &browser_view::CloseCheckLibPanel);
    } else if (m_checkLibPanel->isHidden()) {
        // Shown first: a splitter gives a widget that comes back no width.
        m_checkLibPanel->show();
        m_splitter->setSizes(sizes);
    }
    // Every open stops and resets any running job before the caller starts its own count,
    // reanalysis or import.
    m_checkLibPanel->StopJobAndReset();
    return m_checkLibPanel;
}

void browser_view::CloseCheckLibPanel()
{
    if (!m_checkLibPanel)
        return;
    QList<int> sizes = m_splitter->sizes();
    // This mirrors the open: the panel's width is inserted at slot 1 so the track side gets it
    // back.
    sizes.insert(1, m_checkLibPanel->width());
    m_checkLibPanel->hide();
    trackSide()->show();
    m_splitter->setSizes(sizes);
}

void browser_view::checkLib() { openCheckLibPanel()->StartCountFilesToProcess(); }

void browser_view::analyze()
{
    const auto answer = QMessageBox::critical(nullptr, tr("Are you sure?"),
                                              tr("Are you sure you want to reanalyze the entire library?"),
                                              QMessageBox::Yes | QMessageBox::No);
    // Any answer other than No goes on to reanalyze.
    if (answer == QMessageBox::No)
        return;
    openCheckLibPanel()->ReanalyzeLib();
}

void browser_view::import_lib() { openCheckLibPanel()->importLibrary(); }

void browser_view::import_folder()
{
    // The dialog starts in the working directory. An empty result means it was cancelled.
    const QString folder = TrackFileDialogs::askFolder(QStringLiteral("Folder to import"), QStringLiteral("./"));
    if (!folder.isEmpty())
        dj::dbase::HPlaylistDatabase::getInstance()->PopulateFilesInDirs(folder, true);
}

void browser_view::scan_disks() {}

// ---- Background analysis

void browser_view::StopAnalyze() { dj::dbase::HPlaylistDatabase::getInstance()->StopAnalyze(); }

void browser_view::ShowStopAnalyze(bool show)
{
    // Only channel 0 has a stop-analysis button.
    if (m_channel == 0)
        m_buttons[StopAnalysis]->setVisible(show);
}

void browser_view::HideStopAnalyze()
{
    if (m_channel == 0 && m_buttons[StopAnalysis]->isVisible())
        m_buttons[StopAnalysis]->hide();
}

// ---- Menu buttons and favourite folders

void browser_view::ShowFavPlaylistMenu()
{
    const QModelIndex node = firstSelectedTreeIndex();
    if (!node.isValid())
        return;
    QMenu* menu = nullptr;
    // The menu follows the first selected node's category. Other categories open nothing, and
    // popup() does not block.
    switch (node.data(dj::dbase::BrowserModel::CategoryRole).toInt()) {
    case dj::dbase::CATEGORY_my_party: menu = m_partyMenu; break;
    case dj::dbase::CATEGORY_favourite_folder: menu = m_favoriteMenu; break;
    case dj::dbase::CATEGORY_playlist_file: menu = m_playlistMenu; break;
    default: break;
    }
    if (menu)
        menu->popup(QCursor::pos());
}

void browser_view::AddFavoritefolder()
{
    // An invalid index is passed, so the tree chooses where the folder goes. The new folder is
    // then selected and the Favorite button hidden.
    m_tree->AddFavoriteFolder(QModelIndex());
    m_tree->SelectFavoriteFolder();
    m_buttons[Favorite]->hide();
}

void browser_view::RefreshFavFolder()
{
    // The table is filtered to the first selected node's folder path, and its columns are shown
    // again.
    const QString path = firstSelectedTreeIndex().data(dj::dbase::BrowserModel::FilePathRole).toString();
    m_table->filterDir(path);
    m_table->showhideAllcolumns();
}

void browser_view::DeleteFavFolder() { m_tree->DeleteFavoriteFolder(QModelIndex()); }

void browser_view::RenameFavFolder() { m_tree->RenameFavoriteFolder(QModelIndex(), false); }

void browser_view::deleteTreeItem(QModelIndex index, bool isPlaylist)
{
    // Nothing is deleted here. The request goes out with the playlist flag in temporary, the
    // instance id as text and the index in extra.
    dj::control_value value;
    value.temporary = isPlaylist;
    value.text = m_instanceId;
    value.extra = QVariant::fromValue(index);
    sendLearnable(dj::ACTION_browser_deleteitem, m_channel, value);
}

}  // namespace dj::view

// Choosing a source from the tree, the search field and the track menu.
#include "ui/browser/browser_view.h"

#include "app/base/app_settings.h"
#include "app/base/settings_manager.h"
#include "library/db/playlist_database.h"
#include "library/models/search_table_model.h"
#include "ui/browser/icon_button.h"
#include "ui/browser/track_list_view.h"

#include <QtGui/QAction>
#include <QtGui/QActionGroup>
#include <QtGui/QCursor>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>

namespace dj::view {

// Every call first hides all four source buttons and then shows at most one of them. A plain
// folder shows Favorite with its tooltip left as it is, and any category not listed here leaves
// all four hidden.
void browser_view::showSourceButtons(dj::dbase::CATEGORY category)
{
    for (Button which : {PlaylistManagement, Party, Automix, Favorite})
        m_buttons[which]->hide();
    switch (category) {
    case dj::dbase::CATEGORY_playlist_file:
        // PlaylistManagement serves both playlist files and favourite folders, so its tooltip is
        // set again on each show; otherwise it would keep the text of whichever of the two was
        // selected last.
        m_buttons[PlaylistManagement]->setToolTip(tr("Playlist Management"));
        m_buttons[PlaylistManagement]->show();
        break;
    case dj::dbase::CATEGORY_folder: m_buttons[Favorite]->show(); break;
    case dj::dbase::CATEGORY_favourite_folder:
        m_buttons[PlaylistManagement]->setToolTip(tr("Favorite Folder Management"));
        m_buttons[PlaylistManagement]->show();
        break;
    case dj::dbase::CATEGORY_my_party:
        m_buttons[Party]->setToolTip(tr("Party Management"));
        m_buttons[Party]->show();
        break;
    default: break;
    }
}

void browser_view::UpdateTracksTables(QString info, dj::dbase::CATEGORY category, QVariant value)
{
    // The field is emptied before the new source is loaded, so text typed for the previous source
    // does not stay in it.
    if (m_searchEdit)
        m_searchEdit->setText(QString());
    QHeaderView* header = m_table->horizontalHeader();
    // The sort indicator is hidden, so a new source never shows the previous source's sort arrow.
    if (header->isSortIndicatorShown())
        header->setSortIndicatorShown(false);
    showSourceButtons(category);
    m_table->UpdateView(info, category, value);

    dj::control_value update;
    update.value = category;
    update.text = info;
    update.extra = value;
    sendLearnable(dj::ACTION_update_all_tracks_tables, m_channel, update);
    // Only channel 0 clears its cover label on a source change.
    if (m_channel == 0)
        m_coverLabel->clear();
    updateTotalTime();
    // The create-playlist button needs both a non-empty selection in the new table and
    // m_tallEnough.
    m_buttons[CreatePlaylistButton]->setVisible(!m_table->GetSelectedIndexes().isEmpty() && m_tallEnough);
}

// Bit i is set for each checked action i, in the group's order. For example, actions 0 and 2
// checked give 1 | 4 = 5. Without a group, or with nothing checked, the result is 1, which selects
// the first entry.
int browser_view::searchMask()
{
    if (!m_searchGroup)
        return 1;
    int mask = 0;
    const QList<QAction*> entries = m_searchGroup->actions();
    for (qsizetype bit = 0; bit < entries.size(); ++bit)
        if (entries[bit]->isChecked())
            mask |= 1 << bit;
    if (mask == 0 && !entries.isEmpty())
        entries.first()->setChecked(true);  // not triggered: no second search
    // An empty group also gives 0 here and so returns 1.
    return mask == 0 ? 1 : mask;
}

void browser_view::searchTextChanged(const QString& text)
{
    // Clearing the text searches at once, so the full list comes back without waiting for the
    // pause.
    if (text.isEmpty()) {
        SearchTrack();
    } else {
        // A search of a large library with its repaint takes several frames: one per keystroke would make typing stall.
        m_searchPause.start();
        m_table->prepareSearch();
    }
}

void browser_view::SearchTrack()
{
    // Stopping the pause first keeps a still-armed timeout from running the same search a second
    // time.
    m_searchPause.stop();
    m_table->SearchTrack(m_searchEdit->text(), searchMask());
    // The refresh is passed scanTagsFinished as true, so the total time can be recomputed.
    UpdateTrackList(QString(), true);
}

void browser_view::ClearSearchText() { m_searchEdit->clear(); }

void browser_view::global_search_option_changed(bool checked)
{
    // The option is changed in the in-memory settings and also stored through the settings manager
    // as "0" or "1" under "global-search".
    dj::global_settings.browser.update([checked](dj::cfg_browser& options) { options.global_search = checked; });
    dj::settings_manager::instance()->set_property(dj::SETTINGS_browser, QStringLiteral("global-search"),
                                                   QString::number(int(checked)));
}

void browser_view::UpdateTrackList(QString, bool scanTagsFinished)
{
    m_table->UpdateData();
    // A finished refresh clears the flag that StartAnalyzeTrack sets.
    m_reanalysisPending = false;
    // The total time is recomputed only when the scan is over and the library's track list 0 is
    // not empty.
    if (scanTagsFinished && !dj::dbase::HPlaylistDatabase::getInstance()->trackList(0).isEmpty())
        updateTotalTime();
}

void browser_view::MenuTracklist(QPoint)
{
    const QModelIndexList rows = m_table->GetSelectedIndexes();
    if (rows.isEmpty() || !m_tracksMenu)
        return;
    const int category = currentSourceCategory();
    const bool onPlaylist =
        category == dj::dbase::CATEGORY_playlist_file || category == dj::dbase::CATEGORY_my_party;
    // On channel 0 these two entries are enabled only for a playlist-file or party source, and
    // their visibility is left as it was. On any other channel they are hidden, and nothing here
    // shows them again.
    for (QAction* entry : {m_mixNowAction, m_removeFromPlaylistAction}) {
        if (!entry)
            continue;
        entry->setEnabled(m_channel == 0 && onPlaylist);
        if (m_channel != 0)
            entry->setVisible(false);
    }
    if (m_fileInfosAction)
        m_fileInfosAction->setVisible(rows.size() == 1);
    // The menu opens at the cursor, not at the QPoint argument, and exec blocks until it closes.
    m_tracksMenu->exec(QCursor::pos());
}

}  // namespace dj::view

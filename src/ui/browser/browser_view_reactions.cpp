// The browser's reactions to the engine's state reports and to the actions
// the main window fans out: deck states, played marks, the smart advisor's
// reference tracks, the automix label, controller browsing in the tree and
// the table, loads and pre-listens echoed by the engine, the instances kept
// in step, and the mapping editor hosted while the mapping page asks.
#include "ui/browser/browser_view.h"

#include "app/base/app_settings.h"
#include "audio/engine/types/bpm_results.h"
#include "library/db/playlist_database.h"
#include "library/models/browser_model.h"
#include "library/models/search_table_model.h"
#include "ui/browser/explorer_tree_view.h"
#include "ui/browser/icon_button.h"
#include "ui/browser/mapping_editor_factory.h"
#include "ui/browser/track_list_view.h"

#include <QtCore/QFileInfo>
#include <QtCore/QItemSelectionModel>
#include <QtGui/QAction>
#include <QtGui/QActionGroup>
#include <QtWidgets/QLayout>
#include <QtWidgets/QSplitter>

namespace dj::view {

namespace {

dj::dbase::HPlaylistDatabase* reactionsLibrary() { return dj::dbase::HPlaylistDatabase::getInstance(); }

// The index an action's extra variant carries; invalid when it holds none.
QModelIndex indexIn(const QVariant& extra)
{
    return extra.canConvert<QModelIndex>() ? extra.value<QModelIndex>() : QModelIndex();
}

// The browser's channel set to a deck while a load runs, then restored.
class ChannelOverride {
public:
    ChannelOverride(int& channel, int deck) : m_channel(channel), m_saved(channel) { m_channel = deck; }
    ~ChannelOverride() { m_channel = m_saved; }
    ChannelOverride(const ChannelOverride&) = delete;
    ChannelOverride& operator=(const ChannelOverride&) = delete;

private:
    int& m_channel;
    int m_saved;
};

}  // namespace

// ---- Engine properties --------------------------------------------------

void browser_view::received_audio_property_changed(dj::AUDIOEnum property, int channel, QVariant value)
{
    if (!reactToProperty(property, channel, value))
        return;
    // The library's repeat flag follows the "Repeat" item.
    if (m_repeatAction)
        reactionsLibrary()->SetAutomixRepeat(m_repeatAction->isChecked());
}

bool browser_view::reactToProperty(dj::AUDIOEnum property, int channel, const QVariant& value)
{
    switch (property) {
    case dj::AUDIO_track_loaded: return trackLoaded(channel, value.toString());
    case dj::AUDIO_play: setDeckPlaying(channel, true); break;
    case dj::AUDIO_pause:
    case dj::AUDIO_stop:
    case dj::AUDIO_track_unloaded: setDeckPlaying(channel, false); break;
    case dj::AUDIO_bpm_results:
        m_table->SmartAdvise(value.value<dj::AUDIOBPMResults>().path, dj::UIChannelIdEnum(channel));
        break;
    case dj::AUDIO_automix: showAutomixState(value.toBool()); break;
    case dj::AUDIO_track_played: trackPlayed(value.toString()); break;
    case dj::AUDIO_mix_best_song:
        MixSong(m_table->GetSongToMixIndex(dj::UIChannelIdEnum(channel), true), dj::UIChannelIdEnum(m_channel), true);
        break;
    case dj::AUDIO_load_best_song:
        MixSong(m_table->GetSongToMixIndex(dj::UIChannelIdEnum(channel), true), dj::UIChannelIdEnum(channel), false);
        break;
    case dj::AUDIO_browser_up_down:
    case dj::AUDIO_browser_folder_files:
    case dj::AUDIO_browser_load_deck:
    case dj::AUDIO_browser_load_deck_or_expand:
    case dj::AUDIO_browser_toggle_folder_or_files:
    case dj::AUDIO_file_prelisten: return reactToNavigation(property, channel, value);
    default: break;
    }
    return true;
}

// Sampler slots and sequencer pads (channels above 1000) are no decks.
bool browser_view::trackLoaded(int channel, const QString& path)
{
    if (channel > 1000)
        return false;
    if (path.isEmpty())
        return true;
    setDeckPlaying(channel, false);
    const dj::dbase::TrackPtr track = reactionsLibrary()->m_allTracksValue(path);
    if (!track || !track->tagsLoaded())
        reactionsLibrary()->ProcessTracks({path}, false);
    m_table->SmartAdvise(path, dj::UIChannelIdEnum(channel));
    return true;
}

void browser_view::trackPlayed(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    reactionsLibrary()->UpdatePlayedTrack(path);
    m_table->UpdateData();
    m_buttons[ClearPlayed]->setVisible(height() > 157);
}

void browser_view::showAutomixState(bool running)
{
    if (m_startAutomixAction)
        m_startAutomixAction->setText(running ? tr("Stop Automix") : tr("Start Automix"));
    if (m_continueAutomixAction)
        m_continueAutomixAction->setVisible(!running);
}

// Only decks 1 and 2 have a flag; any other channel counts as not playing.
bool browser_view::deckPlaying(int channel) const
{
    return (channel == 1 && m_deck1Playing) || (channel == 2 && m_deck2Playing);
}

void browser_view::setDeckPlaying(int channel, bool playing)
{
    if (channel == 1)
        m_deck1Playing = playing;
    else if (channel == 2)
        m_deck2Playing = playing;
}

// Only the built-in browser (channel 0) follows the controllers' browsing.
bool browser_view::reactToNavigation(dj::AUDIOEnum property, int channel, const QVariant& value)
{
    if (m_channel != 0)
        return false;
    switch (property) {
    case dj::AUDIO_browser_up_down: {
        const int step = value.toInt();
        if (step != 1 && step != -1)
            break;
        if (m_treeFocus)
            browseTree(step);
        else
            browseTable(step);
        break;
    }
    case dj::AUDIO_browser_folder_files: {
        const int which = int(value.toDouble());
        if (which == 1) {
            focusTable();
        } else if (which == 0) {
            if (!m_treeFocus)
                focusTreeFromTable();
            toggleTreeNode();
        }
        break;
    }
    case dj::AUDIO_browser_load_deck: return loadSelectedOnto(channel, value.toInt());
    case dj::AUDIO_browser_load_deck_or_expand:
        if (!m_treeFocus)
            return loadSelectedOnto(channel, channel);
        toggleTreeNode();
        break;
    case dj::AUDIO_browser_toggle_folder_or_files:
        if (m_treeFocus)
            focusTable();
        else
            focusTreeFromTable();
        break;
    case dj::AUDIO_file_prelisten: PreListenTrack(); break;
    default: break;
    }
    return true;
}

// ---- Browsing -------------------------------------------------------------

// The first selected row moves to the neighbouring shown row; a hidden row
// moves from the first shown one. The row-click reaction runs in any case.
void browser_view::browseTable(int step)
{
    const QModelIndexList selected = m_table->GetSelectedIndexes();
    const QAbstractItemModel* model = m_table->model();
    const int rows = model->rowCount();
    if (selected.isEmpty() || rows == 0)
        return;
    const QModelIndex first = selected.first();
    const bool firstShown = !m_table->isRowHidden(first.row());
    QModelIndex from = first;
    if (!firstShown) {
        from = m_table->GetTargetIndex(first.row(), false);
        if (!from.isValid() || m_table->isRowHidden(from.row()))
            return;
    }
    const bool canMove = step < 0 ? from.row() > 0 : from.row() < rows - 1;
    if (canMove) {
        const QModelIndex target = firstShown ? m_table->GetTargetIndex(from.row(), step < 0) : from;
        m_table->setCurrentIndex(target);
        m_table->selectRow(target.row());
        m_rememberedTableIndex = target;
    }
    TracklistItemSelected(m_table->currentIndex());
}

// Tree moves by the rows as they are drawn: into an expanded node, out of
// a node at either end of its children, and over hidden top-level rows.
void browser_view::browseTree(int step)
{
    const QModelIndex current = m_tree->currentIndex();
    const QAbstractItemModel* model = m_tree->model();
    if (!current.isValid() || !model)
        return;
    const QModelIndex parent = current.parent();
    const bool topLevel = parent == m_tree->rootIndex();
    const int row = current.row();
    const int targetRow = topLevel ? m_tree->GetNextVisibleIndex(row, step < 0) : row + step;
    const QModelIndex beside = targetRow == row ? current : model->index(targetRow, current.column(), parent);

    QModelIndex target;
    if (step < 0 && beside.isValid() && m_tree->isExpanded(beside) && model->rowCount(beside) > 0) {
        target = model->index(model->rowCount(beside) - 1, 0, beside);
    } else if (step > 0 && m_tree->isExpanded(current)) {
        target = model->index(0, 0, current);
    } else if (beside.isValid()) {
        target = beside;
    } else if (!topLevel && step < 0) {
        // Up from the first child: its parent.
        target = parent;
    } else if (!topLevel) {
        // Down from the last child: the parent's next sibling that is shown.
        const QModelIndex grandParent = parent.parent();
        if (grandParent == m_tree->rootIndex())
            target = m_tree->GetIndexForRow(m_tree->GetNextVisibleIndex(parent.row(), false));
        else
            target = model->index(parent.row() + 1, 0, grandParent);
    }
    if (target.isValid())
        m_tree->setCurrentIndex(target);
}

void browser_view::focusTable()
{
    FocusChanged(false);
    const QAbstractItemModel* model = m_table->model();
    const int rows = model->rowCount();
    QModelIndex target = m_rememberedTableIndex;
    if (!target.isValid() && rows > 0)
        target = model->index(0, 0);
    target = target.row() >= 0 && target.row() < rows ? model->index(target.row(), target.column())
                                                      : model->index(0, target.column());
    const QModelIndex firstShown = m_table->GetTargetIndex(-1, false);
    if (!firstShown.isValid() || m_table->isRowHidden(firstShown.row()))
        return;
    m_table->setCurrentIndex(target);
    m_table->selectRow(target.row());
    TracklistItemSelected(m_table->currentIndex());
}

void browser_view::focusTreeFromTable()
{
    FocusChanged(true);
    m_table->clearSelection();
}

void browser_view::toggleTreeNode()
{
    const QModelIndex current = m_tree->currentIndex();
    m_tree->addIndexToBeExpanded(current);
    const QAbstractItemModel* model = m_tree->model();
    if (!model || !model->index(0, 0, current).isValid())
        return;
    m_tree->setExpanded(current, !m_tree->isExpanded(current));
}

bool browser_view::loadSelectedOnto(int playingDeck, int loadChannel)
{
    if (deckPlaying(playingDeck)) {
        const dj::UIDJError error{dj::DJERROR_track_load,
                                  tr("Playing Deck %1, Stop deck to load a new Track!").arg(playingDeck), 95,
                                  m_channel};
        emit send_error(dj::DJERROR_track_load, m_channel, QVariant::fromValue(error));
        return false;
    }
    const QModelIndexList selected = m_table->GetSelectedIndexes();
    if (selected.isEmpty())
        return true;
    const QModelIndex first = selected.first();
    const ChannelOverride onDeck(m_channel, loadChannel);
    if (first.row() >= 0 && first.row() < m_table->model()->rowCount())
        LoadFile(first);
    return true;
}

// ---- Actions of the main window --------------------------------------------

void browser_view::received_ui_action(dj::UIActionEnum action, int channel, dj::control_value value)
{
    switch (action) {
    case dj::ACTION_browser_updateview:
    case dj::ACTION_browser_additem:
    case dj::ACTION_browser_deleteitem:
    case dj::ACTION_browser_renameitem:
        // Broadcasts of this browser come back to it too.
        if (value.text == m_instanceId)
            return;
        if (action == dj::ACTION_browser_updateview)
            takeInstanceOptions(value);
        else
            mirrorTreeEdit(action, value);
        break;
    case dj::ACTION_double_bpm:
    case dj::ACTION_divide_bpm:
    case dj::ACTION_modify_bpm:
        if (value.kind != dj::VALUE_string)
            break;
        [[fallthrough]];
    case dj::ACTION_edit_bpm:
        m_table->SmartAdvise(value.text, dj::UIChannelIdEnum(channel));
        m_table->UpdateData();
        break;
    case dj::ACTION_show_panel:
    case dj::ACTION_update_all_tracks_tables: m_table->UpdateData(); break;
    default: break;
    }
}

// Another instance's fade length (the item's text) or repeat flag; checked
// without running the items' handlers, which would broadcast again.
void browser_view::takeInstanceOptions(const dj::control_value& value)
{
    const QString fade = value.extra.toString();
    if (fade.isEmpty()) {
        if (m_repeatAction)
            m_repeatAction->setChecked(value.parser_flag);
        return;
    }
    if (!m_fadeGroup)
        return;
    for (QAction* item : m_fadeGroup->actions()) {
        if (item->text() == fade) {
            item->setChecked(true);
            return;
        }
    }
}

// The node of this tree that an edit broadcast names. An index of another
// browser's tree is never asked anything (its node may be gone by now): a
// favourite is the root row of the same number, a playlist the row of the
// same number under "Playlists". Invalid when this tree has no such node.
QModelIndex browser_view::mirroredNode(const QVariant& extra, bool playlist) const
{
    const QModelIndex given = indexIn(extra);
    const QAbstractItemModel* model = m_tree->model();
    if (!given.isValid() || !model)
        return QModelIndex();
    if (given.model() == model)
        return given;
    QModelIndex parent = m_tree->rootIndex();
    if (playlist) {
        parent = QModelIndex();
        for (int row = 0; row < model->rowCount(m_tree->rootIndex()) && !parent.isValid(); ++row) {
            const QModelIndex root = model->index(row, 0, m_tree->rootIndex());
            if (root.data(dj::dbase::BrowserModel::CategoryRole).toInt() == dj::dbase::CATEGORY_playlists)
                parent = root;
        }
        if (!parent.isValid())
            return QModelIndex();
    }
    return model->index(given.row(), 0, parent);
}

// Another instance's tree edit, repeated here (temporary flag: a playlist,
// else a favourite folder). An edit whose node this tree lacks is left
// out: the tree's operations would take the current node instead.
void browser_view::mirrorTreeEdit(dj::UIActionEnum action, const dj::control_value& value)
{
    const bool playlist = value.temporary;
    if (action == dj::ACTION_browser_additem) {
        if (playlist)
            m_tree->AddPlaylist(value.extra.toString(), true);
        else if (const QModelIndex folder = indexIn(value.extra); folder.isValid())
            m_tree->AddFavoriteFolder(folder);
        return;
    }
    const QModelIndex node = mirroredNode(value.extra, playlist);
    if (!node.isValid())
        return;
    if (action == dj::ACTION_browser_deleteitem) {
        if (playlist)
            m_tree->DeletePlaylist(node, true);
        else
            m_tree->DeleteFavoriteFolder(node);
    } else if (action == dj::ACTION_browser_renameitem) {
        if (playlist)
            m_tree->RenamePlaylist(node, true);
        else
            m_tree->RenameFavoriteFolder(node, true);
    }
}

// ---- Library notices ---------------------------------------------------------

void browser_view::received_update_current_tracks_table()
{
    if (!m_tree)
        return;
    const auto category = dj::dbase::CATEGORY(m_tree->GetCurrentCategory());
    UpdateTracksTables(m_tree->GetCurrentInfo(category), category, QVariant());
}

void browser_view::UpdateTrackList(dj::dbase::TrackList tracks, bool scanTagsFinished)
{
    Q_UNUSED(scanTagsFinished);
    m_table->UpdateData(tracks);
    m_reanalysisPending = false;
    if (!reactionsLibrary()->trackList(0).isEmpty())
        updateTotalTime();
}

void browser_view::UpdateTracksFinished() { m_table->UpdateData(); }

void browser_view::updateTableViewSlot() { m_table->updateTableView(); }

void browser_view::receieve_analyze_track_message()
{
    ++m_reanalysisPosition;
    StartAnalyzeTrack();
}

// ---- Mapping mode ------------------------------------------------------------

void browser_view::received_mapping_mode_changed(dj::MappingData* mapData)
{
    const MappingEditorFactory& factory = mappingEditorFactory();
    if (!factory.installed()) {
        emit dj::global_settings.mapping_mode_finished(false);
        return;
    }
    // One editor: a new request while editing restarts it.
    if (m_mappingWidget) {
        factory.restart(m_mappingWidget, mapData);
        return;
    }
    QWidget* editor = factory.create(this, mapData);
    if (!editor) {
        emit dj::global_settings.mapping_mode_finished(false);
        return;
    }
    m_splitter->hide();
    m_searchColumn->hide();
    m_mappingWidget = editor;
    layout()->addWidget(editor);
    editor->show();
}

void browser_view::received_mapping_mode_finished(bool complete)
{
    m_splitter->show();
    m_searchColumn->show();
    if (!m_mappingWidget)
        return;
    // The editor may be the sender: deleted once its signal has returned.
    QWidget* editor = m_mappingWidget;
    m_mappingWidget = nullptr;
    layout()->removeWidget(editor);
    editor->hide();
    editor->deleteLater();
    layout()->update();
    update();
    emit dj::global_settings.mapping_mode_finished(complete);
}

}  // namespace dj::view

/*
 * A table view of tracks shown through a SearchTableModel, with per-column state kept in the
 * library's settings, loads chosen by browser category, selection helpers, and drag and drop. The
 * constructor loads the stored column state before it connects the header's signals. After that,
 * each move, resize or menu toggle updates the library's column order and writes the affected
 * columns back through storeColumn. Loads pass to the model and then apply the stored visibility
 * again through showhideAllcolumns. Drags out carry the selected files as a copy; drops are
 * accepted only from this same view and reorder the library's list 0.
 */
#include "ui/browser/track_list_view.h"

#include "ui/browser/track_column_state.h"
#include "ui/browser/track_drag_data.h"

#include "library/db/playlist_database.h"
#include "library/models/search_table_model.h"
#include "library/models/types/supported_files.h"
#include "library/models/widgets/track_header_view.h"
#include "library/models/widgets/track_item_delegate.h"
#include "library/models/widgets/track_item_editor.h"

#include "app/base/block.h"
#include "app/base/folders.h"
#include "app/base/universal_separators.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtCore/QUuid>
#include <QtGui/QCursor>
#include <QtGui/QDrag>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

#include <algorithm>

namespace dj::view {

using dbase::HPlaylistDatabase;
using dbase::TrackList;
using dbase::TrackPtr;

namespace {

HPlaylistDatabase* trackLibrary() { return HPlaylistDatabase::getInstance(); }

// The settings key of a column: column 3 is "SHOWCOL3".
QString columnKey(int column) { return QStringLiteral("SHOWCOL%1").arg(column); }

const QString kBrowserGroup = QStringLiteral("BROWSER");

const char* const kHeaderMenuStyle =
    "QMenu {background:#1f1c1e;color:white;}"
    "QMenu::item{background:#1f1c1e;color:white;}"
    "QMenu::item:selected{background:qlineargradient(x1:0,y1:1,x2:1,y2:1,stop:0 #1f1c1e,stop:1 #b3b3b3);}"
    "QMenu::item:disabled{color:gray;}"
    "QMenu::indicator:non-exclusive:unchecked{image:url(:/sampler/checkbox_normal_settings.png);}"
    "QMenu::indicator:non-exclusive:checked{image:url(:/sampler/checkbox_selected_settings.png);}";

}  // namespace

// plainStyle goes to the delegate and the header and turns on alternating row colors. m_dragMark
// is a new UUID for each view, so each table knows only its own drags.
TrackListView::TrackListView(QWidget* parent, int channel, bool plainStyle)
    : QTableView(parent),
      m_channel(channel),
      m_plainStyle(plainStyle),
      m_headerMenu(std::make_unique<QMenu>()),
      m_dragMark(QUuid::createUuid().toByteArray())
{
    useDelegate(new dbase::TrackItemDelegate(this, -1, QColor(Qt::transparent), channel, plainStyle));

    // Editing starts when the current cell changes or when a selected cell is clicked.
    setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setShowGrid(false);
    // A row holds one line: a long text ends in an ellipsis rather than
    // wrapping into a second line that the row cuts in half.
    setWordWrap(false);
    setAlternatingRowColors(plainStyle);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);

    m_header = new dbase::TrackHeaderView(Qt::Horizontal, this);
    m_header->setPlainStyle(plainStyle);
    m_header->setSectionsClickable(true);
    setHorizontalHeader(m_header);
    // Row height is one line of the header font plus 4 pixels.
    verticalHeader()->setDefaultSectionSize(verticalHeader()->fontMetrics().lineSpacing() + 4);
    m_header->setContextMenuPolicy(Qt::CustomContextMenu);

    // The view is the model's parent, but the destructor detaches and deletes the model itself.
    m_model = new dbase::SearchTableModel(this, channel);
    setModel(m_model);
    setSortingEnabled(true);
    // The model's updateTable signal ends in updateTotalTime, through updateRowsCount.
    connect(m_model, &dbase::SearchTableModel::updateTable, this, &TrackListView::updateRowsCount);
    verticalHeader()->hide();
    setDragEnabled(true);

    // Loading the stored state moves and resizes sections: the header's
    // signals are connected afterwards, so loading writes nothing back.
    loadColumnState();
    showhideAllcolumns();
    connect(m_header, &QWidget::customContextMenuRequested, this, &TrackListView::OnClickHeader);
    connect(m_header, &QHeaderView::sectionMoved, this, &TrackListView::OnHeaderSectionMoved);
    connect(m_header, &QHeaderView::sectionResized, this, &TrackListView::OnHeaderSectionResized);
    // qOverload picks this class's sortByColumn(int), which shows the sort indicator and asks the
    // model to sort.
    connect(m_header, &QHeaderView::sectionClicked, this, qOverload<int>(&TrackListView::sortByColumn));
    // The menu is built after loadColumnState, so each entry's check mark starts from the stored
    // visibility.
    buildHeaderMenu();
}

TrackListView::~TrackListView()
{
    // The model goes before the delegate; the menu (no parent) last.
    setModel(nullptr);
    delete m_model;
    m_model = nullptr;
    // The delegate is removed from the view before it is deleted, so the view never holds a
    // deleted delegate.
    setItemDelegate(nullptr);
    delete m_delegate;
    m_delegate = nullptr;
}

void TrackListView::HighlightPlayingTrack(QString path)
{
    if (!path.isEmpty())
        return;
    useDelegate(new dbase::TrackItemDelegate(nullptr, -1, QColor(Qt::transparent), 0, false));
    viewport()->update();
}

// Every delegate is wired as the first one: without it a star rating edited
// through it would not be saved.
void TrackListView::useDelegate(dbase::TrackItemDelegate* delegate)
{
    connect(delegate, &dbase::TrackItemDelegate::commitData, this, &TrackListView::commitItemDelegateData);
    setItemDelegate(delegate);
    // The old delegate is deleted only after the new one is installed.
    delete m_delegate;
    m_delegate = delegate;
}

// Reads each column's stored value and checks the positions. It then sets the library's column
// order, the visibility flags, the widths and the header's section order from them.
void TrackListView::loadColumnState()
{
    HPlaylistDatabase* db = trackLibrary();
    // The library's order is emptied first. While it is empty, sortByColumn does not sort and
    // showhideAllcolumns touches no column, until the order is set again below.
    db->setColumnOrder({});
    QList<TrackColumnState> states;
    for (int column = 0; column < dbase::ColumnCount; ++column)
        states.append(parseTrackColumnState(db->GetSettingsKeyValue(columnKey(column)), column,
                                            dbase::defaultcolumnsview.value(column)));
    states = checkedTrackColumnStates(states);
    QList<int> positions;
    m_columnVisibility.clear();
    m_columnWidths.clear();
    for (const TrackColumnState& state : states) {
        positions.append(state.position);
        m_columnVisibility.append(state.visible ? 1 : 0);
        m_columnWidths.append(state.width);
    }
    db->setColumnOrder(positions);
    db->UpdateVisibleColumnList();
    // Placed by ascending position, each move leaves the ones before alone.
    QList<int> byPosition(positions.size());
    // byPosition inverts positions. The column order {2,0,1} gives {1,2,0}: column 1 goes to
    // position 0.
    for (int column = 0; column < positions.size(); ++column)
        byPosition[positions.at(column)] = column;
    // visualIndex is looked up each time, because earlier moves shift the sections after them.
    for (int position = 0; position < byPosition.size(); ++position)
        m_header->moveSection(m_header->visualIndex(byPosition.at(position)), position);
    // Widths are set by logical index, so the moves above do not change which column gets which
    // width.
    for (int column = 0; column < m_columnWidths.size(); ++column)
        m_header->resizeSection(column, m_columnWidths.at(column));
}

void TrackListView::buildHeaderMenu()
{
    // Entries follow column order, and each one carries its column in data(), which
    // toggleColumnFlag reads back.
    for (int column = 0; column < dbase::columnNames.size(); ++column) {
        QAction* action = m_headerMenu->addAction(
            QCoreApplication::translate("ActionString", dbase::columnNames.at(column).toUtf8().constData()));
        action->setCheckable(true);
        action->setData(column);
        action->setChecked(m_columnVisibility.value(column) != 0);
        connect(action, &QAction::triggered, this, &TrackListView::showhidecolumn);
    }
    m_headerMenu->setStyleSheet(QString::fromLatin1(kHeaderMenuStyle));
}

void TrackListView::storeColumn(int column)
{
    // The position comes from the library's current order, or the column's own number when the
    // order is shorter. The width falls back to the default.
    const TrackColumnState state{m_columnVisibility.value(column) != 0, trackLibrary()->columnOrder().value(column, column),
                                 m_columnWidths.value(column, kDefaultTrackColumnWidth)};
    // Written in the "visible position width" form, for example "1 3 120".
    trackLibrary()->SetSettingsKeyValues(columnKey(column), trackColumnStateText(state), kBrowserGroup);
}

void TrackListView::OnClickHeader(QPoint)
{
    // Shown at the cursor, moved 10 left and 100 up. exec blocks until an entry is chosen or the
    // menu closes.
    m_headerMenu->exec(QCursor::pos() - QPoint(10, 100));
}

void TrackListView::showhidecolumn()
{
    // sender() is the triggered menu action. Refusing to hide the last shown column, or an action
    // without a valid column, writes nothing.
    const int column = toggleColumnFlag(m_columnVisibility, qobject_cast<QAction*>(sender()));
    if (column < 0)
        return;
    storeColumn(column);
    // Hiding a column sizes it to 0, which OnHeaderSectionResized ignores, so the stored width is
    // kept.
    setColumnHidden(column, m_columnVisibility.at(column) == 0);
}

// One move shifts every section between its old and new place. So the whole order is rebuilt from
// the header's visual indexes, and every column is stored again.
void TrackListView::OnHeaderSectionMoved(int, int, int)
{
    QList<int> positions;
    for (int column = 0; column < m_columnVisibility.size(); ++column)
        positions.append(m_header->visualIndex(column));
    trackLibrary()->setColumnOrder(positions);
    trackLibrary()->UpdateVisibleColumnList();
    for (int column = 0; column < m_columnVisibility.size(); ++column)
        storeColumn(column);
    m_model->UpdateData();
}

void TrackListView::OnHeaderSectionResized(int logicalIndex, int, int newSize)
{
    // Hiding a section sizes it to 0 first: that is no width of the column.
    if (logicalIndex < 0 || logicalIndex >= m_columnWidths.size() || newSize <= 0)
        return;
    m_columnWidths[logicalIndex] = newSize;
    storeColumn(logicalIndex);
}

void TrackListView::showhideAllcolumns()
{
    // Only columns covered by the library's order are touched; with an empty order, none are.
    const qsizetype count = std::min(trackLibrary()->columnOrder().size(), m_columnVisibility.size());
    for (int column = 0; column < count; ++column)
        setColumnHidden(column, m_columnVisibility.at(column) == 0);
    clearSpans();
}

void TrackListView::sortByColumn(int column)
{
    m_header->setSortIndicatorShown(true);
    // No sort runs while the library holds no column order.
    if (!trackLibrary()->columnOrder().isEmpty())
        m_model->SortTable(column, m_header->sortIndicatorOrder());
}

void TrackListView::updateRowsCount()
{
    emit updateTotalTime();
}

// ---- Loads -------------------------------------------------------------

void TrackListView::UpdateView(QString path, dbase::CATEGORY category, QVariant data)
{
    // Each load starts scrolled to the top. The folder-like categories and the two listed numbers
    // filter by the folder in path. The group categories at the end clear the request tag and
    // empty the table instead.
    scrollToTop();
    switch (int(category)) {
    case dbase::CATEGORY_computer:
    case dbase::CATEGORY_desktop:
    case dbase::CATEGORY_folder:
    case dbase::CATEGORY_favourite_folder:
    case 13:
    case 24:
        m_model->filterDir(path);
        showhideAllcolumns();
        break;
    case dbase::CATEGORY_itunes_playlist: {
        // An iTunes playlist's tracks come in data as a TrackList; path is not used.
        TrackList tracks = data.value<TrackList>();
        ReplaceTracks(tracks);
        break;
    }
    case dbase::CATEGORY_playlist_file:
        m_model->LoadPlaylist(path);
        showhideAllcolumns();
        break;
    case dbase::CATEGORY_most_played: filterMostPlayed(); break;
    case dbase::CATEGORY_last_added: filterRecentlyAdded(); break;
    case dbase::CATEGORY_one_genre: filterGenres(path); break;
    case dbase::CATEGORY_history_period: filterHistory(path); break;
    case dbase::CATEGORY_all_songs: filterAllSongs(); break;
    case dbase::CATEGORY_all_samples: filterAllSamples(); break;
    case dbase::CATEGORY_one_artist: filterArtists(path); break;
    case dbase::CATEGORY_mix: filterRecordings(); break;
    case dbase::CATEGORY_samples: filterLoopSamples(); break;
    case dbase::CATEGORY_top_rated:
        m_model->filterTopRated();
        showhideAllcolumns();
        break;
    case dbase::CATEGORY_my_party:
        // The party category always loads the playlist at get_party_playlist_path(), whatever path
        // holds.
        m_model->LoadPlaylist(get_party_playlist_path());
        showhideAllcolumns();
        break;
    case dbase::CATEGORY_history:
    case dbase::CATEGORY_itunes:
    case dbase::CATEGORY_playlists:
    case dbase::CATEGORY_genre:
    case dbase::CATEGORY_sound_libraries:
    case dbase::CATEGORY_recordings:
    case dbase::CATEGORY_artist:
    case dbase::CATEGORY_explorer:
        trackLibrary()->m_loadRequestTag.clear();
        m_model->clearPlaylist();
        break;
    // Any other category is only logged, and the table keeps what it showed.
    default: qDebug() << "unhandeled category" << int(category); break;
    }
}

void TrackListView::ReplaceTracks(TrackList& tracks)
{
    const Block block("void dj::view::TrackListView::ReplaceTracks(dj::dbase::TrackList&)");
    m_model->ReplaceTracks(tracks);
    showhideAllcolumns();
}

void TrackListView::filterDir(QString folder)
{
    const Block block("void dj::view::TrackListView::filterDir(QString)");
    m_model->filterDir(folder);
}

void TrackListView::filterArtists(QString artist)
{
    const Block block("void dj::view::TrackListView::filterArtists(QString)");
    m_model->filterArtists(artist);
    showhideAllcolumns();
}

void TrackListView::filterGenres(QString genre)
{
    const Block block("void dj::view::TrackListView::filterGenres(QString)");
    m_model->filterGenres(genre);
    showhideAllcolumns();
}

void TrackListView::filterAllSongs()
{
    const Block block("void dj::view::TrackListView::filterAllSongs()");
    m_model->filterAllSongs();
    showhideAllcolumns();
}

void TrackListView::filterAllSamples()
{
    const Block block("void dj::view::TrackListView::filterAllSamples()");
    m_model->filterAllSamples();
    showhideAllcolumns();
}

void TrackListView::filterRecordings()
{
    const Block block("void dj::view::TrackListView::filterRecordings()");
    m_model->filterRecordings();
    showhideAllcolumns();
}

void TrackListView::filterLoopSamples()
{
    const Block block("void dj::view::TrackListView::filterLoopSamples()");
    m_model->filterLoopSamples();
    showhideAllcolumns();
}

void TrackListView::filterHistory(QString period)
{
    const Block block("void dj::view::TrackListView::filterHistory(QString)");
    m_model->filterHistory(period);
    showhideAllcolumns();
}

void TrackListView::filterRecentlyAdded()
{
    const Block block("void dj::view::TrackListView::filterRecentlyAdded()");
    m_model->filterRecentlyAdded();
    showhideAllcolumns();
}

void TrackListView::filterMostPlayed()
{
    const Block block("void dj::view::TrackListView::filterMostPlayed()");
    m_model->filterMostPlayed();
    showhideAllcolumns();
}

void TrackListView::filterTopRated()
{
    m_model->filterTopRated();
    showhideAllcolumns();
}

void TrackListView::LoadPlaylist(QString path)
{
    const Block block("void dj::view::TrackListView::LoadPlaylist(QString)");
    m_model->LoadPlaylist(path);
    showhideAllcolumns();
}

void TrackListView::filterPlaylist(QString id)
{
    m_model->filterPlaylist(id);
    showhideAllcolumns();
}

void TrackListView::updateTableView()
{
    m_model->updateTableView();
    showhideAllcolumns();
}

void TrackListView::UpdateData() { m_model->UpdateData(); }

void TrackListView::UpdateData(TrackList tracks) { m_model->UpdateData(tracks); }

void TrackListView::SearchTrack(QString text, int mask) { m_model->SearchTrack(text, mask); }

void TrackListView::prepareSearch() { m_model->prepareSearch(); }

void TrackListView::SmartAdvise(QString const& path, dj::UIChannelIdEnum deck) { m_model->SmartAdvise(path, deck); }

// ---- Rows --------------------------------------------------------------

QList<int> TrackListView::selectedRows() const
{
    // Row numbers of fully selected rows, in the selection model's order; empty when there is no
    // selection model.
    QList<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.append(index.row());
    return rows;
}

QModelIndexList TrackListView::GetSelectedIndexes() const
{
    return selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
}

QModelIndexList TrackListView::GetVisibleIndexes() const
{
    // The column 0 index of each row that is not hidden, from top to bottom.
    QModelIndexList indexes;
    const int rows = m_model->rowCount();
    for (int row = 0; row < rows; ++row) {
        if (!isRowHidden(row))
            indexes.append(m_model->index(row, 0));
    }
    return indexes;
}

QModelIndex TrackListView::GetSongToMixIndex(dj::UIChannelIdEnum deck, bool best)
{
    // Without best, the current index is used, whatever its column. With best, the model picks a
    // row for deck, and a negative row gives an invalid index.
    if (!best)
        return selectionModel() ? selectionModel()->currentIndex() : QModelIndex();
    const int row = m_model->getBestTrackForMix(deck);
    return row >= 0 ? m_model->index(row, 0) : QModelIndex();
}

// The next listed row after row, or before it when backwards; at either end the same row's index
// comes back. With rows 0 to 4 and row 3 hidden, going forwards from 2 gives 4, and from 4 gives
// 4.
QModelIndex TrackListView::GetTargetIndex(int row, bool backwards) const
{
    const int rows = m_model->rowCount();
    const bool listed = row >= 0 && row < rows && !isRowHidden(row);
    if (!listed) {
        // An absent row sits before every row: forwards gives the first one.
        if (!backwards) {
            for (int next = 0; next < rows; ++next) {
                if (!isRowHidden(next))
                    return m_model->index(next, 0);
            }
        }
        // Going backwards from an absent row, or forwards with no row shown, ends at the model's
        // index for row itself.
        return m_model->index(row, 0);
    }
    const int step = backwards ? -1 : 1;
    for (int next = row + step; next >= 0 && next < rows; next += step) {
        if (!isRowHidden(next))
            return m_model->index(next, 0);
    }
    return m_model->index(row, 0);
}

// Makes the lowest selected row current and selects it alone. When that row is past the end, the
// last row is used instead: lowest 5 with 3 rows gives row 2, and an empty model gives max(0, -1)
// = 0.
void TrackListView::removeSelection()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    const int lowest = *std::min_element(rows.cbegin(), rows.cend());
    const int count = m_model->rowCount();
    const int target = std::max(0, lowest < count ? lowest : count - 1);
    const QModelIndex index = m_model->index(target, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// ---- Playlist edits ----------------------------------------------------

QString TrackListView::createPlaylist(QString name, int format, bool allVisible)
{
    // allVisible passes every listed row instead of the selection.
    return m_model->createPlaylist(name, format, allVisible ? GetVisibleIndexes() : GetSelectedIndexes());
}

// m_lastKeyControl tells the model whether the last key pressed was Control itself.
void TrackListView::RemoveItem() { m_model->RemoveItem(selectedRows(), m_lastKeyControl); }

void TrackListView::RemoveAllItems()
{
    QList<int> rows;
    // Every model row, hidden or not.
    for (int row = 0; row < m_model->rowCount(); ++row)
        rows.append(row);
    m_model->RemoveItem(rows, m_lastKeyControl);
}

void TrackListView::RemoveDuplicateItems() { m_model->RemoveDuplicateItems(); }

void TrackListView::shuffle() { m_model->shuffle(); }

void TrackListView::clearPlaylist() { m_model->clearPlaylist(); }

void TrackListView::renamePlaylist(QString oldName, QString newName) { m_model->renamePlaylist(oldName, newName); }

void TrackListView::deletePlaylist(QString path) { m_model->deletePlaylist(path); }

// ---- Mouse and keys ----------------------------------------------------

void TrackListView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressPosition = event->position().toPoint();
    QTableView::mousePressEvent(event);
}

void TrackListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The index under the pointer is invalid over empty space; the base handler is not called.
    emit doubleClicked(indexAt(event->position().toPoint()));
}

QMimeData* TrackListView::selectionDragData() const
{
    QStringList paths;
    // The paths follow the order of selectedRows, and the drag data carries this view's
    // m_dragMark.
    for (int row : selectedRows())
        paths.append(m_model->index(row, 0).data(dbase::SearchTableModel::PathRole).toString());
    return trackDragMimeData(paths, m_dragMark);
}

void TrackListView::mouseMoveEvent(QMouseEvent* event)
{
    // A drag starts only over a row and once startsTrackDrag's distance is passed; any other move
    // stops here without reaching the base handler.
    if (!indexAt(event->position().toPoint()).isValid() || !startsTrackDrag(event, m_pressPosition))
        return;
    execTrackCopyDrag(this, selectionDragData());
}

void TrackListView::keyPressEvent(QKeyEvent* event)
{
    // Set on every key, so any key other than Control clears it.
    m_lastKeyControl = event->key() == Qt::Key_Control;
    if (event->matches(QKeySequence::Delete)) {
        removeSelection();
        event->accept();
        return;
    }
    // Return is accepted and stops here, reaching neither the base view nor the parent.
    if (event->key() == Qt::Key_Return) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

int TrackListView::sizeHintForRow(int) const
{
    const QFont& shown = font();
    // The font's point size, or its pixel size when no point size is set, plus 2: a 10-point font
    // gives 12.
    return (shown.pointSize() > 0 ? shown.pointSize() : shown.pixelSize()) + 2;
}

// Empty, so the base view's own drag never runs; drags start in mouseMoveEvent.
void TrackListView::startDrag(Qt::DropActions) {}

// ---- Drops -------------------------------------------------------------

bool TrackListView::carriesFiles(const QDropEvent* event)
{
    // Both hasUrls and a non-empty URL list are required.
    return event->mimeData()->hasUrls() && !event->mimeData()->urls().isEmpty();
}

bool TrackListView::startedHere(const QDropEvent* event) const
{
    // A drop counts as this view's own when its source is this view or its data carries this
    // view's mark.
    return event->source() == this || trackDragSourceMark(event->mimeData()) == m_dragMark;
}

void TrackListView::dragEnterEvent(QDragEnterEvent* event)
{
    if (carriesFiles(event) && startedHere(event)) {
        event->acceptProposedAction();
        return;
    }
    event->ignore();
}

void TrackListView::dragMoveEvent(QDragMoveEvent* event)
{
    if (carriesFiles(event) && startedHere(event)) {
        event->acceptProposedAction();
        return;
    }
    event->ignore();
}

void TrackListView::dragLeaveEvent(QDragLeaveEvent* event)
{
    // Leaving is accepted with no other effect.
    event->accept();
}

void TrackListView::dropEvent(QDropEvent* event)
{
    if (!carriesFiles(event) || !startedHere(event)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    reorderDropped(event->mimeData()->urls(), event->position().toPoint());
}

// Maps a shown row to its index in the library's list. The same index is used when the track there
// matches, otherwise the first match from indexOf. The result is -1 when the row has no track, and
// indexOf's -1 when the track is not in the list.
int TrackListView::mainListPosition(int row, const TrackList& mainList) const
{
    const TrackPtr shown = m_model->index(row, 0).data(dbase::SearchTableModel::TrackRole).value<TrackPtr>();
    if (!shown)
        return -1;
    if (row < mainList.size() && mainList.at(row) == shown)
        return row;
    return int(mainList.indexOf(shown));
}

// Moves the dropped tracks in the library's list 0 to start at the row under the drop point, in
// the dragged order. Each track is taken out and put back at target + i, clamped to the list. With
// list A B C D, dropping D then B over B (target 1): removing D gives A B C, inserting at 1 gives
// A D B C; removing B gives A D C, inserting at 2 gives A D B C.
void TrackListView::reorderDropped(const QList<QUrl>& urls, const QPoint& dropPoint)
{
    HPlaylistDatabase* db = trackLibrary();
    TrackList list = db->trackList(0);
    const QModelIndex under = indexAt(dropPoint);
    int target = under.isValid() ? mainListPosition(under.row(), list) : -1;
    if (target < 0)
        target = int(list.size());  // below the last row: to the end
    for (int i = 0; i < urls.size(); ++i) {
        const QString path = toUniversalSeparators(urls.at(i).toLocalFile());
        // Files that are not tracks or not in the library are skipped, but they still advance i,
        // so later tracks land one place further on.
        if (!dbase::isTrack(path))
            continue;
        const TrackPtr track = db->m_allTracksValue(path);
        if (!track)
            continue;
        list.removeOne(track);
        list.insert(std::clamp(qsizetype(target) + i, qsizetype(0), list.size()), track);
    }
    // The new order is stored, and list 0's automix and current playlist are updated, before the
    // model refreshes.
    db->setTrackList(0, list);
    db->UpdateAutomixTracks(0);
    db->UpdateCurrentPlaylist(0);
    m_model->UpdateData();
}

// ---- Ratings -----------------------------------------------------------

void TrackListView::commitItemDelegateData(QWidget* editor)
{
    auto* stars = qobject_cast<dbase::TrackItemEditor*>(editor);
    // Only the star editor is handled here; other editors commit nothing.
    if (!stars)
        return;
    const QString path = stars->index().data(dbase::SearchTableModel::PathRole).toString();
    const TrackPtr track = trackLibrary()->m_allTracksValue(path);
    if (!track)
        return;
    // The rating is stored as the text of the star count, such as "4", and the track is queued for
    // saving.
    track->setColumn(dbase::COLUMN_rating, QString::number(stars->trackItemPainter().stars()));
    trackLibrary()->UpdateTracksToSave({track});
}

}  // namespace dj::view

#include "moc_track_list_view.cpp"

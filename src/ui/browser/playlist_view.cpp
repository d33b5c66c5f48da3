/*
 * PlaylistView is a table over a PlaylistTableModel that it creates itself. At construction, the
 * column flags are read from the library settings, applied to the columns and mirrored in a
 * checkable header menu, and each menu toggle stores its flag back. Edits, sorts and drops are
 * handed to the model and followed by resizeRowsToContents. The playing row is shown by installing
 * a new TrackItemDelegate that the view owns. Drags carry a random mark per view, so a drop can
 * tell a reorder from an import.
 */
#include "ui/browser/playlist_view.h"

#include "ui/browser/track_column_state.h"
#include "ui/browser/track_drag_data.h"

#include "library/db/playlist_database.h"
#include "library/models/playlist_table_model.h"
#include "library/models/widgets/track_item_delegate.h"

#include "app/vocabulary/vocabulary.h"

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtCore/QUuid>
#include <QtGui/QCursor>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QMenu>

#include <algorithm>

namespace dj::view {

namespace {

using dj::dbase::HPlaylistDatabase;

// For example, column 3 gives the key "SHOWTMPCOL3".
QString tempColumnKey(int column) { return QStringLiteral("SHOWTMPCOL%1").arg(column); }

const QString kTempColumnGroup = QStringLiteral("BROWSER");
const QColor kPlayingColour = QColor::fromRgb(16, 78, 139, 255);

// Missing, empty and unreadable values all read as 0: hidden.
int storedFlag(int column)
{
    return HPlaylistDatabase::getInstance()->GetSettingsKeyValue(tempColumnKey(column)).toInt();
}

bool carriesUrls(const QDropEvent* event)
{
    // The tests run in order, so missing mime data is never read further; a URL list that is
    // present but empty is refused as well.
    return event->mimeData() && event->mimeData()->hasUrls() && !event->mimeData()->urls().isEmpty();
}

// A drop of files ends as a copy. A drag that offers Move alone is refused:
// accepting it would let its source remove the files.
// Accepted as a copy, or refused; true when accepted.
bool acceptAsCopy(QDropEvent* event)
{
    if (!carriesUrls(event) || !(event->possibleActions() & Qt::CopyAction)) {
        event->ignore();
        return false;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

}  // namespace

PlaylistView::PlaylistView(QWidget* parent)
    : QTableView(parent), m_headerMenu(std::make_unique<QMenu>()), m_dragMark(QUuid::createUuid().toByteArray())
{
    setEditTriggers(QAbstractItemView::SelectedClicked);
    setState(QAbstractItemView::EditingState);
    setSortingEnabled(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setShowGrid(false);
    setAlternatingRowColors(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);

    horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(horizontalHeader(), &QWidget::customContextMenuRequested, this, &PlaylistView::OnClickHeader);
    // Each section click sorts the model by that column, in the sort order the header's indicator
    // shows at that moment.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, qOverload<int>(&PlaylistView::sortByColumn));

    m_model = new dbase::PlaylistTableModel(this);
    setModel(m_model);
    resizeRowsToContents();
    verticalHeader()->hide();
    setDragEnabled(true);

    // There is one flag per name in dbase::columnNames, in column order. The header menu is built
    // after the flags so that its check marks match them.
    for (int column = 0; column < dbase::columnNames.size(); ++column)
        m_columnVisibility.append(storedFlag(column));
    showhideAllcolumns();
    buildHeaderMenu();
}

PlaylistView::~PlaylistView()
{
    // The delegate is detached from the view before it is destroyed, so the view never holds a
    // pointer to a deleted delegate.
    setItemDelegate(nullptr);
    m_delegate.reset();
}

void PlaylistView::buildHeaderMenu()
{
    for (int column = 0; column < dbase::columnNames.size(); ++column) {
        QAction* action = m_headerMenu->addAction(dbase::columnNames.at(column));
        action->setCheckable(true);
        action->setData(column);
        action->setChecked(m_columnVisibility.value(column) != 0);
        connect(action, &QAction::triggered, this, &PlaylistView::showhidecolumn);
    }
    m_headerMenu->addSeparator();
    m_headerMenu->addAction(tr("Order..."));
}

// ---- Columns -----------------------------------------------------------

void PlaylistView::showhideAllcolumns()
{
    const bool anyShown =
        std::any_of(m_columnVisibility.cbegin(), m_columnVisibility.cend(), [](int flag) { return flag != 0; });
    // With every flag zero, the Absolute Path column is forced visible; for example, a library
    // with no stored keys shows only that column. The size check guards against a flag list too
    // short to hold that column.
    if (!anyShown && m_columnVisibility.size() > dbase::COLUMN_absolute_path)
        m_columnVisibility[dbase::COLUMN_absolute_path] = 1;  // shown, not stored
    for (int column = 0; column < m_columnVisibility.size(); ++column)
        setColumnHidden(column, m_columnVisibility.at(column) == 0);
    horizontalHeader()->setStretchLastSection(true);
    clearSpans();
}

void PlaylistView::showhidecolumn()
{
    const int column = toggleColumnFlag(m_columnVisibility, qobject_cast<QAction*>(sender()));
    // A negative result leaves both the settings and the columns untouched.
    if (column < 0)
        return;
    // The flag is stored as "1" or "0" under the column's key in group BROWSER, so the next view
    // reads it back in its constructor.
    HPlaylistDatabase::getInstance()->SetSettingsKeyValues(
        tempColumnKey(column), m_columnVisibility.at(column) != 0 ? QStringLiteral("1") : QStringLiteral("0"),
        kTempColumnGroup);
    setColumnHidden(column, m_columnVisibility.at(column) == 0);
}

void PlaylistView::OnClickHeader(QPoint)
{
    // The menu opens 10 pixels left of and 100 pixels above the cursor rather than at the passed
    // header position; exec() blocks until the menu closes.
    m_headerMenu->exec(QCursor::pos() - QPoint(10, 100));
    resizeRowsToContents();
}

void PlaylistView::sortByColumn(int column)
{
    m_model->SortTable(column, horizontalHeader()->sortIndicatorOrder());
    resizeRowsToContents();
}

// ---- List edits --------------------------------------------------------

QList<int> PlaylistView::selectedRows() const
{
    QList<int> rows;
    // Without a selection model the result is an empty list.
    if (!selectionModel())
        return rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.append(index.row());
    return rows;
}

void PlaylistView::shuffle()
{
    m_model->shuffle();
    resizeRowsToContents();
}

void PlaylistView::clear()
{
    m_model->clear();
    resizeRowsToContents();
}

void PlaylistView::RemoveItem()
{
    // The Control flag is whatever the last key press left, and it is passed to the model together
    // with the rows.
    m_model->RemoveItem(selectedRows(), m_lastKeyControl);
    resizeRowsToContents();
}

void PlaylistView::RemoveDuplicateItems()
{
    m_model->RemoveDuplicateItems();
    resizeRowsToContents();
}

void PlaylistView::RemovedPlayedItems()
{
    m_model->RemovePlayedTracks();
    resizeRowsToContents();
}

QModelIndex PlaylistView::GetSongToMixIndex() const
{
    return selectionModel() ? selectionModel()->currentIndex() : QModelIndex();
}

int PlaylistView::sizeHintForRow(int) const
{
    const QFont& shown = font();
    // A font set in pixels reports a point size of -1, so its pixel size is used instead; for
    // example, a 9 pt font gives rows of 11.
    return (shown.pointSize() > 0 ? shown.pointSize() : shown.pixelSize()) + 2;
}

// ---- Mouse and keys ----------------------------------------------------

void PlaylistView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressPosition = event->position().toPoint();
    QTableView::mousePressEvent(event);
}

void PlaylistView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // A double click outside any row sets -1 and removes the highlight. The base handler is not
    // called, and the signal is emitted here instead.
    m_playingRow = index.isValid() ? index.row() : -1;
    m_model->ManagePlayedTracks(m_playingRow);
    emit doubleClicked(index);
    drawAsPlaying(m_playingRow, kPlayingColour);
}

void PlaylistView::HighlightPlayingTrack(QString path)
{
    if (path.isEmpty())
        drawAsPlaying(-1, QColor(Qt::transparent));
}

void PlaylistView::drawAsPlaying(int row, const QColor& colour)
{
    m_playingRow = row;
    auto playing = std::make_unique<dbase::TrackItemDelegate>(nullptr, row, colour, 0, false);
    // The new delegate is installed before the move releases the old one, so the view never points
    // at a freed delegate.
    setItemDelegate(playing.get());
    m_delegate = std::move(playing);  // the previous one goes
    viewport()->update();
}

QMimeData* PlaylistView::selectionDragData() const
{
    QStringList paths;
    for (int row : selectedRows())
        paths.append(m_model->index(row, 0).data(dbase::PlaylistTableModel::PathRole).toString());
    return trackDragMimeData(paths, m_dragMark);
}

bool PlaylistView::startedHere(const QDropEvent* event) const
{
    return event->source() == this || trackDragSourceMark(event->mimeData()) == m_dragMark;
}

void PlaylistView::mouseMoveEvent(QMouseEvent* event)
{
    // The base handler is not called, so dragging the mouse never extends the selection. A drag
    // starts only when startsTrackDrag approves this event and the recorded press position.
    if (startsTrackDrag(event, m_pressPosition))
        execTrackCopyDrag(this, selectionDragData());
}

void PlaylistView::keyPressEvent(QKeyEvent* event)
{
    // Only the last key counts: any key other than Control clears the flag again.
    m_lastKeyControl = event->key() == Qt::Key_Control;
    event->accept();
}

// ---- Drops -------------------------------------------------------------

void PlaylistView::dragEnterEvent(QDragEnterEvent* event)
{
    // Accepting on enter and on every move is what lets the drop arrive at dropEvent.
    acceptAsCopy(event);
}

void PlaylistView::dragMoveEvent(QDragMoveEvent* event)
{
    acceptAsCopy(event);
}

void PlaylistView::dropEvent(QDropEvent* event)
{
    if (!acceptAsCopy(event))
        return;
    const QList<QUrl> urls = event->mimeData()->urls();
    // A reorder is known by the drag's source (or its mark), not by its
    // action.
    if (startedHere(event))
        m_model->AddTempTrack(urls, true, rowAt(event->position().toPoint().y()));
    else
        m_model->AddTempTrack(urls, false, -1);
    resizeRowsToContents();
}

}  // namespace dj::view

#include "moc_playlist_view.cpp"

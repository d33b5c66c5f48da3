// Drags out of the track table, drops into it (the reorder) and the star
// ratings it saves.
#include "track_list_view_fixture.h"

#include "ui/browser/track_drag_data.h"

#include "library/db/save_to_database_thread.h"
#include "library/models/widgets/track_item_delegate.h"
#include "library/models/widgets/track_item_editor.h"

#include <QtCore/QMimeData>
#include <QtCore/QMutex>
#include <QtCore/QTimer>
#include <QtGui/QDrag>
#include <QtWidgets/QApplication>

namespace browser_test {
namespace {

// What the first started drag carried: its actions, default action, URLs and text.
struct StartedDrag {
    bool seen = false;
    Qt::DropActions actions;
    Qt::DropAction defaultAction = Qt::IgnoreAction;
    QList<QUrl> urls;
    QString text;
};

// Only the first drag is kept. A null drag means none has started yet, since findChild finds none.
void record(StartedDrag& started, QDrag* drag)
{
    if (started.seen || !drag)
        return;
    started.seen = true;
    started.actions = drag->supportedActions();
    started.defaultAction = drag->defaultAction();
    started.urls = drag->mimeData()->urls();
    started.text = drag->mimeData()->text();
}

TEST_F(TrackListViewTest, ADragCarriesTheSelectedFilesAndOffersCopyOnly)
{
    TrackList tracks;
    for (int n = 0; n < 6; ++n)
        tracks.append(knownTrack(QStringLiteral("T%1").arg(n), {}, QStringLiteral(".live.mp3")));
    show(tracks);
    makeTable();
    // Control clicks on rows 4, 1 and 2; selectedRows() keeps that click order and not the row
    // order.
    for (int row : {4, 1, 2})
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ControlModifier, cellCentre(row));
    ASSERT_EQ(table->selectedRows(), (QList<int>{4, 1, 2}));

    // The URLs follow the selection order, and the text is the Title of the first selected track.
    const QList<QUrl> expected = {QUrl::fromLocalFile(path(tracks[4])), QUrl::fromLocalFile(path(tracks[1])),
                                  QUrl::fromLocalFile(path(tracks[2]))};
    std::unique_ptr<QMimeData> data(table->selectionDragData());
    EXPECT_EQ(data->urls(), expected);
    EXPECT_EQ(data->text(), QStringLiteral("T4"));

    // A press on a selected row and a move past the drag distance start the
    // drag (answered here, inside or after its loop).
    StartedDrag started;
    // The drag may run its own loop inside the move event, so a 5 ms timer looks for it from
    // within that loop. Cancelling it lets the move event return.
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        record(started, table->findChild<QDrag*>());
        if (started.seen)
            QDrag::cancel();
    });
    watcher.start(5);
    const QPoint from = cellCentre(1);
    // The move goes 5 px past the platform's drag distance, so it is sure to start a drag.
    const QPoint to = from + QPoint(QApplication::startDragDistance() + 5, 3);
    QMouseEvent press(QEvent::MouseButtonPress, from, table->viewport()->mapToGlobal(from), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(table->viewport(), &press);
    QMouseEvent move(QEvent::MouseMove, to, table->viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(table->viewport(), &move);
    // Also looked for after the move returns, for a drag that ended before the timer fired.
    record(started, table->findChild<QDrag*>());
    watcher.stop();
    ASSERT_TRUE(started.seen);
    EXPECT_EQ(started.actions, Qt::DropActions(Qt::CopyAction));
    EXPECT_EQ(started.urls, expected);
    EXPECT_EQ(started.text, QStringLiteral("T4"));
    // The press on an already selected row left the three-row selection as it was.
    EXPECT_EQ(table->selectedRows(), (QList<int>{4, 1, 2}));
}

// Sends a drop of `data` at `point` of the viewport; true when accepted.
bool drop(dj::view::TrackListView* table, const QMimeData* data, QPoint point)
{
    // Both events offer Copy. The drop must be accepted exactly when the enter was, which the
    // expectation below checks.
    QDragEnterEvent enter(point, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(table->viewport(), &enter);
    const bool entered = enter.isAccepted();
    QDropEvent dropped(point, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(table->viewport(), &dropped);
    EXPECT_EQ(entered, dropped.isAccepted());
    return dropped.isAccepted();
}

TEST_F(TrackListViewTest, RowsDroppedInsideTheTableMoveThere)
{
    const TrackPtr a = knownTrack(QStringLiteral("A"));
    const TrackPtr b = knownTrack(QStringLiteral("B"));
    const TrackPtr c = knownTrack(QStringLiteral("C"));
    const TrackPtr d = knownTrack(QStringLiteral("D"));
    const TrackList start = {a, b, c, d};
    makeTable();
    auto dragRow = [this](int row) {
        table->selectionModel()->select(table->model()->index(row, 0),
                                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return std::unique_ptr<QMimeData>(table->selectionDragData());
    };
    // A point well below the rows of a 400 px high table; each case first asserts that the last
    // row ends above it.
    const QPoint belowTheRows(40, 300);

    struct Case {
        const char* name;
        int dragged;          // row of the shown rows
        int dropRow;          // -1: below the last row
        TrackList searchShown;  // empty: no search
        TrackList expected;
    };
    const Case cases[] = {
        {"onto row 1", 2, 1, {}, {a, c, b, d}},
        {"below the last row", 0, -1, {}, {b, c, d, a}},
        {"onto a search row", 1, 0, {c, d}, {a, b, d, c}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case starts again from a, b, c, d, since the previous drop reordered the list.
        show(start);
        if (!k.searchShown.isEmpty())
            table->trackModel()->showSearchResult(k.searchShown, QStringLiteral("x"));
        ASSERT_LT(table->visualRect(table->model()->index(table->model()->rowCount() - 1, 0)).bottom(),
                  belowTheRows.y());
        auto data = dragRow(k.dragged);
        EXPECT_TRUE(drop(table.get(), data.get(), k.dropRow < 0 ? belowTheRows : cellCentre(k.dropRow)));
        EXPECT_EQ(library()->trackList(0), k.expected);
    }
}

TEST_F(TrackListViewTest, DropsFromElsewhereOrWithoutFilesAreRefused)
{
    const TrackList start = knownTracks(4);
    show(start);
    makeTable();
    // Drag data made by trackDragMimeData from the path of a listed track is still refused.
    std::unique_ptr<QMimeData> foreign(dj::view::trackDragMimeData({path(start[3])}));
    EXPECT_FALSE(drop(table.get(), foreign.get(), cellCentre(0)));
    QMimeData text;
    text.setText(path(start[3]));
    EXPECT_FALSE(drop(table.get(), &text, cellCentre(0)));
    // The table's own data without files.
    table->selectionModel()->clearSelection();
    std::unique_ptr<QMimeData> empty(table->selectionDragData());
    EXPECT_FALSE(drop(table.get(), empty.get(), cellCentre(0)));
    // None of the three drops changed the list.
    EXPECT_EQ(library()->trackList(0), start);
}

// The tracks the save worker wrote, by Absolute Path.
QMutex savedMutex;
QStringList savedPaths;

// Records the Absolute Path of each track at the BeforeWrite point only; other points and null
// tracks are ignored.
void recordSave(dj::dbase::SaveToDatabaseThread*, dj::dbase::SaveToDatabaseThread::HookPoint point,
                const TrackPtr& track)
{
    if (point != dj::dbase::SaveToDatabaseThread::HookPoint::BeforeWrite || !track)
        return;
    const QMutexLocker lock(&savedMutex);
    savedPaths.append(track->column(COLUMN_absolute_path));
}

// A copy taken under the lock.
QStringList saved()
{
    const QMutexLocker lock(&savedMutex);
    return savedPaths;
}

// Opens the rating editor of `row` by a click on its cell and clicks its third star.
void rateThreeStars(QTableView& table, int row, QPoint cell)
{
    // The click on the rating cell opens the editor as the cell's index widget; without it the
    // assertion below fails.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, cell);
    auto* editor =
        qobject_cast<dj::dbase::TrackItemEditor*>(table.indexWidget(table.model()->index(row, COLUMN_rating)));
    ASSERT_NE(editor, nullptr);
    QTest::mouseMove(editor, QPoint(40, 4));
    QTest::mouseClick(editor, Qt::LeftButton, {}, QPoint(40, 4));
    // Runs pending deferred deletes, so an editor closed by the click is destroyed before the next
    // step.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(TrackListViewTest, ARatingClickedInTheTableIsSavedOnce)
{
    const TrackPtr known = knownTrack(QStringLiteral("Known"), {{COLUMN_rating, QStringLiteral("1")}});
    // A track that is not put into the library's known tracks, unlike knownTrack().
    auto stranger = TrackPtr::create(true);
    stranger->setColumn(COLUMN_title, QStringLiteral("Stranger"));
    stranger->setColumn(COLUMN_absolute_path, QDir::homePath() + QStringLiteral("/music/Stranger.mp3"));
    stranger->setColumn(COLUMN_rating, QStringLiteral("1"));
    {
        const QMutexLocker lock(&savedMutex);
        savedPaths.clear();
    }
    dj::dbase::SaveToDatabaseThread::setHook(&recordSave);
    show({known, stranger});
    makeTable();
    // Rating is shown and scrolled into view so that its cells can be clicked.
    table->setColumnHidden(COLUMN_rating, false);
    table->scrollTo(table->model()->index(0, COLUMN_rating));

    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        rateThreeStars(*table, row, cellCentre(row, COLUMN_rating));
    }
    EXPECT_EQ(known->column(COLUMN_rating), QStringLiteral("3"));
    // Waits up to 120000 ms for the library's saves to finish before reading what was written.
    EXPECT_TRUE(QTest::qWaitFor([] { return library()->savesSettled(); }, 120000));
    // Exactly one write, for the known track; the stranger's rating is not saved.
    EXPECT_EQ(saved(), QStringList{path(known)});
    dj::dbase::SaveToDatabaseThread::setHook(nullptr);
}

// A named track changes nothing. The empty path puts in a delegate that
// highlights no row, and a rating edited through it is still saved.
TEST_F(TrackListViewTest, HighlightingTheEmptyPathReplacesTheDelegateAndRatingsStillSave)
{
    const TrackPtr known = knownTrack(QStringLiteral("Known"), {{COLUMN_rating, QStringLiteral("1")}});
    {
        const QMutexLocker lock(&savedMutex);
        savedPaths.clear();
    }
    dj::dbase::SaveToDatabaseThread::setHook(&recordSave);
    show({known});
    makeTable();
    auto* first = table->GetTrackItemDelagate();
    // A named path leaves the same delegate in place.
    table->HighlightPlayingTrack(path(known));
    EXPECT_EQ(table->GetTrackItemDelagate(), first);
    table->HighlightPlayingTrack(QString());
    auto* replaced = table->GetTrackItemDelagate();
    EXPECT_NE(replaced, first);
    EXPECT_EQ(table->itemDelegate(), replaced);
    // The delegate made for the empty path has no parent and a playlistKey of 0, and the table
    // uses it as its item delegate.
    EXPECT_EQ(replaced->parent(), nullptr);
    EXPECT_EQ(replaced->playlistKey(), 0);

    table->setColumnHidden(COLUMN_rating, false);
    table->scrollTo(table->model()->index(0, COLUMN_rating));
    // The same click path as the test above, now through the replaced delegate.
    rateThreeStars(*table, 0, cellCentre(0, COLUMN_rating));
    EXPECT_EQ(known->column(COLUMN_rating), QStringLiteral("3"));
    EXPECT_TRUE(QTest::qWaitFor([] { return library()->savesSettled(); }, 120000));
    EXPECT_EQ(saved(), QStringList{path(known)});
    dj::dbase::SaveToDatabaseThread::setHook(nullptr);
}

}  // namespace
}  // namespace browser_test

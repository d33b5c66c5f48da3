// The temporary playlist table: its stored columns, drops from outside and
// from itself, its drags, the playing row and its deaf keys. Offscreen,
// over a real library in the test's HOME, with Qt's model checker on the
// table's model.
#include "ui/browser/playlist_view.h"

#include "browser_library_fixture.h"

#include "library/models/playlist_table_model.h"

#include <QtCore/QDir>
#include <QtCore/QMimeData>
#include <QtCore/QTimer>
#include <QtGui/QDrag>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

#include <memory>

namespace browser_test {
namespace {

using namespace dj::dbase;

// Builds a fresh shown table per test, over the fixture's library, with Qt's model checker
// watching its model.
class PlaylistViewTest : public BrowserLibraryTest {
protected:
    void TearDown() override
    {
        // The checker goes first because it watches the view's model. The view then goes before
        // the library fixture is torn down.
        tester.reset();
        view.reset();
        BrowserLibraryTest::TearDown();
    }

    dj::view::PlaylistView* makeView()
    {
        // Drops the old checker before the old view and its model are replaced.
        tester.reset();
        view = std::make_unique<dj::view::PlaylistView>(nullptr);
        // Warning mode reports model faults as warnings instead of failing at once.
        tester = std::make_unique<QAbstractItemModelTester>(view->playlistModel(),
                                                            QAbstractItemModelTester::FailureReportingMode::Warning);
        // Shown and exposed, so visualRect, mouse events and grabs use real geometry.
        view->resize(800, 400);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return view.get();
    }

    // A track the library knows, at a path under the test's HOME.
    static TrackPtr knownTrack(const QString& title)
    {
        // Built from the title under $HOME/music, so each title gives its own path.
        const QString path = QDir::homePath() + QStringLiteral("/music/") + title + QStringLiteral(".mp3");
        auto track = TrackPtr::create(true);
        track->setColumn(COLUMN_title, title);
        track->setColumn(COLUMN_absolute_path, path);
        // Entered in the library's track map under its path, which is what lets a dropped or
        // appended url of it become a row.
        library()->m_allTracksInsert(path, track);
        return track;
    }
    static QUrl urlOf(const TrackPtr& track) { return QUrl::fromLocalFile(track->column(COLUMN_absolute_path)); }

    // Logical column numbers in ascending order, whatever their on-screen order.
    QList<int> shownColumns() const
    {
        QList<int> columns;
        for (int column = 0; column < view->model()->columnCount(); ++column) {
            if (!view->isColumnHidden(column))
                columns.append(column);
        }
        return columns;
    }
    // Entries are matched by the column number in their data. Returns nullptr when no entry has
    // it, and callers use the result without checking.
    QAction* menuEntry(int column) const
    {
        for (QAction* action : view->headerMenu()->actions()) {
            if (action->data().isValid() && action->data().toInt() == column)
                return action;
        }
        return nullptr;
    }
    // An outside drop (no source widget) of `urls` at `point`; the event.
    std::unique_ptr<QDropEvent> dropFromOutside(const QList<QUrl>& urls, QPoint point,
                                                Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction)
    {
        // Kept as a member because the returned drop event points at this data after the function
        // returns.
        dropData = std::make_unique<QMimeData>();
        dropData->setUrls(urls);
        // The drag enters before the drop, as in a real drag. The enter and the drop must agree on
        // acceptance.
        QDragEnterEvent enter(point, offered, dropData.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &enter);
        auto drop = std::make_unique<QDropEvent>(point, offered, dropData.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), drop.get());
        EXPECT_EQ(enter.isAccepted(), drop->isAccepted());
        return drop;
    }
    QPoint rowCentre(int row) const
    {
        // The centre of the row's absolute-path cell, used as both drop point and click point.
        return view->visualRect(view->model()->index(row, COLUMN_absolute_path)).center();
    }
    void append(const TrackList& tracks)
    {
        QList<QUrl> urls;
        for (const TrackPtr& track : tracks)
            urls.append(urlOf(track));
        // Adds the tracks' urls in order; later expectations treat them as appended after the
        // existing rows.
        view->playlistModel()->AddTempTrack(urls, false, -1);
    }

    std::unique_ptr<dj::view::PlaylistView> view;
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::unique_ptr<QMimeData> dropData;
};

TEST_F(PlaylistViewTest, StoredFlagsChooseTheColumnsAndTheLastVisibleOneStays)
{
    struct Case {
        const char* name;
        QList<std::pair<int, const char*>> stored;
        QList<int> shown;
    };
    // Only the value "1" shows a column. When nothing, or nothing readable, is stored, the
    // absolute-path column alone is shown. So "x", "yes", "" and "0" hide.
    const Case cases[] = {
        {"nothing stored", {}, {COLUMN_absolute_path}},
        {"all unreadable", {{COLUMN_title, "x"}, {COLUMN_artist, ""}, {COLUMN_bpm, "0"}}, {COLUMN_absolute_path}},
        {"some", {{COLUMN_title, "1"}, {COLUMN_artist, "x"}, {COLUMN_album, "1"}, {COLUMN_genre, "yes"}},
         {COLUMN_title, COLUMN_album}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every SHOWTMPCOL key in the BROWSER group is blanked before each case, so the previous
        // case's values cannot carry over.
        for (int column = 0; column < ColumnCount; ++column)
            library()->SetSettingsKeyValues(QStringLiteral("SHOWTMPCOL%1").arg(column), QString(),
                                            QStringLiteral("BROWSER"));
        for (const auto& [column, value] : c.stored)
            library()->SetSettingsKeyValues(QStringLiteral("SHOWTMPCOL%1").arg(column), QString::fromLatin1(value),
                                            QStringLiteral("BROWSER"));
        makeView();
        EXPECT_EQ(shownColumns(), c.shown);
        // Each column has a menu entry, checked exactly when its column is shown.
        for (int column = 0; column < ColumnCount; ++column)
            EXPECT_EQ(menuEntry(column)->isChecked(), c.shown.contains(column)) << column;
    }

    // Toggles from the header menu are stored; the last visible column
    // stays, checked, with its stored value untouched.
    const auto stored = [](int column) {
        return library()->GetSettingsKeyValue(QStringLiteral("SHOWTMPCOL%1").arg(column));
    };
    // Starting from the "some" case, title and album are shown. Unchecking title stores "0" and
    // leaves album alone.
    menuEntry(COLUMN_title)->trigger();
    EXPECT_EQ(stored(COLUMN_title), QStringLiteral("0"));
    EXPECT_EQ(shownColumns(), QList<int>{COLUMN_album});
    // Album is now the last visible column, so triggering it keeps it shown and checked, and its
    // stored "1" stays.
    menuEntry(COLUMN_album)->trigger();
    EXPECT_EQ(shownColumns(), QList<int>{COLUMN_album});
    EXPECT_TRUE(menuEntry(COLUMN_album)->isChecked());
    EXPECT_EQ(stored(COLUMN_album), QStringLiteral("1"));
    // Checking bpm stores "1" and shows it next to album.
    menuEntry(COLUMN_bpm)->trigger();
    EXPECT_EQ(stored(COLUMN_bpm), QStringLiteral("1"));
    EXPECT_EQ(shownColumns(), (QList<int>{COLUMN_bpm, COLUMN_album}));
    // A new table reads what was stored.
    makeView();
    EXPECT_EQ(shownColumns(), (QList<int>{COLUMN_bpm, COLUMN_album}));
    // "Order..." closes the menu, after a separator.
    const QList<QAction*> actions = view->headerMenu()->actions();
    // One entry per column, then the separator at index ColumnCount, then "Order...".
    ASSERT_EQ(actions.size(), ColumnCount + 2);
    EXPECT_TRUE(actions.at(ColumnCount)->isSeparator());
    EXPECT_EQ(actions.last()->text(), QStringLiteral("Order..."));
}

TEST_F(PlaylistViewTest, AnOutsideDropAppendsOnlyTheLibrarysTracksAndEndsAsACopy)
{
    const TrackPtr first = knownTrack(QStringLiteral("First"));
    const TrackPtr second = knownTrack(QStringLiteral("Second"));
    makeView();
    // The table starts as [second] so the drop's rows can be seen appended after it.
    append({second});

    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    // mkpath makes "crate.mp3" a folder, which is not a file.
    ASSERT_TRUE(QDir(outside.path()).mkpath(QStringLiteral("crate.mp3")));
    {
        QFile notes(outside.filePath(QStringLiteral("notes.txt")));
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    }
    // Only the two library tracks survive, in drop order. A missing file, a text file, a folder, a
    // web url and 10000 missing files are skipped, and the repeated "second" is still added:
    // [second] becomes [second, first, second].
    QList<QUrl> urls = {urlOf(first),
                        QUrl::fromLocalFile(outside.filePath(QStringLiteral("gone.mp3"))),
                        QUrl::fromLocalFile(outside.filePath(QStringLiteral("notes.txt"))),
                        QUrl::fromLocalFile(outside.filePath(QStringLiteral("crate.mp3"))),
                        QUrl(QStringLiteral("http://example.com/stream.mp3")),
                        urlOf(second)};
    for (int n = 0; n < 10000; ++n)
        urls.append(QUrl::fromLocalFile(outside.filePath(QStringLiteral("missing/%1.mp3").arg(n))));

    const auto drop = dropFromOutside(urls, rowCentre(0));
    EXPECT_TRUE(drop->isAccepted());
    // Move was offered as well, yet the drop ends as a copy.
    EXPECT_EQ(drop->dropAction(), Qt::CopyAction);
    EXPECT_EQ(view->playlistModel()->tracks(), (TrackList{second, first, second}));

    // A drag that offers Move alone, or carries no files, is refused.
    EXPECT_FALSE(dropFromOutside({urlOf(first)}, rowCentre(0), Qt::MoveAction)->isAccepted());
    EXPECT_FALSE(dropFromOutside({}, rowCentre(0))->isAccepted());
    EXPECT_EQ(view->playlistModel()->tracks().size(), 3);
}

TEST_F(PlaylistViewTest, RowsDraggedInsideTheTableMoveAndItsDragsOfferCopyOnly)
{
    const TrackPtr a = knownTrack(QStringLiteral("A"));
    const TrackPtr b = knownTrack(QStringLiteral("B"));
    const TrackPtr c = knownTrack(QStringLiteral("C"));
    const TrackPtr d = knownTrack(QStringLiteral("D"));
    makeView();
    append({a, b, c, d});
    // Row 3 is selected first and row 2 is added, so the drag carries D then C, in selection
    // order.
    view->selectionModel()->select(view->model()->index(3, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->selectionModel()->select(view->model()->index(2, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);

    // A press on row 3 and a move past the drag distance start the drag
    // (looked at inside or after its loop, then ended).
    Qt::DropActions offered;
    QList<QUrl> carried;
    bool seen = false;
    // The drag runs its own loop. The 5 ms timer calls this inside that loop, and the `seen` guard
    // records only the first drag found before cancelling it.
    const auto look = [&] {
        auto* drag = view->findChild<QDrag*>();
        if (seen || !drag)
            return;
        seen = true;
        offered = drag->supportedActions();
        carried = drag->mimeData()->urls();
        QDrag::cancel();
    };
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, look);
    watcher.start(5);
    const QPoint from = rowCentre(3);
    // Moves 5 pixels past the start-drag distance, with the left button still held in the move's
    // buttons.
    const QPoint to = from + QPoint(QApplication::startDragDistance() + 5, 2);
    QMouseEvent press(QEvent::MouseButtonPress, from, view->viewport()->mapToGlobal(from), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &press);
    QMouseEvent move(QEvent::MouseMove, to, view->viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    look();
    watcher.stop();
    ASSERT_TRUE(seen);
    // The table's drags offer Copy alone.
    EXPECT_EQ(offered, Qt::DropActions(Qt::CopyAction));
    EXPECT_EQ(carried, (QList<QUrl>{urlOf(d), urlOf(c)}));

    // The table's own data dropped on row 1 moves the rows there, by its
    // mark, whatever action the drop proposes; the drop ends as a copy.
    std::unique_ptr<QMimeData> own(view->selectionDragData());
    EXPECT_EQ(own->urls(), carried);
    QDragEnterEvent enter(rowCentre(1), Qt::CopyAction | Qt::MoveAction, own.get(), Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(rowCentre(1), Qt::CopyAction | Qt::MoveAction, own.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    // D and C are moved before row 1, taking [a, b, c, d] to [a, d, c, b], and the row count stays
    // 4.
    EXPECT_EQ(view->playlistModel()->tracks(), (TrackList{a, d, c, b}));

    // The same files from outside are appended, not moved.
    dropFromOutside({urlOf(a)}, rowCentre(2));
    EXPECT_EQ(view->playlistModel()->tracks(), (TrackList{a, d, c, b, a}));
}

TEST_F(PlaylistViewTest, ADoubleClickedRowIsThePlayingOneAndKeysMoveNothing)
{
    TrackList tracks;
    for (int n = 0; n < 7; ++n)
        tracks.append(knownTrack(QStringLiteral("T%1").arg(n)));
    makeView();
    append(tracks);
    // The fill colour expected behind the playing row.
    const QColor playing = QColor::fromRgb(16, 78, 139);
    // Right in the row's cell, clear of its text and of the selection.
    const auto rowColour = [this](int row) {
        view->clearSelection();
        const QRect cell = view->visualRect(view->model()->index(row, COLUMN_absolute_path));
        return view->viewport()->grab().toImage().pixelColor(cell.right() - 12, cell.center().y());
    };
    EXPECT_NE(rowColour(3), playing);

    std::vector<int> doubleClicked;
    QObject::connect(view.get(), &QAbstractItemView::doubleClicked,
                     [&doubleClicked](const QModelIndex& index) { doubleClicked.push_back(index.row()); });
    // The first double-click, on row 3, draws row 3 as playing.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(3));
    EXPECT_EQ(rowColour(3), playing);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(5));
    // Both double-clicks are signalled, but only the last one stays playing.
    EXPECT_EQ(doubleClicked, (std::vector<int>{3, 5}));
    EXPECT_EQ(view->playingRow(), 5);
    for (int row = 0; row < tracks.size(); ++row) {
        EXPECT_EQ(rowColour(row) == playing, row == 5) << row;
        // Row 3 was double-clicked too, yet only row 5's track reports playedSinceStart.
        EXPECT_EQ(tracks.at(row)->playedSinceStart(), row == 5) << row;
    }

    view->setCurrentIndex(view->model()->index(5, COLUMN_absolute_path));
    // Navigation keys and Delete are sent to the table with row 5 current.
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_End, Qt::Key_Home, Qt::Key_Delete})
        QTest::keyClick(view.get(), key);
    // The song to mix is still row 5, and the rows are unchanged.
    EXPECT_EQ(view->GetSongToMixIndex().row(), 5);
    EXPECT_EQ(view->playlistModel()->tracks(), tracks);
    // None of those keys counts as Control; pressing Control sets the flag.
    EXPECT_FALSE(view->lastKeyWasControl());
    QTest::keyClick(view.get(), Qt::Key_Control);
    EXPECT_TRUE(view->lastKeyWasControl());
}

// A named track changes nothing; the empty path clears the playing row.
TEST_F(PlaylistViewTest, HighlightingTheEmptyPathDrawsNoRowAsPlaying)
{
    TrackList tracks;
    for (int n = 0; n < 4; ++n)
        tracks.append(knownTrack(QStringLiteral("H%1").arg(n)));
    makeView();
    append(tracks);
    const QColor playing = QColor::fromRgb(16, 78, 139);
    const auto playingRows = [&] {
        view->clearSelection();
        std::vector<int> rows;
        const QImage shot = view->viewport()->grab().toImage();
        for (int row = 0; row < tracks.size(); ++row) {
            const QRect cell = view->visualRect(view->model()->index(row, COLUMN_absolute_path));
            if (shot.pixelColor(cell.right() - 12, cell.center().y()) == playing)
                rows.push_back(row);
        }
        return rows;
    };
    // Row 2 becomes the playing row before the highlight calls.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(2));
    ASSERT_EQ(playingRows(), std::vector<int>{2});

    // Highlighting another known track's path leaves row 2 drawn and reported as playing.
    view->HighlightPlayingTrack(tracks.at(1)->column(COLUMN_absolute_path));
    EXPECT_EQ(playingRows(), std::vector<int>{2});
    EXPECT_EQ(view->playingRow(), 2);

    auto* before = view->itemDelegate();
    view->HighlightPlayingTrack(QString());
    // The empty path puts a new item delegate on the table, resets playingRow to -1, and draws no
    // row as playing.
    EXPECT_NE(view->itemDelegate(), before);
    EXPECT_EQ(view->playingRow(), -1);
    EXPECT_TRUE(playingRows().empty());
}

}  // namespace
}  // namespace browser_test

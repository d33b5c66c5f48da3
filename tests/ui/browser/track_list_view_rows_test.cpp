// The track table's sources (UpdateView), keys and row questions.
#include "track_list_view_fixture.h"

#include "support/debug_lines.h"

#include "library/db/track/track_dates.h"

#include "app/base/folders.h"

#include <QtCore/QDateTime>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QTreeView>

namespace browser_test {
namespace {

TEST_F(TrackListViewTest, TreeCategoriesLoadTheirSource)
{
    // Dates written in the track date text format: now, for Last Played, and an hour ago, for
    // First Seen.
    const QString today = trackDateText(QDateTime::currentDateTime());
    const QString hourAgo = trackDateText(QDateTime::currentDateTime().addSecs(-3600));
    const TrackPtr house = knownTrack(QStringLiteral("House One"),
                                      {{COLUMN_genre, QStringLiteral("House")}, {COLUMN_artist, QStringLiteral("Aurora")}});
    const TrackPtr played = knownTrack(QStringLiteral("Played"),
                                       {{COLUMN_play_count, QStringLiteral("3")}, {COLUMN_last_played, today}});
    const TrackPtr rated = knownTrack(QStringLiteral("Rated"),
                                      {{COLUMN_rating, QStringLiteral("5")}, {COLUMN_first_seen, hourAgo}});
    const TrackList before = {house, played, rated};
    // Passed as the node's data: the iTunes playlist case expects exactly these tracks, in this
    // order.
    const TrackList itunes = {rated, house};
    const QString folder = QDir::homePath() + QStringLiteral("/crate");
    const QString playlist = QDir::homePath() + QStringLiteral("/list.m3u");

    // What a category's source leaves: the shown tracks (when known at once)
    // and the library's load tag.
    struct Case {
        int category;
        QString path;
        QVariant data;
        std::optional<TrackList> rows;
        QString tag;
    };
    // No category is expected to write this tag, so a tag still equal to it marks the category as
    // unhandled.
    const QString kept = QStringLiteral("kept");
    const Case cases[] = {
        {CATEGORY_computer, folder, {}, TrackList(), folder},
        {CATEGORY_desktop, folder, {}, TrackList(), folder},
        {CATEGORY_folder, folder, {}, TrackList(), folder},
        {CATEGORY_favourite_folder, folder, {}, TrackList(), folder},
        {13, folder, {}, TrackList(), folder},
        {24, folder, {}, TrackList(), folder},
        {CATEGORY_itunes_playlist, {}, QVariant::fromValue(itunes), itunes, QString()},
        {CATEGORY_playlist_file, playlist, {}, std::nullopt, playlist},
        {CATEGORY_most_played, {}, {}, TrackList{played}, QString()},
        {CATEGORY_last_added, {}, {}, TrackList{rated}, QString()},
        {CATEGORY_one_genre, QStringLiteral("House"), {}, TrackList{house}, QString()},
        {CATEGORY_history_period, QStringLiteral("Today"), {}, TrackList{played}, QString()},
        {CATEGORY_all_songs, {}, {}, TrackList(), QStringLiteral("All Songs")},
        {CATEGORY_all_samples, {}, {}, std::nullopt, QStringLiteral("All Samples")},
        {CATEGORY_one_artist, QStringLiteral("Aurora"), {}, TrackList{house}, QString()},
        {CATEGORY_mix, {}, {}, std::nullopt, QStringLiteral("Mix")},
        {CATEGORY_samples, {}, {}, std::nullopt, QStringLiteral("Samples")},
        {CATEGORY_top_rated, {}, {}, TrackList{rated}, QString()},
        {CATEGORY_my_party, {}, {}, std::nullopt, dj::get_party_playlist_path()},
        // Grouping nodes empty the table and the view name.
        {CATEGORY_history, {}, {}, TrackList(), QString()},
        {CATEGORY_itunes, {}, {}, TrackList(), QString()},
        {CATEGORY_playlists, {}, {}, TrackList(), QString()},
        {CATEGORY_genre, {}, {}, TrackList(), QString()},
        {CATEGORY_sound_libraries, {}, {}, TrackList(), QString()},
        {CATEGORY_recordings, {}, {}, TrackList(), QString()},
        {CATEGORY_artist, {}, {}, TrackList(), QString()},
        {CATEGORY_explorer, {}, {}, TrackList(), QString()},
        // Nothing changes.
        {CATEGORY_my_documents, folder, {}, before, kept},
        {CATEGORY_home_folder, folder, {}, before, kept},
        {0, folder, {}, before, kept},
        {30, folder, {}, before, kept},
        {-1, folder, {}, before, kept},
    };
    show(before);
    makeTable();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        // Each case starts from the same three tracks and the kept tag.
        show(before);
        library()->m_loadRequestTag = kept;
        table->scrollToBottom();
        // Captures the debug lines written during this case's update.
        orvane::test::DebugLines lines;
        table->UpdateView(c.path, CATEGORY(c.category), c.data);
        // Checked only where the case expects its rows at once; std::nullopt cases only set the
        // load tag.
        if (c.rows) {
            EXPECT_EQ(shownTracks(), *c.rows);
        }
        EXPECT_EQ(library()->m_loadRequestTag, c.tag);
        // Only the unhandled categories log "unhandeled category" (spelled as the code writes it),
        // exactly once and followed by the category's number.
        const bool unhandled = c.tag == kept;
        EXPECT_EQ(lines.lines().filter(QStringLiteral("unhandeled category")).size(), unhandled ? 1 : 0);
        EXPECT_EQ(lines.lines().filter(QStringLiteral("unhandeled category %1").arg(c.category)).size(),
                  unhandled ? 1 : 0);
    }
}

TEST_F(TrackListViewTest, DeleteKeepsTheLowestSelectedRowAloneAndCurrent)
{
    show(knownTracks(10));
    makeTable();
    // Nothing selected: nothing changes.
    QTest::keyClick(table.get(), Qt::Key_Delete);
    EXPECT_TRUE(table->selectedRows().isEmpty());

    QItemSelectionModel* selection = table->selectionModel();
    selection->select(table->model()->index(7, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection->select(table->model()->index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Sent directly, so that the event's acceptance can be read afterwards.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(table.get(), &press);
    EXPECT_TRUE(press.isAccepted());
    // With rows 7 and 3 selected, only the lower number, 3, stays selected and becomes current.
    // The count of 10 shows that Delete removes no rows.
    EXPECT_EQ(table->selectedRows(), QList<int>{3});
    EXPECT_EQ(table->currentIndex().row(), 3);
    EXPECT_EQ(table->model()->rowCount(), 10);
}

TEST_F(TrackListViewTest, ReturnIsConsumedEnterIsNot)
{
    show(knownTracks(4));
    makeTable();
    table->setCurrentIndex(table->model()->index(1, 0));
    QSignalSpy activated(table.get(), &QAbstractItemView::activated);
    QKeyEvent returnKey(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(table.get(), &returnKey);
    // Return is accepted without emitting activated; keypad Enter emits it once.
    EXPECT_TRUE(returnKey.isAccepted());
    EXPECT_EQ(activated.count(), 0);
    QKeyEvent enterKey(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier);
    QApplication::sendEvent(table.get(), &enterKey);
    EXPECT_EQ(activated.count(), 1);
    EXPECT_FALSE(table->lastKeyWasControl());
    // The flag is set only after Control is pressed on the table itself.
    QTest::keyClick(table.get(), Qt::Key_Control);
    EXPECT_TRUE(table->lastKeyWasControl());
}

TEST_F(TrackListViewTest, DoubleClickReportsTheIndexUnderThePointerOnly)
{
    show(knownTracks(3));
    makeTable();
    table->setColumnHidden(COLUMN_rating, false);
    QSignalSpy doubleClicked(table.get(), &QAbstractItemView::doubleClicked);
    const QModelIndex rating = table->model()->index(1, COLUMN_rating);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(rating).center());
    ASSERT_EQ(doubleClicked.count(), 1);
    EXPECT_EQ(doubleClicked.at(0).at(0).value<QModelIndex>(), rating);
    // 5 px above the viewport's bottom lies below the three rows, so the index reported there is
    // invalid.
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, QPoint(10, table->viewport()->height() - 5));
    ASSERT_EQ(doubleClicked.count(), 2);
    EXPECT_FALSE(doubleClicked.at(1).at(0).value<QModelIndex>().isValid());
}

TEST_F(TrackListViewTest, TargetIndexWalksToTheNearestShownRow)
{
    show(knownTracks(5));
    makeTable();
    // With row 2 hidden, forwards goes to the next shown row and backwards to the one before: 1
    // forwards gives 3, 3 backwards gives 1. The first and last rows stay where they are.
    table->setRowHidden(2, true);
    struct Case {
        int row;
        bool backwards;
        int expected;  // -1: the invalid index
    };
    const Case cases[] = {
        {0, true, 0},  {4, false, 4}, {1, false, 3}, {3, true, 1}, {0, false, 1}, {4, true, 3},
        {2, false, 0},  // a hidden row: the first shown row
        {2, true, 2},   // backwards from a hidden row: the row itself
        {-1, false, 0}, {7, false, 0}, {7, true, -1}, {-1, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << (c.backwards ? " backwards" : " forwards"));
        const QModelIndex index = table->GetTargetIndex(c.row, c.backwards);
        EXPECT_EQ(index.isValid() ? index.row() : -1, c.expected);
        if (index.isValid()) {
            EXPECT_EQ(index.column(), 0);
        }
    }
    // Five rows, one of them hidden, leave four visible indexes.
    EXPECT_EQ(table->GetVisibleIndexes().size(), 4);

    // An empty table gives the invalid index in both directions.
    show({});
    for (bool backwards : {true, false})
        EXPECT_FALSE(table->GetTargetIndex(0, backwards).isValid());
}

TEST_F(TrackListViewTest, SongToMixIndex)
{
    const TrackList tracks = knownTracks(5);
    struct Case {
        const char* name;
        bool filled;
        int current;  // -1: none
        bool best;
        int expected;  // -1: the invalid index
    };
    const Case cases[] = {
        {"best of an empty table", false, -1, true, -1},
        {"best without a reference", true, -1, true, 0},
        {"the current row", true, 4, false, 4},
        {"no current row", true, -1, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(c.filled ? tracks : TrackList());
        makeTable();
        // A shown table takes a current index with the focus.
        table->selectionModel()->clearCurrentIndex();
        if (c.current >= 0)
            table->setCurrentIndex(table->model()->index(c.current, 3));
        // With best set, a filled table gives row 0 even without a current row. Otherwise the
        // current index is returned, or the invalid index when there is none.
        const QModelIndex index = table->GetSongToMixIndex(dj::CHANNEL_deck1, c.best);
        EXPECT_EQ(index.isValid() ? index.row() : -1, c.expected);
        if (index.isValid()) {
            EXPECT_EQ(index.column(), c.best ? 0 : 3);
        }
    }
}

TEST_F(TrackListViewTest, ControlClickedRowsAreRemovedExactly)
{
    const TrackList tracks = knownTracks(10);
    show(tracks);
    makeTable();
    QTreeView tree;
    tree.show();
    tree.setFocus();
    // Control is pressed on another widget, so the table's lastKeyWasControl() stays false after
    // the clicks.
    QTest::keyClick(&tree, Qt::Key_Control);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ControlModifier, cellCentre(3));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ControlModifier, cellCentre(7));
    ASSERT_EQ(table->selectedRows(), (QList<int>{3, 7}));
    EXPECT_FALSE(table->lastKeyWasControl());
    table->RemoveItem();
    TrackList expected = tracks;
    // Row 7 is removed before row 3 so that the second index still points at the right track.
    expected.removeAt(7);
    expected.removeAt(3);
    EXPECT_EQ(shownTracks(), expected);
    // Both the shown rows and the library's list lose exactly the two clicked tracks.
    EXPECT_EQ(library()->trackList(0), expected);
}

}  // namespace
}  // namespace browser_test

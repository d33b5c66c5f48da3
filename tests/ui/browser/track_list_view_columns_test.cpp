// The track table's stored column state (read, written back, survived by a
// new table), its header menu and its header-click sorting.
#include "track_list_view_fixture.h"

#include "ui/support/views_bench.h"

#include <QtGui/QContextMenuEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

#include <map>

namespace browser_test {
namespace {

// The settings key for a column is "SHOWCOL" followed by its number, so column 5 (Genre) is stored
// under "SHOWCOL5".
QString key(int column) { return QStringLiteral("SHOWCOL%1").arg(column); }

// Writes the text under the "BROWSER" section of the playlist database, where the table reads it
// back when it is made.
void store(int column, const QString& value)
{
    HPlaylistDatabase::getInstance()->SetSettingsKeyValues(key(column), value, QStringLiteral("BROWSER"));
}

// Each column at its own position (0, 1, ... ColumnCount - 1): the order expected when nothing
// stored moves a column.
QList<int> identity()
{
    QList<int> positions;
    for (int column = 0; column < ColumnCount; ++column)
        positions.append(column);
    return positions;
}

// The identity order with two entries exchanged: swapped(2, 5) puts column 2 at position 5 and
// column 5 at position 2. Both numbers must be below ColumnCount.
QList<int> swapped(int a, int b)
{
    QList<int> positions = identity();
    std::swap(positions[a], positions[b]);
    return positions;
}

// Opens the header's menu as a right click does and chooses `entry` in it.
void chooseInHeaderMenu(dj::view::TrackListView* table, const QString& entry)
{
    // Stays false unless the answer finds a button named `entry`. The answer is set up before the
    // event is sent, so it is in place when the menu opens.
    bool pressed = false;
    orvane::test::views::answerNextModal(
        [&pressed, entry](QWidget* menu) { pressed = orvane::test::views::pressButton(menu, entry); });
    QHeaderView* header = table->horizontalHeader();
    // A point 5 px into the Title section and 5 px down, in viewport coordinates; the event also
    // needs it as a global point.
    const QPoint at(header->sectionViewportPosition(COLUMN_title) + 5, 5);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, header->viewport()->mapToGlobal(at));
    QApplication::sendEvent(header->viewport(), &event);
    EXPECT_TRUE(pressed) << entry.toStdString();
}

TEST_F(TrackListViewTest, StoredColumnValuesGiveVisibilityPositionAndWidth)
{
    // Column 5 (Genre) is looked at; `values` replace the defaults ("1 n" or
    // "0 n"), a null text removes the key.
    struct Case {
        const char* name;
        std::map<int, QString> values;
        bool visible;
        int position;
        int width;
        QList<int> positions;
    };
    // A null text, which is not the same as the empty "" of the "empty value" case; only a null
    // text deletes the key.
    const QString missing;
    const Case cases[] = {
        {"two fields", {{5, "1 5"}}, true, 5, 100, identity()},
        {"zero width", {{5, "1 2 0"}, {2, "1 5 130"}}, true, 2, 100, swapped(2, 5)},
        {"hidden with width", {{5, "0 3 80"}, {3, "1 5"}}, false, 3, 80, swapped(3, 5)},
        {"missing key", {{5, missing}}, true, 5, 100, identity()},
        {"empty value", {{5, ""}}, true, 5, 100, identity()},
        {"not a number", {{5, "abc"}}, false, 5, 100, identity()},
        {"position past the columns", {{5, "1 99 80"}}, true, 5, 80, identity()},
        {"negative position", {{5, "1 -3"}, {0, "1 5"}}, true, 5, 100, identity()},
        // A position that is not a number reads as 0: beside column 0 the
        // order falls back; in place of column 0 it holds.
        {"position not a number", {{5, "1 x 80"}}, true, 5, 80, identity()},
        {"position not a number, 0 free", {{5, "1 x 80"}, {0, "1 5"}}, true, 0, 80, swapped(0, 5)},
        {"two columns at one position", {{5, "1 3 90"}}, true, 5, 90, identity()},
        {"four fields", {{5, "1 2 80 7"}, {2, "1 5"}}, true, 2, 100, swapped(2, 5)},
        {"negative width", {{5, "0 5 -40"}}, false, 5, 100, identity()},
    };
    // Every case starts again from the default settings, so keys written by an earlier case cannot
    // leak into the next one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        library()->SetDefaultSettings();
        for (const auto& [column, value] : c.values) {
            // isNull and not isEmpty: "" is stored as a value, and only the null `missing` removes
            // the row from tblAdmin.
            if (value.isNull())
                library_db_test::run(library()->MainDatabasePtr(),
                                     QStringLiteral("DELETE FROM tblAdmin WHERE key='%1'").arg(key(column)));
            else
                store(column, value);
        }
        // The table is made only after the keys are written, since it reads them when it is built.
        makeTable();
        // columnOrder() is indexed by column and gives its position; "hidden with width" expects
        // column 5 at position 3 and column 3 at position 5.
        EXPECT_EQ(library()->columnOrder(), c.positions);
        for (int column = 0; column < ColumnCount; ++column)
            EXPECT_EQ(table->horizontalHeader()->visualIndex(column), c.positions.at(column)) << column;
        // The header menu's check for Genre must agree with the column's hidden state.
        EXPECT_EQ(table->isColumnHidden(COLUMN_genre), !c.visible);
        EXPECT_EQ(table->headerMenu()->actions().at(COLUMN_genre)->isChecked(), c.visible);
        // A hidden column reports a width of 0, so Genre is shown before its stored width is read;
        // a width of 0 or below reads as 100, as in "zero width".
        table->setColumnHidden(COLUMN_genre, false);
        EXPECT_EQ(table->columnWidth(COLUMN_genre), c.width);
    }
}

TEST_F(TrackListViewTest, ColumnChangesAreStoredAndShownByTheNextTable)
{
    // Three known tracks fill the table under key 0.
    show(knownTracks(3));
    dj::view::TrackListView* first = makeTable();
    for (int column = 0; column < ColumnCount; ++column)
        ASSERT_EQ(library()->GetSettingsKeyValue(key(column)).split(QLatin1Char(' ')).size(), 2) << column;

    QHeaderView* header = first->horizontalHeader();
    // Moves BPM to Title's place, which leaves BPM just before Title (checked further down).
    header->moveSection(header->visualIndex(COLUMN_bpm), header->visualIndex(COLUMN_title));
    // The move wrote every column's full state.
    for (int column = 0; column < ColumnCount; ++column) {
        const QStringList fields = library()->GetSettingsKeyValue(key(column)).split(QLatin1Char(' '));
        // After a move, each key holds three fields: flag, position and width.
        ASSERT_EQ(fields.size(), 3) << column;
        EXPECT_EQ(fields.at(1).toInt(), header->visualIndex(column)) << column;
    }
    // A width the next table must bring back.
    header->resizeSection(COLUMN_genre, 173);
    chooseInHeaderMenu(first, QStringLiteral("Album"));
    EXPECT_TRUE(first->isColumnHidden(COLUMN_album));
    EXPECT_FALSE(first->headerMenu()->actions().at(COLUMN_album)->isChecked());
    // Hiding keeps the column's position and its last width.
    EXPECT_EQ(library()->GetSettingsKeyValue(key(COLUMN_album)),
              QStringLiteral("0 %1 100").arg(header->visualIndex(COLUMN_album)));
    EXPECT_FALSE(library()->GetVisibleColumnList().contains(COLUMN_album));

    // A snapshot of the first table, taken before makeTable() destroys it.
    QList<int> order;
    QList<int> widths;
    QList<bool> hidden;
    for (int column = 0; column < ColumnCount; ++column) {
        order.append(header->visualIndex(column));
        widths.append(first->columnWidth(column));
        hidden.append(first->isColumnHidden(column));
    }
    EXPECT_EQ(header->visualIndex(COLUMN_bpm) + 1, header->visualIndex(COLUMN_title));

    // makeTable() destroys the first table first, so the second one can only take its state from
    // what was stored.
    dj::view::TrackListView* second = makeTable();
    for (int column = 0; column < ColumnCount; ++column) {
        EXPECT_EQ(second->horizontalHeader()->visualIndex(column), order.at(column)) << column;
        EXPECT_EQ(second->columnWidth(column), widths.at(column)) << column;
        EXPECT_EQ(second->isColumnHidden(column), hidden.at(column)) << column;
    }
    EXPECT_EQ(second->columnWidth(COLUMN_genre), 173);
    EXPECT_EQ(library()->columnOrder(), order);
}

TEST_F(TrackListViewTest, TheLastVisibleColumnCannotBeHidden)
{
    // Title is the only column stored as visible, and every column sits at its own position.
    for (int column = 0; column < ColumnCount; ++column)
        store(column, QStringLiteral("%1 %2").arg(column == COLUMN_title ? 1 : 0).arg(column));
    dj::view::TrackListView* view = makeTable();
    // Read before the refused hide, to show that the refusal writes nothing.
    const QString before = library()->GetSettingsKeyValue(key(COLUMN_title));
    chooseInHeaderMenu(view, QStringLiteral("Title"));
    EXPECT_FALSE(view->isColumnHidden(COLUMN_title));
    EXPECT_TRUE(view->headerMenu()->actions().at(COLUMN_title)->isChecked());
    EXPECT_EQ(library()->GetSettingsKeyValue(key(COLUMN_title)), before);
    // Another column can be shown, and then Title hidden.
    chooseInHeaderMenu(view, QStringLiteral("Artist"));
    chooseInHeaderMenu(view, QStringLiteral("Title"));
    EXPECT_FALSE(view->isColumnHidden(COLUMN_artist));
    EXPECT_TRUE(view->isColumnHidden(COLUMN_title));
}

TEST_F(TrackListViewTest, HeaderClicksSortAndReverse)
{
    // The titles are given out of order, so any sort is visible in the rows.
    const TrackList tracks = {knownTrack(QStringLiteral("Bravo")), knownTrack(QStringLiteral("Delta")),
                              knownTrack(QStringLiteral("Alpha")), knownTrack(QStringLiteral("Charlie"))};
    show(tracks);
    dj::view::TrackListView* view = makeTable();
    QHeaderView* header = view->horizontalHeader();
    // Clicks 10 px into the Title section, halfway down the header.
    auto clickTitle = [header] {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(COLUMN_title) + 10, header->height() / 2));
    };
    auto titles = [this] {
        QStringList shown;
        for (const TrackPtr& track : shownTracks())
            shown.append(track->column(COLUMN_title));
        return shown;
    };

    // Before the column state is in place nothing sorts.
    const QList<int> positions = library()->columnOrder();
    // An empty column order stands for state that is not yet in place; the click must leave the
    // shown order unchanged, and the order is put back afterwards.
    library()->setColumnOrder({});
    clickTitle();
    EXPECT_EQ(titles(), (QStringList{"Bravo", "Delta", "Alpha", "Charlie"}));
    library()->setColumnOrder(positions);

    clickTitle();
    EXPECT_TRUE(header->isSortIndicatorShown());
    EXPECT_EQ(header->sortIndicatorSection(), COLUMN_title);
    const QStringList ascending = {"Alpha", "Bravo", "Charlie", "Delta"};
    const QStringList descending = {"Delta", "Charlie", "Bravo", "Alpha"};
    const QStringList first = titles();
    // The first click may sort either way; the test only asks that the second click reverses it.
    EXPECT_TRUE(first == ascending || first == descending) << first.join(QLatin1Char(',')).toStdString();
    clickTitle();
    EXPECT_EQ(titles(), first == ascending ? descending : ascending);
    // Sorting only reorders the rows: the library's list under key 0 still holds all 4 tracks.
    EXPECT_EQ(library()->trackList(0).size(), 4);
}

}  // namespace
}  // namespace browser_test

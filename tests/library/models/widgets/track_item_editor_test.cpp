// The rating editor and the delegate's editing members: which cells get
// which editor, the star under the pointer, the stars lit by the pointer,
// the editor's start from a rating read from outside, and a click on the
// third star in an offscreen table, which commits and writes "3" into the
// clicked row's own track, also while the model shows a search list (even
// one longer than the list under key 0) or a proxy shows a filtered and
// reordered subset.
#include "library/models/track_item_painter.h"
#include "library/models/widgets/track_item_editor.h"
#include "library/models/widgets/track_table_view_support.h"

#include <QtCore/QSortFilterProxyModel>
#include <QtGui/QStandardItemModel>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QLineEdit>

#include <climits>

namespace track_item_editor_test {

using namespace library_widgets_test;

QColor starColour(const QImage& image, int star)
{
    return image.pixelColor(16 * star + 4, 4);
}

// How many of the five star places of an editor's picture show a star.
int litStars(const QImage& image, const QImage& star)
{
    int lit = 0;
    for (int k = 0; k < 5; ++k)
        lit += starColour(image, k) == star.pixelColor(4, 4) ? 1 : 0;
    return lit;
}

TEST(TrackItemEditorStars, StarUnderThePointer)
{
    struct Case {
        int maxStars;
        int x;
        int star;
    };
    const Case cases[] = {
        {5, 0, 0},   {5, 1, 1},   {5, 15, 1},  {5, 16, 2},  {5, 31, 2},   {5, 32, 3},  {5, 63, 4},
        {5, 64, 5},  {5, 79, 5},  {5, 80, -1}, {5, 500, -1}, {5, -1, -1}, {5, INT_MAX, -1},
        {3, 47, 3},  {3, 48, -1}, {0, 0, -1},  {0, 10, -1}, {-2, 0, -1},  {-2, 10, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " of " << c.maxStars << " stars");
        TrackItemEditor editor(nullptr, QModelIndex());
        editor.setTrackItemPainter(TrackItemPainter(0, c.maxStars));
        EXPECT_EQ(editor.starAtPosition(c.x), c.star);
    }
}

TEST(TrackItemEditorStars, ThePointerLightsTheStarsAndAPressFinishes)
{
    TrackItemEditor editor(nullptr, QModelIndex());
    editor.setTrackItemPainter(TrackItemPainter(1, 5));
    EXPECT_EQ(editor.sizeHint(), QSize(80, 80));
    editor.resize(120, 80);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    QSignalSpy finished(&editor, &TrackItemEditor::editingFinished);
    const QImage star = dj::dbase::HPlaylistDatabase::getInstance()->GetSkinImg(SKIN_rating_star);

    struct Step {
        int x;
        int stars;
    };
    const Step steps[] = {{40, 3}, {0, 0}, {70, 5}, {100, 5}, {17, 2}, {79, 5}};
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "pointer at " << step.x);
        QTest::mouseMove(&editor, QPoint(step.x, 30));
        EXPECT_EQ(editor.trackItemPainter().stars(), step.stars);
        const QImage image = editor.grab().toImage();
        EXPECT_EQ(litStars(image, star), step.stars);
        // The radial background beyond its radius.
        EXPECT_EQ(image.pixelColor(110, 70), QColor(47, 86, 94));
    }
    EXPECT_EQ(finished.count(), 0);
    QTest::mousePress(&editor, Qt::LeftButton, {}, QPoint(40, 30));
    EXPECT_EQ(finished.count(), 1);
    QTest::mouseRelease(&editor, Qt::LeftButton, {}, QPoint(40, 30));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(editor.trackItemPainter().stars(), 5) << "a press picks no star of its own";
}

using TrackRatingEditing = TrackTableView;

TEST_F(TrackRatingEditing, OnlyRatingCellsGetAnEditor)
{
    TrackItemDelegate* delegate = makeView();
    QStyleOptionViewItem option;
    QWidget parent;
    for (int column = 0; column < ColumnCount; ++column) {
        SCOPED_TRACE(testing::Message() << "column " << column);
        std::unique_ptr<QWidget> editor(delegate->createEditor(&parent, option, model->index(1, column)));
        if (column != COLUMN_rating) {
            EXPECT_EQ(editor.get(), nullptr);
            continue;
        }
        auto* stars = qobject_cast<TrackItemEditor*>(editor.get());
        ASSERT_NE(stars, nullptr);
        EXPECT_EQ(stars->index(), model->index(1, column));
        EXPECT_EQ(stars->parentWidget(), &parent);
    }
    // A Rating cell of plain text gets Qt's editor, other cells none.
    QStandardItemModel plain(1, ColumnCount);
    plain.setData(plain.index(0, COLUMN_rating), QStringLiteral("3"));
    plain.setData(plain.index(0, COLUMN_title), QStringLiteral("Alpha"));
    std::unique_ptr<QWidget> text(delegate->createEditor(&parent, option, plain.index(0, COLUMN_rating)));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(qobject_cast<TrackItemEditor*>(text.get()), nullptr);
    delegate->setEditorData(text.get(), plain.index(0, COLUMN_rating));
    auto* line = qobject_cast<QLineEdit*>(text.get());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), QStringLiteral("3"));
    line->setText(QStringLiteral("4"));
    delegate->setModelData(text.get(), &plain, plain.index(0, COLUMN_rating));
    EXPECT_EQ(plain.data(plain.index(0, COLUMN_rating)).toString(), QStringLiteral("4"));
    const std::unique_ptr<QWidget> none(delegate->createEditor(&parent, option, plain.index(0, COLUMN_title)));
    EXPECT_EQ(none.get(), nullptr);
}

TEST_F(TrackRatingEditing, TheEditorStartsFromTheRatingWithinTheMaximum)
{
    TrackItemDelegate* delegate = makeView();
    // Ratings "0", "3", "5", "1", "2000000000" and "-4" by row.
    const int expected[] = {0, 3, 5, 1, 5, 0};
    QWidget parent;
    for (int row = 0; row < 6; ++row) {
        SCOPED_TRACE(testing::Message() << "row " << row);
        const QModelIndex index = model->index(row, COLUMN_rating);
        std::unique_ptr<QWidget> editor(delegate->createEditor(&parent, QStyleOptionViewItem(), index));
        delegate->setEditorData(editor.get(), index);
        auto* stars = qobject_cast<TrackItemEditor*>(editor.get());
        ASSERT_NE(stars, nullptr);
        EXPECT_EQ(stars->trackItemPainter().stars(), expected[row]);
        EXPECT_EQ(stars->trackItemPainter().maxStars(), 5);
    }
}

TEST_F(TrackRatingEditing, AClickOnTheThirdStarCommitsThreeIntoTheClickedRowsTrack)
{
    // The rows as the list shows them, and a filtered, reversed subset of
    // them (the rows of a table are not the rows of the list under key 0).
    QSortFilterProxyModel subset;
    subset.setSourceModel(model.get());
    subset.setFilterKeyColumn(COLUMN_title);
    subset.setFilterRegularExpression(QStringLiteral("^(Bravo|Delta|Foxtrot)$"));
    subset.sort(COLUMN_title, Qt::DescendingOrder);
    struct Case {
        const char* name;
        QAbstractItemModel* shown;
        QList<int> search;  // the model's search list (tracks by index); empty for none
        int row;
        int track;  // the index of the clicked row's track
    };
    const Case cases[] = {
        {"whole list", model.get(), {}, 3, 3},
        {"search", model.get(), {4, 2, 0}, 0, 4},
        {"search longer than the list", model.get(), {5, 4, 3, 2, 1, 0, 1, 2}, 7, 2},
        {"proxy subset", &subset, {}, 0, 5},
        {"proxy subset", &subset, {}, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << ", row " << c.row);
        if (c.search.isEmpty()) {
            show(tracks);
        } else {
            // The list under key 0 is shorter than the search list.
            show(tracks.mid(0, 2));
            TrackList found;
            for (const int k : c.search)
                found.append(tracks.at(k));
            model->showSearchResult(found, QStringLiteral("a"));
        }
        QStringList before;
        for (const TrackPtr& track : tracks)
            before.append(track->column(COLUMN_rating));
        TrackItemDelegate* delegate = makeView(-1, QColor(Qt::transparent), false, c.shown);
        QList<QWidget*> committed;
        QObject::connect(delegate, &QAbstractItemDelegate::commitData,
                         [&committed](QWidget* editor) { committed.append(editor); });
        QSignalSpy closed(delegate, &QAbstractItemDelegate::closeEditor);

        const QModelIndex index = c.shown->index(c.row, COLUMN_rating);
        view->edit(index);
        auto* editor = qobject_cast<TrackItemEditor*>(view->indexWidget(index));
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(editor->isVisible());
        QTest::mouseMove(editor, QPoint(40, 4));
        EXPECT_EQ(editor->trackItemPainter().stars(), 3);
        QTest::mouseClick(editor, Qt::LeftButton, {}, QPoint(40, 4));

        ASSERT_EQ(committed.size(), 1);
        EXPECT_EQ(committed.front(), editor);
        EXPECT_EQ(closed.count(), 1);
        QStringList after = before;
        after[c.track] = QStringLiteral("3");
        QStringList now;
        for (const TrackPtr& track : tracks)
            now.append(track->column(COLUMN_rating));
        EXPECT_EQ(now, after);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(view->indexWidget(index), nullptr);
        // The cell now shows three stars.
        EXPECT_EQ(index.data().value<TrackItemPainter>().stars(), 3);
        view.reset();
        tracks[c.track]->setColumn(COLUMN_rating, before[c.track]);
    }
}

TEST_F(TrackRatingEditing, ARowWithoutItsOwnTrackGetsNothingWritten)
{
    TrackItemDelegate* delegate = makeView();
    // A table whose Rating cell holds stars but no track record.
    QStandardItemModel bare(1, ColumnCount);
    bare.setData(bare.index(0, COLUMN_rating), QVariant::fromValue(TrackItemPainter(2, 5)));
    QWidget parent;
    const QModelIndex index = bare.index(0, COLUMN_rating);
    std::unique_ptr<QWidget> editor(delegate->createEditor(&parent, QStyleOptionViewItem(), index));
    auto* stars = qobject_cast<TrackItemEditor*>(editor.get());
    ASSERT_NE(stars, nullptr);
    delegate->setEditorData(editor.get(), index);
    stars->setTrackItemPainter(TrackItemPainter(4, 5));
    delegate->setModelData(editor.get(), &bare, index);
    // The model takes the painter; no track of the list under key 0 changes.
    EXPECT_EQ(bare.data(index).value<TrackItemPainter>().stars(), 4);
    const char* ratings[] = {"0", "3", "5", "1", "2000000000", "-4"};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(tracks.at(k)->column(COLUMN_rating), QLatin1String(ratings[k]));
}

}  // namespace track_item_editor_test

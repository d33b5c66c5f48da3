// The track tables' delegate and header over the real model with real
// tracks, rendered offscreen: the row backgrounds with the alternate
// gradient on and off and in the plain style, the gradient's end colours
// (with channels beyond 255), the highlighted row, the selection under the
// drawn cells, the cover, badge and star cells 5 pixels in, the column
// separators of cells and header sections by the library's visible columns
// and column order (also a column order shorter than the visible columns),
// the separator's pixels under moved and scaled painters, and the size
// hints.
#include "library/models/track_item_painter.h"
#include "library/models/widgets/track_table_view_support.h"

#include "settings/types/odd_row_colours.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QPainter>
#include <QtGui/QTransform>

namespace track_item_delegate_test {

using namespace library_widgets_test;

const QColor kSeparator(0x69, 0x81, 0x98);
const QColor kPlainSeparator(0x51, 0x5E, 0x67);

// The colours at the left and right ends of a cell's background (one pixel
// below its top, clear of the text; the right edge holds the separator).
std::pair<QColor, QColor> ends(const QImage& image, const QRect& rect)
{
    return {image.pixelColor(rect.left(), rect.top() + 1), image.pixelColor(rect.right() - 1, rect.top() + 1)};
}

TEST(OddRowColours, RaisedChannelsStayWithinRangeAndTheRightEndIsDivided)
{
    struct Case {
        QColor highlight;
        float intensity;
        QColor left;
        QColor right;
    };
    const Case cases[] = {
        {QColor(0x1F, 0x1F, 0x1F), 0.15f, QColor(35, 35, 35), QColor(13, 12, 25)},
        {QColor(100, 100, 100), 0.5f, QColor(150, 150, 150), QColor(57, 55, 107)},
        {QColor(240, 240, 240), 0.15f, QColor(255, 255, 255), QColor(98, 94, 182)},
        {QColor(200, 10, 120), 1.0f, QColor(255, 20, 240), QColor(98, 7, 171)},
        {QColor(90, 90, 90), 0.0f, QColor(90, 90, 90), QColor(34, 33, 64)},
        {QColor(0, 0, 0), 0.15f, QColor(0, 0, 0), QColor(0, 0, 0)},
        {QColor(0, 0, 0), 1000.0f, QColor(0, 0, 0), QColor(0, 0, 0)},
        {QColor(80, 80, 80), -3.0f, QColor(0, 0, 0), QColor(0, 0, 0)},
        {QColor(80, 80, 80), std::numeric_limits<float>::infinity(), QColor(255, 255, 255), QColor(98, 94, 182)},
        {QColor(80, 80, 80), std::numeric_limits<float>::quiet_NaN(), QColor(0, 0, 0), QColor(0, 0, 0)},
        {QColor(QStringLiteral("not a colour")), 0.15f, QColor(0, 0, 0), QColor(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.highlight.name().toStdString() << " at " << c.intensity);
        const dj::OddRowColours colours = dj::oddRowColours(c.highlight, c.intensity);
        EXPECT_TRUE(colours.left.isValid());
        EXPECT_EQ(colours.left.rgb(), c.left.rgb()) << colours.left.name().toStdString();
        EXPECT_EQ(colours.right.rgb(), c.right.rgb()) << colours.right.name().toStdString();
        EXPECT_EQ(colours.right.alpha(), 255);
    }
}

using TrackItemDelegateView = TrackTableView;

TEST_F(TrackItemDelegateView, RowBackgroundsByParityFlagAndStyle)
{
    struct Case {
        const char* name;
        bool plain;
        bool alternate;
        QColor evenLeft, evenRight, oddLeft, oddRight;
    };
    const Case cases[] = {
        {"fixed gradient", false, false, Qt::black, Qt::black, QColor(0x28, 0x23, 0x2A), QColor(0x0F, 0x0D, 0x1E)},
        {"alternate gradient", false, true, viewBase(), viewBase(), QColor(35, 35, 35), QColor(13, 12, 25)},
        {"plain", true, false, viewBase(), viewBase(), viewBase(), viewBase()},
        {"plain with the flag", true, true, viewBase(), viewBase(), viewBase(), viewBase()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrackItemDelegate* delegate = makeView(-1, QColor(Qt::transparent), c.plain);
        delegate->setupAlternateGradient(QStringLiteral("#1F1F1F"), 0.15f);
        delegate->setAlternateGradient(c.alternate);
        const QImage image = viewport();
        for (const int column : {COLUMN_title, COLUMN_artist}) {
            for (const int row : {0, 1, 2, 3}) {
                SCOPED_TRACE(testing::Message() << "row " << row << ", column " << column);
                const auto [left, right] = ends(image, cell(row, column));
                EXPECT_TRUE(near(left, row & 1 ? c.oddLeft : c.evenLeft));
                EXPECT_TRUE(near(right, row & 1 ? c.oddRight : c.evenRight));
            }
        }
    }
}

TEST_F(TrackItemDelegateView, TheAlternateGradientsEndColours)
{
    struct Case {
        const char* colour;
        float factor;
        QColor left, right;
    };
    const Case cases[] = {
        {"#F0F0F0", 0.15f, QColor(255, 255, 255), QColor(98, 94, 182)},
        {"#000000", 0.15f, Qt::black, Qt::black},
        {"#000000", 4.0f, Qt::black, Qt::black},
        {"#646464", 0.5f, QColor(150, 150, 150), QColor(57, 55, 107)},
    };
    TrackItemDelegate* delegate = makeView();
    delegate->setAlternateGradient(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.colour << " at " << c.factor);
        delegate->setupAlternateGradient(QLatin1String(c.colour), c.factor);
        const auto [left, right] = ends(viewport(), cell(1, COLUMN_title));
        EXPECT_TRUE(near(left, c.left));
        EXPECT_TRUE(near(right, c.right));
    }
}

TEST_F(TrackItemDelegateView, TheHighlightedRowsTextCellsAreFilledInsideTheInset)
{
    makeView(2, QColor(0, 0, 200));
    const QImage image = viewport();
    const QRect title = cell(2, COLUMN_title);
    EXPECT_EQ(image.pixelColor(title.left() + 2, title.top() + 1), QColor(Qt::black)) << "the 5-pixel inset";
    EXPECT_EQ(image.pixelColor(title.left() + 6, title.top() + 1), QColor(0, 0, 200));
    EXPECT_EQ(image.pixelColor(title.right() - 6, title.top() + 1), QColor(0, 0, 200));
    // Other rows, and the drawn cells of that row, are not filled.
    EXPECT_EQ(image.pixelColor(cell(0, COLUMN_title).left() + 6, cell(0, COLUMN_title).top() + 1),
              QColor(Qt::black));
    const QRect rating = cell(2, COLUMN_rating);
    EXPECT_EQ(image.pixelColor(rating.right() - 6, rating.top() + 1), QColor(Qt::black));
}

TEST_F(TrackItemDelegateView, TheSelectionStaysUnderStarsBadgesAndCovers)
{
    QImage cover(100, 20, QImage::Format_RGB32);
    cover.fill(QColor(30, 160, 220));
    dj::CoverImageManager::getInstance()->addImage(tracks.at(1)->column(COLUMN_absolute_path),
                                                   SearchTableModel::CoverSize, cover, false);
    makeView();
    view->selectRow(1);
    const QImage image = viewport();
    const QImage star = library()->GetSkinImg(SKIN_rating_star);
    ASSERT_EQ(star.pixelColor(4, 4).alpha(), 255);

    // Three stars from 5 pixels in, 16 pixels apart, over the selection.
    const QRect rating = cell(1, COLUMN_rating);
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(testing::Message() << "star " << k);
        const QColor at = image.pixelColor(rating.left() + 5 + 16 * k + 4, rating.top() + 4);
        EXPECT_EQ(at, k < 3 ? star.pixelColor(4, 4) : viewHighlight());
    }
    // The badge's square in the genre's colour, the selection around it.
    const QRect genre = cell(1, COLUMN_genre);
    const QColor house = library()->genreColors().value(QStringLiteral("House"));
    EXPECT_EQ(image.pixelColor(genre.left() + 5 + 5, genre.top() + 8), house);
    EXPECT_EQ(image.pixelColor(genre.left() + 2, genre.top() + 1), viewHighlight());
    // The cached cover at its own size, 5 pixels in.
    const QRect covers = cell(1, COLUMN_coverimage);
    EXPECT_EQ(image.pixelColor(covers.left() + 5, covers.top()), QColor(30, 160, 220));
    EXPECT_EQ(image.pixelColor(covers.left() + 104, covers.top() + 19), QColor(30, 160, 220));
    EXPECT_EQ(image.pixelColor(covers.left() + 4, covers.top() + 5), viewHighlight());
    EXPECT_EQ(image.pixelColor(covers.left() + 5, covers.top() + 21), viewHighlight());
    // A text cell of the selected row, and rows not selected.
    EXPECT_EQ(image.pixelColor(cell(1, COLUMN_title).left() + 1, cell(1, COLUMN_title).top() + 1), viewHighlight());
    EXPECT_NE(image.pixelColor(rating.left() + 5 + 4, cell(0, COLUMN_rating).top() + 4), viewHighlight());
    // Stars from outside: a huge count draws five, a negative one none.
    const QRect huge = cell(4, COLUMN_rating);
    EXPECT_EQ(image.pixelColor(huge.left() + 5 + 64 + 4, huge.top() + 4), star.pixelColor(4, 4));
    const QRect negative = cell(5, COLUMN_rating);
    EXPECT_NE(image.pixelColor(negative.left() + 5 + 4, negative.top() + 4), star.pixelColor(4, 4));
}

TEST_F(TrackItemDelegateView, SeparatorsOnEveryColumnButTheLastVisibleOne)
{
    QList<int> identity;
    for (int column = 0; column < ColumnCount; ++column)
        identity.append(column);
    QList<int> titleLast = identity;  // Title and Rating swap places
    titleLast[COLUMN_title] = COLUMN_rating;
    titleLast[COLUMN_rating] = COLUMN_title;
    struct Case {
        const char* name;
        QList<int> positions;
        QList<int> shown;
        bool plain;
        int last;      // the column without a separator, -1 for none
        bool anyLine;  // false: no column has one
    };
    const Case cases[] = {
        {"header order", identity, kShownColumns, false, COLUMN_rating, true},
        {"plain style", identity, kShownColumns, true, COLUMN_rating, true},
        {"Title moved last", titleLast, kShownColumns, false, COLUMN_title, true},
        {"nothing visible", identity, {}, false, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setColumns(c.positions, c.shown);
        makeView(-1, QColor(Qt::transparent), c.plain);
        view->horizontalHeader()->setStyleSheet(
            QStringLiteral("QHeaderView::section { background: transparent; border: none; padding: 0px; }"));
        if (c.positions != identity)
            view->horizontalHeader()->moveSection(view->horizontalHeader()->visualIndex(COLUMN_title),
                                                  view->horizontalHeader()->visualIndex(COLUMN_rating));
        const QImage image = viewport();
        QCoreApplication::processEvents();
        const QImage header = view->horizontalHeader()->viewport()->grab().toImage();
        const QColor line = c.plain ? kPlainSeparator : kSeparator;
        const int lastRow = model->rowCount() - 1;
        for (const int column : kShownColumns) {
            SCOPED_TRACE(testing::Message() << "column " << column);
            const bool drawn = c.anyLine && column != c.last;
            for (int row = 0; row <= lastRow; ++row) {
                const QRect rect = cell(row, column);
                EXPECT_EQ(image.pixelColor(rect.right(), rect.center().y()) == line, drawn) << "row " << row;
            }
            // The line runs on below the last row, unclipped.
            const QRect bottom = cell(lastRow, column);
            EXPECT_EQ(image.pixelColor(bottom.right(), bottom.bottom() + 30) == line, drawn);
            const int right = view->horizontalHeader()->sectionViewportPosition(column) +
                              view->horizontalHeader()->sectionSize(column) - 1;
            EXPECT_EQ(header.pixelColor(right, header.height() / 2) == line, drawn) << "header";
        }
    }
}

TEST_F(TrackItemDelegateView, AColumnOrderShorterThanTheVisibleColumnsDrawsEverySeparator)
{
    makeView();
    view->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background: transparent; border: none; padding: 0px; }"));
    // The visible list was made from the whole order; only the order shrinks.
    library()->setColumnOrder({0, 1, 2});
    ASSERT_EQ(library()->GetVisibleColumnList(), kShownColumns);
    view->viewport()->update();
    const QImage image = viewport();
    const QImage header = view->horizontalHeader()->viewport()->grab().toImage();
    for (const int column : kShownColumns) {
        SCOPED_TRACE(testing::Message() << "column " << column);
        const QRect rect = cell(0, column);
        EXPECT_EQ(image.pixelColor(rect.right(), rect.center().y()), kSeparator);
        const int right = view->horizontalHeader()->sectionViewportPosition(column) +
                          view->horizontalHeader()->sectionSize(column) - 1;
        EXPECT_EQ(header.pixelColor(right, header.height() / 2), kSeparator);
    }
}

// A cell painted straight into a picture under a painter that moves by
// whole pixels, by half a pixel or scales: drawing the separator's line
// with its pen over the result changes no pixel, so the cell already holds
// every pixel of that line; painted by whole pixels, the pixels beside the
// line's column and below its end are not the line's.
TEST_F(TrackItemDelegateView, TheSeparatorHoldsThePixelsOfItsLineUnderEveryTransform)
{
    struct Case {
        const char* name;
        QTransform transform;
        bool wholePixels;
    };
    const Case cases[] = {
        {"in place", QTransform(), true},
        {"moved by whole pixels", QTransform::fromTranslate(7, 3), true},
        {"moved by half a pixel", QTransform::fromTranslate(7.5, 3.5), false},
        {"scaled twice", QTransform::fromScale(2, 2), false},
    };
    TrackItemDelegate* delegate = makeView();
    const QColor outside(255, 0, 255);
    const QRect rect(0, 0, 60, 20);
    for (const Case& c : cases) {
        for (const int row : {0, 1, int(model->rowCount()) - 1}) {
            SCOPED_TRACE(testing::Message() << c.name << ", row " << row);
            const QModelIndex index = model->index(row, COLUMN_title);
            QStyleOptionViewItem option;
            option.initFrom(view.get());
            option.rect = rect;
            QImage cell(160, 80, QImage::Format_RGB32);
            cell.fill(outside);
            {
                QPainter painter(&cell);
                painter.setTransform(c.transform);
                painter.setClipRect(QRect(0, 0, 70, 30));
                delegate->paint(&painter, option, index);
            }
            QImage lined = cell;
            {
                QPainter painter(&lined);
                painter.setTransform(c.transform);
                painter.setClipRect(QRect(0, 0, 70, 30));
                painter.setPen(QPen(kSeparator, 1));
                const bool last = row == model->rowCount() - 1;
                painter.drawLine(rect.right(), rect.top(), rect.right(), rect.bottom() + (last ? 1000 : 0));
            }
            EXPECT_EQ(cell, lined);
            if (!c.wholePixels)
                continue;
            const QPoint corner = c.transform.map(rect.topRight());
            for (int y = corner.y(); y < corner.y() + rect.height(); ++y) {
                EXPECT_EQ(cell.pixelColor(corner.x(), y), kSeparator) << "y " << y;
                EXPECT_EQ(cell.pixelColor(corner.x() + 1, y), outside) << "y " << y;
                EXPECT_NE(cell.pixelColor(corner.x() - 1, y), kSeparator) << "y " << y;
            }
            const QColor below = cell.pixelColor(corner.x(), corner.y() + rect.height());
            EXPECT_EQ(below == kSeparator, row == model->rowCount() - 1);
        }
    }
}

TEST_F(TrackItemDelegateView, SizeHintsOfTheStarCellsAndOthers)
{
    TrackItemDelegate* delegate = makeView();
    QStyleOptionViewItem option;
    option.initFrom(view.get());
    const QAbstractItemModel* shown = view->model();
    EXPECT_EQ(delegate->sizeHint(option, shown->index(0, COLUMN_rating)), QSize(80, 80));
    EXPECT_NE(delegate->sizeHint(option, shown->index(0, COLUMN_title)), QSize(80, 80));
    EXPECT_NE(delegate->sizeHint(option, shown->index(0, COLUMN_match)), QSize(80, 80));
    EXPECT_NE(delegate->sizeHint(option, shown->index(0, COLUMN_genre)), QSize(80, 80));
}

}  // namespace track_item_delegate_test

// The drawn cells' painter values on their own: their sizes, and each mode
// rendered into a picture and compared with the library's table pictures
// placed where they belong, including star counts from outside that are
// far beyond the maximum and painters without a positive maximum.
#include "library/db/library_db_test_support.h"
#include "library/models/track_item_painter.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtGui/QPalette>

#include <climits>
#include <utility>
#include <vector>

namespace track_item_painter_paint_test {

using dj::dbase::TrackItemPainter;
using library_db_test::LibraryDatabase;

// Every rendering and every expected picture uses this one canvas size, so two images can be
// compared pixel for pixel with EXPECT_EQ.
constexpr QSize kCanvas(140, 40);

QImage blank()
{
    // The canvas starts fully transparent, so any pixel with a non-zero alpha was painted by the
    // code under test; paintedColumns relies on this.
    QImage image(kCanvas, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Paints one value in one mode into a fresh blank canvas, using a default palette. Each call is
// independent of the others because it uses its own QPainter.
QImage rendered(const TrackItemPainter& value, TrackItemPainter::EditMode mode, const QRect& rect)
{
    QImage image = blank();
    QPainter painter(&image);
    // The pen is set to white because the Badge test finds the text by its bright red and green
    // channels.
    painter.setPen(Qt::white);
    value.paint(&painter, rect, QPalette(), mode);
    return image;
}

// The pictures drawn at their places on a blank canvas.
QImage placed(const std::vector<std::pair<QPoint, QImage>>& pictures)
{
    // Expected images are built on the same blank canvas as rendered ones, so both sides of a
    // comparison have the same size and format.
    QImage image = blank();
    QPainter painter(&image);
    for (const auto& [at, picture] : pictures)
        painter.drawImage(at, picture);
    return image;
}

// The columns holding any painted pixel.
QList<int> paintedColumns(const QImage& image)
{
    QList<int> columns;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            // Each column is added once, at its first pixel with non-zero alpha. The break skips
            // the rest of that column.
            if (qAlpha(image.pixel(x, y)) != 0) {
                columns.append(x);
                break;
            }
        }
    }
    return columns;
}

// The expected pictures are taken from the library's own skin images through library(), which
// LibraryDatabase provides.
class TrackItemPainterPaint : public LibraryDatabase {
protected:
    static QImage skin(dj::dbase::skinImage which) { return library()->GetSkinImg(which); }
};

TEST_F(TrackItemPainterPaint, SizeHintsFromThePictureFileOrTheStars)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString picture = folder.filePath(QStringLiteral("cover.png"));
    // Saves a 33x17 image whose size the hint must report as it is.
    QImage(33, 17, QImage::Format_RGB32).save(picture);
    const QString garbage = folder.filePath(QStringLiteral("garbage.png"));
    {
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file starts like a PNG file but holds no image, so it exists and still cannot be
        // loaded.
        file.write("\x89PNG\r\n\x1a\n not really a picture");
    }
    struct Case {
        TrackItemPainter value;
        QSize size;
        int starWidth;
    };
    // Without a picture, the height and width are 16 per star of the maximum: 5 gives 80 and 3
    // gives 48. A maximum of 0 or below gives 20x20 and a star width of 0. A readable picture
    // gives its own size and a star width of 6. A missing or unreadable file gives 0x0.
    const Case cases[] = {
        {TrackItemPainter(), QSize(80, 80), 16},
        {TrackItemPainter(4, 5), QSize(80, 80), 16},
        {TrackItemPainter(0, 3), QSize(48, 48), 16},
        {TrackItemPainter(0, 0), QSize(20, 20), 0},
        {TrackItemPainter(2, -2), QSize(20, 20), 0},
        {TrackItemPainter(0, 5, 0, picture), QSize(33, 17), 6},
        {TrackItemPainter(0, 5, 0, folder.filePath(QStringLiteral("missing.png"))), QSize(0, 0), 0},
        {TrackItemPainter(0, 5, 0, garbage), QSize(0, 0), 0},
    };
    for (const Case& c : cases) {
        // The trace labels each case, so a failure shows which value it came from.
        SCOPED_TRACE(testing::Message() << "stars " << c.value.stars() << " of " << c.value.maxStars() << ", path "
                                        << c.value.picturePath().toStdString());
        EXPECT_EQ(c.value.sizeHint(), c.size);
        EXPECT_EQ(c.value.starWidth(), c.starWidth);
    }
}

TEST_F(TrackItemPainterPaint, StarsSixteenPixelsApartAndAnyCountWithinTheMaximum)
{
    const QImage star = skin(dj::dbase::SKIN_rating_star);
    ASSERT_EQ(star.size(), QSize(8, 8));
    // The cell is offset from the canvas origin, so every expected star position must be measured
    // from rect.left() and rect.top().
    const QRect rect(5, 3, 130, 30);
    struct Case {
        int stars;
        int maxStars;
        int shown;
    };
    // The shown count is the star count clamped to 0 through the maximum, and it is 0 when the
    // maximum is not positive. For example, 7 of 3 shows 3, -4 of 5 shows 0, and INT_MAX of
    // INT_MIN shows 0.
    const Case cases[] = {
        {0, 5, 0},          {1, 5, 1},       {3, 5, 3},      {5, 5, 5},        {6, 5, 5},
        {2000000000, 5, 5}, {INT_MAX, 5, 5}, {-4, 5, 0},     {INT_MIN, 5, 0},  {2, 3, 2},
        {7, 3, 3},          {3, 0, 0},       {3, -1, 0},     {INT_MAX, INT_MIN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stars << " stars of " << c.maxStars);
        const TrackItemPainter value(c.stars, c.maxStars);
        EXPECT_EQ(value.shownStars(), c.shown);
        std::vector<std::pair<QPoint, QImage>> expected;
        // Star k is drawn at left + 16k on the top edge. With left 5, five stars land at x 5, 21,
        // 37, 53 and 69.
        for (int k = 0; k < c.shown; ++k)
            expected.emplace_back(QPoint(rect.left() + k * 16, rect.top()), star);
        EXPECT_EQ(rendered(value, TrackItemPainter::Stars, rect), placed(expected));
    }
    // Five stars start at 0, 16, 32, 48 and 64 past the cell's left edge.
    EXPECT_EQ(paintedColumns(rendered(TrackItemPainter(5, 5), TrackItemPainter::Stars, QRect(0, 0, 140, 40))).size(),
              5 * paintedColumns(star).size());
}

TEST_F(TrackItemPainterPaint, MatchLevelsZeroToFiveDrawTheirPictureAndOthersNothing)
{
    const QRect rect(3, 4, 100, 24);
    // The picture goes at the left edge plus the width divided by 2.5, truncated, on the top edge:
    // 3 + 100 / 2.5 = 43.
    const QPoint at(int(3 + 100 / 2.5), 4);
    // The range runs from -1 to 7, so the values just outside 0 to 5 on both sides are checked to
    // draw nothing.
    for (int type = -1; type <= 7; ++type) {
        SCOPED_TRACE(testing::Message() << "type " << type);
        const TrackItemPainter value(0, 5, type);
        std::vector<std::pair<QPoint, QImage>> expected;
        if (type >= 0 && type <= 5) {
            // The picture for each level is SKIN_advisor0 plus the level, so this test assumes the
            // six pictures are consecutive in the enum.
            const QImage picture = skin(static_cast<dj::dbase::skinImage>(dj::dbase::SKIN_advisor0 + type));
            ASSERT_EQ(picture.size(), QSize(20, 20));
            expected.emplace_back(at, picture);
        }
        EXPECT_EQ(rendered(value, TrackItemPainter::Match, rect), placed(expected));
    }
}

TEST_F(TrackItemPainterPaint, BadgeSquareInItsColourAndTheTextFifteenPixelsIn)
{
    const QColor colour(200, 40, 90);
    const QRect rect(10, 2, 90, 20);
    const TrackItemPainter value(0, 5, 0, QString(), colour, QStringLiteral("House music all night long"));
    const QImage image = rendered(value, TrackItemPainter::Badge, rect);

    // These three probes lie inside the coloured square. Together they show that it starts at the
    // cell's left edge and covers rows top + 4 through top + 8.
    EXPECT_EQ(image.pixelColor(rect.left() + 5, rect.top() + 3 + 5), colour);
    EXPECT_EQ(image.pixelColor(rect.left() + 5, rect.top() + 4), colour);
    EXPECT_EQ(image.pixelColor(rect.left(), rect.top() + 8), colour);
    // Row top + 1 is still transparent.
    EXPECT_EQ(qAlpha(image.pixel(rect.left() + 5, rect.top() + 1)), 0) << "the square starts 3 pixels down";
    const QList<int> columns = paintedColumns(image);
    ASSERT_FALSE(columns.isEmpty());
    EXPECT_EQ(columns.front(), rect.left());
    // Between the square and the text nothing is painted.
    for (int x = rect.left() + 12; x < rect.left() + 15; ++x)
        EXPECT_FALSE(columns.contains(x)) << x;
    // The text (white pen) starts at left + 15 and is clipped to the cell.
    int firstWhite = -1;
    // The scan looks for the first column holding a pixel whose red and green are both above 128.
    // This matches the white text but not the badge colour, whose green is 40.
    for (int x = 0; x < image.width() && firstWhite < 0; ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qRed(image.pixel(x, y)) > 128 && qGreen(image.pixel(x, y)) > 128) {
                firstWhite = x;
                break;
            }
    // The text may start up to two pixels after left + 15, which leaves room for the glyph's side
    // bearing.
    EXPECT_GE(firstWhite, rect.left() + 15);
    EXPECT_LE(firstWhite, rect.left() + 17);
    // The long text must not paint past the cell's right edge.
    EXPECT_LE(columns.back(), rect.right());
}

TEST_F(TrackItemPainterPaint, APictureAtItsOwnSizeClippedToTheCell)
{
    // A yellow diagonal that wraps every 12 rows lies over a green fill, so any shift, scaling or
    // flip of the picture changes pixels.
    QImage cover(30, 12, QImage::Format_ARGB32_Premultiplied);
    cover.fill(QColor(20, 180, 60));
    for (int x = 0; x < 30; ++x)
        cover.setPixelColor(x, x % 12, QColor(250, 250, 0));
    // In a large cell, the picture is drawn unscaled at the cell's top-left corner.
    EXPECT_EQ(rendered(TrackItemPainter(cover), TrackItemPainter::Picture, QRect(7, 5, 100, 30)),
              placed({{QPoint(7, 5), cover}}));
    // A smaller cell shows the part of the picture inside it.
    const QImage clipped = rendered(TrackItemPainter(cover), TrackItemPainter::Picture, QRect(7, 5, 10, 6));
    // In a 10x6 cell, only the top-left 10x6 part of the picture appears.
    EXPECT_EQ(clipped, placed({{QPoint(7, 5), cover.copy(0, 0, 10, 6)}}));
    // A null picture, and a picture painted in another mode, draw nothing.
    EXPECT_EQ(rendered(TrackItemPainter(QImage()), TrackItemPainter::Picture, QRect(0, 0, 100, 30)), blank());
    EXPECT_EQ(rendered(TrackItemPainter(cover), TrackItemPainter::Stars, QRect(0, 0, 100, 30)), blank());
    // Mode value 4 is outside the four modes used elsewhere, and it paints nothing.
    EXPECT_EQ(rendered(TrackItemPainter(5, 5, 3), static_cast<TrackItemPainter::EditMode>(4), QRect(0, 0, 100, 30)),
              blank());
}

TEST_F(TrackItemPainterPaint, ThePaintersStateIsKept)
{
    QImage image = blank();
    QPainter painter(&image);
    const QPen pen(QColor(1, 2, 3), 2);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // All four modes are painted with one QPainter. After each call, the pen, brush style,
    // clipping and antialiasing must be what the test set, so paint must restore any state it
    // changes.
    for (int mode = 0; mode <= 3; ++mode) {
        // The value has stars, a match level, a colour and a text, so every mode has something to
        // draw.
        TrackItemPainter(3, 5, 2, QString(), Qt::red, QStringLiteral("Disco"))
            .paint(&painter, QRect(0, 0, 60, 20), QPalette(), static_cast<TrackItemPainter::EditMode>(mode));
        EXPECT_EQ(painter.pen(), pen) << mode;
        EXPECT_EQ(painter.brush().style(), Qt::NoBrush) << mode;
        EXPECT_FALSE(painter.hasClipping()) << mode;
        EXPECT_FALSE(painter.testRenderHint(QPainter::Antialiasing)) << mode;
    }
}

}  // namespace track_item_painter_paint_test

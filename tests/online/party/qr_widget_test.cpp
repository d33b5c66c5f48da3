// The QR image widget: the picture's size from the widget's smaller side and
// the symbol size, where it is drawn, a symbol larger than the widget, a text
// no symbol holds, and the symbol itself, read back by zbarimg and compared
// module by module with the encoder's.
#include "online/party/party_test_support.h"
#include "online/qr/qr_test_support.h"
#include "online/qr_widget.h"
#include "support/debug_lines.h"

#include <QtCore/QByteArray>
#include <QtGui/QImage>

#include <gtest/gtest.h>

namespace qr_widget_cases {

const QByteArray kText21 = "abcdefg";                                     // version 1 at level H
const QByteArray kText33 = "https://party.example/p/AbC1234";           // version 4 at level H
const QByteArray kText153 = QByteArray(925, 'a');                         // version 34 at level H
const QByteArray kText177 = QByteArray(1273, 'a');                        // version 40 at level H
const QByteArray kPastH = QByteArray(1274, 'a');                          // lower levels alone hold it
const QByteArray kTooLong = QByteArray(2954, 'a');                        // no symbol holds it

int symbolSize(const QByteArray& text) { return qr_test::encode(3, 0, text).size; }

struct Geometry {
    const char* name;
    QSize widget;
    QByteArray text;
    int symbol;       // modules per side
    int picture;      // picture side, 0: null picture
    QPoint drawnAt;   // where paintEvent draws it
};

TEST(QrWidgetGeometry, PictureSizeAndPlaceFollowTheSmallerSideAndTheSymbol)
{
    const Geometry cases[] = {
        {"33 modules in 150 x 150", {150, 150}, kText33, 33, 132, {9, 9}},
        {"21 modules in 150 x 150 (offset 1.5 rounds up)", {150, 150}, kText21, 21, 147, {2, 2}},
        {"33 modules in 150 x 100 (the smaller side)", {150, 100}, kText33, 33, 99, {26, 1}},
        {"153 modules in 150 x 150 (the widget grows)", {150, 150}, kText153, 153, 153, {0, 0}},
        {"empty text", {150, 150}, QByteArray(), -1, 0, {}},
    };
    for (const Geometry& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(symbolSize(c.text), c.symbol);
        QRWidget widget;
        widget.resize(c.widget);
        const bool drawn = widget.GenerateQRImage(QString::fromLatin1(c.text));
        const QImage picture = widget.getImage();
        if (c.picture == 0) {
            EXPECT_FALSE(drawn);
            EXPECT_TRUE(picture.isNull());
            EXPECT_FALSE(widget.failure().isEmpty());
            continue;
        }
        EXPECT_TRUE(drawn);
        EXPECT_TRUE(widget.failure().isEmpty());
        EXPECT_EQ(picture.size(), QSize(c.picture, c.picture));
        EXPECT_GE(widget.width(), c.picture);
        EXPECT_GE(widget.height(), c.picture);
        EXPECT_EQ(picture.format(), QImage::Format_RGB32);
        // The widget as painted: white around the picture, the picture at its place.
        const QImage shown = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(shown.copy(QRect(c.drawnAt, picture.size())), picture);
        EXPECT_TRUE(party_test::whiteOutside(shown, QRect(c.drawnAt, picture.size())));
    }
}

TEST(QrWidgetGeometry, NothingBeforeTheFirstPictureAndAFailureSaysWhyInThePicturesPlace)
{
    QRWidget widget;
    widget.resize(150, 150);
    EXPECT_TRUE(widget.getImage().isNull());
    EXPECT_TRUE(widget.failure().isEmpty());
    EXPECT_EQ(widget.grab().toImage().convertToFormat(QImage::Format_RGB32).pixel(75, 75), qRgb(255, 255, 255));

    ASSERT_TRUE(widget.GenerateQRImage(QString::fromLatin1(kText33)));
    ASSERT_EQ(widget.getImage().width(), 132);
    // A text no symbol holds: no picture (not the previous one), the reason
    // written in the widget.
    EXPECT_FALSE(widget.GenerateQRImage(QString::fromLatin1(kTooLong)));
    EXPECT_TRUE(widget.getImage().isNull());
    EXPECT_TRUE(widget.symbol().isNull());
    EXPECT_EQ(widget.moduleSize(), 0);
    EXPECT_EQ(widget.failure(), QStringLiteral("The link is too long to be drawn as a QR code."));
    const QImage written = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_FALSE(party_test::whiteOutside(written, QRect()));
    EXPECT_FALSE(widget.GenerateQRImage(QString()));
    EXPECT_EQ(widget.failure(), QStringLiteral("There is no link to draw as a QR code."));
    // Only level H is used: a text that a lower level alone holds is refused.
    ASSERT_TRUE(widget.GenerateQRImage(QString::fromLatin1(kText33)));
    ASSERT_GT(qr_test::encode(0, 0, kPastH).size, 0);
    ASSERT_EQ(symbolSize(kPastH), -1);
    EXPECT_FALSE(widget.GenerateQRImage(QString::fromLatin1(kPastH)));
    EXPECT_TRUE(widget.getImage().isNull());
    EXPECT_EQ(widget.failure(), QStringLiteral("The link is too long to be drawn as a QR code."));

    // A later picture replaces the whole picture, smaller or larger.
    ASSERT_TRUE(widget.GenerateQRImage(QString::fromLatin1(kText21)));
    EXPECT_TRUE(widget.failure().isEmpty());
    EXPECT_EQ(widget.getImage().size(), QSize(147, 147));
    // The picture is kept from the size at the time: a resize only moves it.
    widget.resize(200, 300);
    EXPECT_EQ(widget.getImage().size(), QSize(147, 147));
    const QImage shown = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.copy(QRect(QPoint(27, 77), QSize(147, 147))), widget.getImage());
}

// The largest symbol, version 40 at level H: one pixel a module, the widget
// grown to hold it; it is the encoder's symbol of the text.
TEST(QrWidgetGeometry, ALongTextIsDrawnAtTheSizeItNeeds)
{
    QRWidget widget;
    widget.resize(150, 150);
    ASSERT_TRUE(widget.GenerateQRImage(QString::fromLatin1(kText177)));
    const qr_test::Encoded expected = qr_test::encode(3, 0, kText177);
    ASSERT_EQ(expected.size, 177);
    EXPECT_EQ(widget.getImage().size(), QSize(177, 177));
    EXPECT_EQ(widget.minimumSize(), QSize(177, 177));
    EXPECT_EQ(widget.size(), QSize(177, 177));
    EXPECT_EQ(party_test::modulesOf(widget.getImage(), 1), expected.modulesText());
}

TEST(QrWidgetSymbol, AsciiTextIsTheEncodersSymbolOfItsBytes)
{
    for (const QByteArray& text : {kText21, kText33, QByteArray("HTTP://PARTY.EXAMPLE/P/42?X=1&Y=2")}) {
        SCOPED_TRACE(text.constData());
        QRWidget widget;
        widget.resize(150, 150);
        widget.GenerateQRImage(QString::fromLatin1(text));
        const qr_test::Encoded expected = qr_test::encode(3, 0, text);
        const QImage picture = widget.getImage();
        ASSERT_EQ(picture.width() % expected.size, 0);
        EXPECT_EQ(party_test::modulesOf(picture, picture.width() / expected.size), expected.modulesText());
        // Every pixel, edges included: black exactly where its module is dark.
        const int module = picture.width() / expected.size;
        const QByteArray modules = expected.modulesText();
        QImage exact(picture.size(), QImage::Format_RGB32);
        for (int y = 0; y < exact.height(); ++y)
            for (int x = 0; x < exact.width(); ++x)
                exact.setPixel(x, y,
                               modules[y / module * expected.size + x / module] == '1' ? qRgb(0, 0, 0)
                                                                                       : qRgb(255, 255, 255));
        EXPECT_TRUE(picture == exact);
        // The symbol kept for the saved and printed pictures is the same one.
        EXPECT_EQ(widget.symbol().size(), QSize(expected.size, expected.size));
        EXPECT_EQ(party_test::modulesOf(widget.symbol(), 1), expected.modulesText());
        EXPECT_EQ(widget.moduleSize(), picture.width() / expected.size);
    }
}

TEST(QrWidgetSymbol, TheShownWidgetDecodesToTheText)
{
    if (!party_test::zbar())
        GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    for (const QByteArray& text : {kText21, kText33, QByteArray("http://party.example/p/Xy7Qz2?code=4711")}) {
        SCOPED_TRACE(text.constData());
        QRWidget widget;
        widget.resize(150, 150);
        widget.GenerateQRImage(QString::fromLatin1(text));
        const QImage shown = widget.grab().toImage();
        const int module = widget.getImage().width() / symbolSize(text);
        // The picture has no light margin of its own: the test adds the standard's 4 modules.
        EXPECT_EQ(party_test::decodeImage(party_test::padWhite(shown, 4 * module), text), text);
    }
}

}  // namespace qr_widget_cases

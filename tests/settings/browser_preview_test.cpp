// The highlight colour preview of the browser page, on the shown page: the
// pixels of the preview rows against the track tables' odd-row rule, the
// slider's immediate repaint, the colour picker (an answered dialog), and the
// two values through Ok and Cancel.
#include "settings/browser_page_fixture.h"
#include "settings/sample_table_view_item_delegate.h"
#include "settings/types/odd_row_colours.h"
#include "support/scripted_modals.h"

#include <QtGui/QIcon>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QSlider>
#include <QtWidgets/QTableView>

#include <cmath>

namespace {

using namespace browser_page_test;
using orvane::test::ScriptedModals;

// Text form of a pixel, used in failure messages.
std::string rgbText(QRgb pixel)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(pixel)).arg(qGreen(pixel)).arg(qBlue(pixel)).toStdString();
}

// Within `tolerance` on every channel.
bool near(QRgb pixel, const QColor& expected, double tolerance)
{
    // Each channel is compared on its own. With a tolerance of 1, the pixel (36, 35, 34) counts as
    // near (35, 35, 35).
    return std::abs(qRed(pixel) - expected.red()) <= tolerance && std::abs(qGreen(pixel) - expected.green()) <= tolerance
        && std::abs(qBlue(pixel) - expected.blue()) <= tolerance;
}

QColor mix(const QColor& a, const QColor& b, double t)
{
    // Linear blend of each channel, rounded. For example, mix((0, 0, 0), (100, 200, 50), 0.5)
    // gives (50, 100, 25).
    return QColor(int(std::lround(a.red() + (b.red() - a.red()) * t)),
                  int(std::lround(a.green() + (b.green() - a.green()) * t)),
                  int(std::lround(a.blue() + (b.blue() - a.blue()) * t)));
}

// Counts the paint events of a widget and the delegate intensity each saw.
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget* watched, const dj::sampleTableViewItemDelegate* delegate) : m_delegate(delegate)
    {
        // The watcher filters the widget's own events, so it sees each paint before the widget
        // handles it.
        watched->installEventFilter(this);
    }
    std::vector<float> seen;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            seen.push_back(m_delegate->intensity());
        // Always returns false, so the paint still reaches the widget.
        return false;
    }

private:
    const dj::sampleTableViewItemDelegate* m_delegate;
};

class BrowserPreview : public BrowserPage {
protected:
    void SetUp() override
    {
        BrowserPage::SetUp();
        build();
        built->show();
        // The page must be shown and exposed before grab() can return the painted pixels checked
        // below.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(built.get()));
        table = control<QTableView>("sampleTableView");
        slider = control<QSlider>("horizontalIntensitySlider");
        delegate = qobject_cast<dj::sampleTableViewItemDelegate*>(table->itemDelegate());
        ASSERT_TRUE(delegate);
    }
    // Stored values, then the page's next opening.
    void reopenWith(const QString& color, const QString& intensity)
    {
        storeBrowser(QStringLiteral("highlight-color"), color);
        storeBrowser(QStringLiteral("color-intensity"), intensity);
        // open_settings() reads the stored values again, as it would at the page's next opening.
        built->open_settings();
    }
    QImage preview() const { return table->viewport()->grab().toImage(); }
    QRect cell(int row, int column) const { return table->visualRect(table->model()->index(row, column)); }
    // The pixel at `x` on the vertical centre of a cell.
    QRgb at(const QImage& image, const QRect& rect, int x) const { return image.pixel(x, rect.center().y()); }
    // Answers the colour dialog with `color` (or cancels it for an invalid
    // colour), noting the colour it opened with.
    QColor pick(const QColor& color)
    {
        QColor opened;
        ScriptedModals modals({{"QColorDialog", [&](QWidget* modal) {
                                    auto* dialog = static_cast<QColorDialog*>(modal);
                                    opened = dialog->currentColor();
                                    if (!color.isValid()) {
                                        dialog->reject();
                                        return;
                                    }
                                    // The dialog is accepted with the new colour set as current.
                                    // An invalid colour rejects the dialog instead, which the test
                                    // treats as cancelling.
                                    dialog->setCurrentColor(color);
                                    dialog->accept();
                                }}});
        control<QPushButton>("btnColorPick")->click();
        EXPECT_EQ(modals.done(), 1u);
        return opened;
    }
    // The swatch is drawn from the button's icon at 128 by 128 pixels.
    QImage swatch() const { return control<QPushButton>("btnColorPick")->icon().pixmap(128, 128).toImage(); }

    QTableView* table = nullptr;
    QSlider* slider = nullptr;
    dj::sampleTableViewItemDelegate* delegate = nullptr;
};

TEST_F(BrowserPreview, RowsArePaintedByTheTrackTablesRule)
{
    ASSERT_EQ(table->model()->rowCount(), 3);
    ASSERT_EQ(table->model()->columnCount(), 3);
    EXPECT_EQ(table->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("BPM"));
    struct Case {
        const char* color;
        const char* intensity;
        QColor left, right;  // of the odd rows
    };
    const Case cases[] = {
        {"#1F1F1F", "0.15", QColor(35, 35, 35), QColor(13, 12, 25)},
        {"#646464", "0.5", QColor(150, 150, 150), QColor(57, 55, 107)},
        {"#4080c0", "0", QColor(64, 128, 192), QColor(24, 47, 137)},      // the colour itself
        {"#c86432", "1", QColor(255, 200, 100), QColor(98, 74, 71)},      // 200 doubled stays 255
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.color) + " at " + c.intensity);
        reopenWith(QString::fromLatin1(c.color), QString::fromLatin1(c.intensity));
        const QColor highlight = QColor::fromString(QString::fromLatin1(c.color));
        // First shows that the shared odd-row function gives each case's two colours, then checks
        // the pixels against those same colours.
        const dj::OddRowColours shared = dj::oddRowColours(highlight, QString::fromLatin1(c.intensity).toFloat());
        EXPECT_EQ(shared.left, c.left);
        EXPECT_EQ(shared.right, c.right);

        const QImage image = preview();
        // The columns the narrow table shows whole (the last one runs past it).
        int whole = 0;
        // A column counts as whole only if its top-right corner in row 1 lies inside the grabbed
        // image, and at least two columns must be whole.
        while (whole < 3 && image.rect().contains(cell(1, whole).topRight()))
            ++whole;
        ASSERT_GE(whole, 2);
        for (int column = 0; column < whole; ++column) {
            const QRect even = cell(0, column);
            const QRect odd = cell(1, column);
            const QRgb evenPixel = at(image, even, even.left());
            // Even rows show the plain highlight colour at both their left edge and their centre.
            EXPECT_EQ(QColor(evenPixel), highlight) << rgbText(evenPixel);
            EXPECT_EQ(QColor(at(image, even, even.center().x())), highlight);
            const QRgb left = at(image, odd, odd.left());
            EXPECT_TRUE(near(left, c.left, 1)) << column << " left " << rgbText(left);
            // The gradient spans the cell; the pixel before the separator is
            // 1.5 pixels short of its end.
            const QRgb right = at(image, odd, odd.right() - 1);
            // For an odd cell 100 pixels wide, t is (100 − 1.5) / 100 = 0.985, so the expected
            // pixel is almost exactly the right-hand colour.
            const QColor expected = mix(c.left, c.right, (odd.width() - 1.5) / odd.width());
            EXPECT_TRUE(near(right, expected, 1.5)) << column << " right " << rgbText(right);
            for (const QRect& separated : {even, odd})
                EXPECT_EQ(QColor(at(image, separated, separated.right())), dj::sampleTableViewItemDelegate::separatorColor());
        }
    }
}

TEST_F(BrowserPreview, TheSliderRepaintsThePreviewAtOnce)
{
    PaintWatch watch(table->viewport(), delegate);
    QTest::keyClick(slider, Qt::Key_Right);  // one step of 5
    // One step of 5 reaching 20 means the slider started at 15.
    ASSERT_EQ(slider->value(), 20);
    // Painted inside the key press, with the new intensity; no event loop ran.
    ASSERT_FALSE(watch.seen.empty());
    EXPECT_FLOAT_EQ(watch.seen.back(), 0.20f);
    EXPECT_FLOAT_EQ(built->current_settings().color_intensity, 0.20f);
    const QRect odd = cell(1, 0);
    // The odd row's left pixel now matches the default colour's odd-row colour at intensity 0.2.
    EXPECT_TRUE(near(at(preview(), odd, odd.left()), dj::oddRowColours(QColor(0x1F, 0x1F, 0x1F), 0.2f).left, 1));
}

TEST_F(BrowserPreview, APickedColourRestylesThePreviewAndACancelledOneNothing)
{
    // The slider is set before picking, so the test can check that a restyle keeps the intensity.
    slider->setValue(53);
    EXPECT_EQ(pick(QColor(100, 100, 100)), QColor(0x1F, 0x1F, 0x1F));  // opens at the current colour
    EXPECT_EQ(built->current_settings().highlight_color, QStringLiteral("#646464"));
    EXPECT_EQ(delegate->color(), QStringLiteral("#646464"));
    // The intensity survives the restyle (0.53 x 100 in single precision is
    // just below 53).
    EXPECT_FLOAT_EQ(built->current_settings().color_intensity, 0.53f);
    EXPECT_EQ(slider->value(), 53);

    const QImage icon = swatch();
    EXPECT_EQ(icon.size(), QSize(128, 128));
    // The swatch's centre pixel is the picked colour.
    EXPECT_EQ(QColor(icon.pixel(64, 64)), QColor(100, 100, 100));
    const QString headerStyle = table->horizontalHeader()->styleSheet();
    // Every header border must name the new colour: top and bottom at 0px, left and right at 1px.
    for (const char* side : {"border-bottom:0px solid ", "border-top:0px solid ", "border-left:1px solid ",
                             "border-right: 1px solid "})
        EXPECT_TRUE(headerStyle.contains(QLatin1String(side) + QStringLiteral("#646464"))) << side;
    EXPECT_EQ(table->styleSheet(), QStringLiteral("QTableView {background:#646464;}"));
    const QRect even = cell(0, 1);
    EXPECT_EQ(QColor(at(preview(), even, even.center().x())), QColor(100, 100, 100));

    // The same colour again still rebuilds the swatch; a cancelled dialog
    // changes nothing.
    control<QPushButton>("btnColorPick")->setIcon(QIcon());
    pick(QColor(100, 100, 100));
    EXPECT_EQ(swatch().size(), QSize(128, 128));
    // A cancelled dialog still opens on the current colour, and the returned colour, stored
    // setting and swatch all stay the same.
    EXPECT_EQ(pick(QColor()), QColor(100, 100, 100));
    EXPECT_EQ(built->current_settings().highlight_color, QStringLiteral("#646464"));
    EXPECT_EQ(QColor(swatch().pixel(1, 1)), QColor(100, 100, 100));
}

TEST_F(BrowserPreview, OkStoresAndPublishesBothValuesCancelRestoresThem)
{
    QSignalSpy changes(&dj::global_settings, &dj::app_settings::settings_changed);
    pick(QColor(0x20, 0x40, 0x60));
    slider->setValue(53);
    // Ok stores both values, publishes them together, and sends a single settings_changed.
    ok();
    EXPECT_EQ(browserSetting(QStringLiteral("highlight-color")), QStringLiteral("#204060"));
    EXPECT_EQ(browserSetting(QStringLiteral("color-intensity")), QStringLiteral("0.53"));
    dj::cfg_browser published = dj::global_settings.browser.get();
    EXPECT_EQ(published.highlight_color, QStringLiteral("#204060"));
    EXPECT_FLOAT_EQ(published.color_intensity, 0.53f);
    EXPECT_EQ(changes.count(), 1);

    // The next showing reads 0.53 back as 53.
    built->open_settings();
    EXPECT_EQ(slider->value(), 53);
    EXPECT_FLOAT_EQ(built->current_settings().color_intensity, 0.53f);

    pick(QColor(Qt::red));
    slider->setValue(90);
    // Cancel followed by the next opening brings back the stored colour and intensity on the page,
    // slider, delegate and swatch, and sends no further change.
    cancel();
    built->open_settings();  // the window's next showing
    EXPECT_EQ(built->current_settings().highlight_color, QStringLiteral("#204060"));
    EXPECT_FLOAT_EQ(built->current_settings().color_intensity, 0.53f);
    EXPECT_EQ(slider->value(), 53);
    EXPECT_EQ(delegate->color(), QStringLiteral("#204060"));
    EXPECT_EQ(QColor(swatch().pixel(1, 1)), QColor(0x20, 0x40, 0x60));
    EXPECT_EQ(browserSetting(QStringLiteral("highlight-color")), QStringLiteral("#204060"));
    published = dj::global_settings.browser.get();
    EXPECT_EQ(published.highlight_color, QStringLiteral("#204060"));
    EXPECT_EQ(changes.count(), 1);
}

}  // namespace

// The browser element of the skin: the main browser is a browser view on the
// application channel with its literal's font and colour, painting its area
// black; a descriptor that does not read leaves the defaults.
#include "ui/skin/elements/main_browser.h"
#include "ui/skin/elements/skin_fixture.h"
#include "ui/skin/elements/skin_leaf_lookup.h"

#include <QtGui/QImage>

namespace {

using orvane::test::skin::SkinElementsTest;
using orvane::test::skin::Warnings;

TEST_F(SkinElementsTest, TheMainBrowserIsABrowserViewOnTheApplicationChannel)
{
    auto* browser = new dj::view::main_browser(&window);
    dj::view::browser_view* view = browser;
    EXPECT_EQ(view->channel(), 0);
    QFont font;
    ASSERT_TRUE(font.fromString(QStringLiteral("Arial,8,-1,5,50,0,0,0,0,0")));
    EXPECT_EQ(view->textFont(), font);
    EXPECT_EQ(view->textFont().pointSize(), 8);
    EXPECT_EQ(view->colour(), QColor(Qt::black));

    browser->setGeometry(0, 0, 120, 60);
    window.show();
    const QImage picture = browser->grab().toImage();
    for (const QPoint p : {QPoint(0, 0), QPoint(60, 30), QPoint(119, 59)})
        EXPECT_EQ(QColor(picture.pixel(p)), QColor(Qt::black));
}

TEST_F(SkinElementsTest, ABrowserDescriptorThatDoesNotReadLeavesTheDefaults)
{
    struct Case {
        const char* descriptor;
        int channel;
    };
    for (const Case& c :
         {Case{";;", 0}, Case{"active;;", -1}, Case{"\"2\";;#12", 2}, Case{"x;;nothing;more;fields", 0}}) {
        SCOPED_TRACE(c.descriptor);
        Warnings warnings;
        dj::view::browser_view view(&window, QString::fromUtf8(c.descriptor));
        EXPECT_EQ(Warnings::lines(), QStringList());
        EXPECT_EQ(view.channel(), c.channel);
        EXPECT_EQ(view.textFont(), QFont());
        EXPECT_FALSE(view.colour().isValid());
    }
}

}  // namespace

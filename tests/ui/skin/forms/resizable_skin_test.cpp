// The main form on the skin's test window: its naming, its texts and the
// wiring of its elements to the window.
#include "ui/skin/elements/skin_fixture.h"
#include "ui/support/widget_tree_dump.h"
#include "ui_resizable_skin.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>

namespace {

using orvane::test::skin::SkinElementsTest;

class ResizableSkinFormTest : public SkinElementsTest {
protected:
    ResizableSkinFormTest()
    {
        form.setupUi(&window);
        window.sent.clear();
        window.received.clear();
    }

    template <class T = QWidget>
    T* member(const char* name)
    {
        T* found = window.findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    Ui_resizable_skin form;
};

TEST_F(ResizableSkinFormTest, ClicksReachTheWindow)
{
    QTest::mouseClick(form.deck1_kill_high, Qt::LeftButton);
    ASSERT_FALSE(window.sent.empty());
    EXPECT_EQ(window.sent.front().action, dj::ACTION_kill_high);
    EXPECT_EQ(window.sent.front().channel, 1);
    EXPECT_FALSE(window.sent.front().isPrivate);

    QTest::mouseClick(form.button_close_3, Qt::LeftButton);
    ASSERT_FALSE(window.received.empty());
    EXPECT_EQ(window.received.back().action, dj::ACTION_close);
}

}  // namespace

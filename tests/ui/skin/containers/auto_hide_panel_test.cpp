// The auto-hide containers against the window widths that the skin's
// layout depends on, at several heights, and containers that find no window
// announcing its resizes.
#include "support/debug_lines.h"
#include "ui/skin/containers/containers_fixture.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

namespace {

using orvane::test::DebugLines;
using orvane::test::skin::SkinContainersTest;
using orvane::test::views::TestWindow;

using AutoHidePanelTest = SkinContainersTest;

TEST_F(AutoHidePanelTest, EachLeafShowsFromItsWidthAtAnyHeight)
{
    // Panels under an intermediate widget still find the window as mainWindow(). None is shown or
    // hidden explicitly before the first resize notice.
    auto* inner = new QWidget(&window);  // containers may sit deeper in the window
    dj::view::auto_hide_panel* sideBars = new dj::view::side_bars_auto_hide_panel(inner);
    dj::view::auto_hide_panel* loopFunctions = new dj::view::loop_funtions_auto_hide_panel(&window);
    dj::view::auto_hide_panel* cup = new dj::view::cup_button_auto_hide_panel(inner);
    dj::view::auto_hide_panel* test = new dj::view::test_resize(&window);
    for (dj::view::auto_hide_panel* panel : {sideBars, loopFunctions, cup, test}) {
        EXPECT_FALSE(panel->testAttribute(Qt::WA_WState_ExplicitShowHide));  // untouched until the first notice
        EXPECT_EQ(panel->mainWindow(), &window);
    }
    // The side bars show from a width of 1110. The other three leaves show from 1280.
    EXPECT_EQ(sideBars->threshold(), QSize(1110, 800));
    EXPECT_EQ(test->threshold(), QSize(1280, 800));

    // Heights of 600, 800, 1200 and 0 never change the result: only the width counts. A width of 0
    // hides every panel.
    for (int height : {600, 800, 1200, 0}) {
        for (int width : {1109, 1110, 1279, 1280, 1024, 2560, 0}) {
            SCOPED_TRACE(testing::Message() << width << " x " << height);
            window.announceResize(width, height);
            EXPECT_EQ(!sideBars->isHidden(), width >= 1110);
            for (dj::view::auto_hide_panel* panel : {loopFunctions, cup, test})
                EXPECT_EQ(!panel->isHidden(), width >= 1280);
        }
    }
}

TEST_F(AutoHidePanelTest, WithoutAWindowThatAnnouncesResizesItNeverChanges)
{
    // The three parents tried are a plain widget named "deck_area", a TestWindow whose resize
    // signal is not used, and no parent.
    QWidget plain;
    plain.setObjectName(QStringLiteral("deck_area"));
    TestWindow withoutSignal;  // "resizable_skin", but no resize signal
    for (QWidget* parent : {&plain, static_cast<QWidget*>(&withoutSignal), static_cast<QWidget*>(nullptr)}) {
        dj::view::auto_hide_panel* panel = nullptr;
        QStringList lines;
        {
            DebugLines capture;
            panel = new dj::view::cup_button_auto_hide_panel(parent);
            panel->setObjectName(QStringLiteral("cup_auto_hide_panel"));
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            lines = DebugLines::lines().filter(QStringLiteral("auto-hide"));
            EXPECT_TRUE(DebugLines::lines().filter(QStringLiteral("QObject::connect")).isEmpty());
        }
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].contains(QStringLiteral("\"cup_auto_hide_panel\""))) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].contains(QStringLiteral("1280")));
        EXPECT_EQ(panel->mainWindow(), nullptr);
        // A panel without a main window ignores announced resizes and never gets an explicit show
        // or hide.
        window.announceResize(1024, 768);
        EXPECT_FALSE(panel->testAttribute(Qt::WA_WState_ExplicitShowHide));
        // A panel without a parent has no owner, so the test deletes it. The others belong to
        // stack widgets.
        if (!parent)
            delete panel;
    }
}

}  // namespace

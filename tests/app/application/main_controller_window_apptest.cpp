// The real start-up with the whole main window: the panel registry the
// controller publishes reaches the engine, and a deck button of the window
// reaches the engine's command entry.
#include "main_controller_test_support.h"

#include "audio/engine/types/panel_info.h"
#include "ui_deck1_panel_widget.h"

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>

namespace orvane::test::controller {
namespace {

using MainWindowStartUp = ControllerTest;

TEST_F(MainWindowStartUp, ThePublishedPanelsAndADeckButtonReachTheEngine)
{
    dj::view::resizable_skin_view* window = start();
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(window->panelWidgets().value(QStringLiteral("A_deck")).size(), 1);

    // The controller's publication, as its start-up makes it.
    const auto published = actionsReachingEngine([&] { window->updatePanels(); });
    EXPECT_NE(std::find(published.begin(), published.end(), std::make_pair(dj::ACTION_show_panel, 0)), published.end());

    QWidget* play = window->deck1Form().play_button_deck1;
    ASSERT_TRUE(play->isVisible());
    const auto clicked = actionsReachingEngine([&] {
        QTest::mouseClick(play, Qt::LeftButton);
        QCoreApplication::processEvents();
    });
    ASSERT_FALSE(clicked.empty());
    EXPECT_EQ(clicked.front(), std::make_pair(dj::ACTION_play_pause, 1));
}

}  // namespace
}  // namespace orvane::test::controller

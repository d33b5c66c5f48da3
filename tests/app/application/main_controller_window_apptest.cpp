// The real start-up with the whole main window: the panel registry the
// controller publishes reaches the engine, a deck button of the window
// reaches the engine's command entry, the deck row's panel menu switches the
// row's panels through the engine, and closing the window stores the effect
// banks through the engine's close.
#include "main_controller_test_support.h"

#include "audio/engine/types/panel_info.h"
#include "audio/engine/pages/modal_answerer.h"
#include "ui_deck1_panel_widget.h"
#include "ui_resizable_skin.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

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

// Chooses `entry` in the next popup menu that opens, as the user does.
void chooseInNextMenu(const QString& entry)
{
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, entry] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        timer->deleteLater();
        timer->stop();
        for (QAction* action : menu->actions()) {
            if (action->text().remove(QLatin1Char('&')) == entry) {
                menu->setActiveAction(action);
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QCoreApplication::sendEvent(menu, &enter);
                return;
            }
        }
        ADD_FAILURE() << "no entry " << entry.toStdString();
        menu->close();
    });
    timer->start(10);
}

TEST_F(MainWindowStartUp, TheDeckRowsPanelMenuSwitchesItsPanelsThroughTheEngine)
{
    dj::view::resizable_skin_view* window = start();
    ASSERT_TRUE(window);
    const auto panel = [window](const char* name) { return window->panelWidgets().value(QString::fromUtf8(name)).value(0); };
    ASSERT_TRUE(panel("A_deck") && panel("A_sampler") && panel("A_input"));
    // The start-up's registry reached the engine, whose report switched nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->visiblePanels().contains(QStringLiteral("A_deck")); }, 120000));
    EXPECT_TRUE(panel("A_deck")->isVisible());
    EXPECT_FALSE(panel("A_sampler")->isVisible());

    QWidget* menuButton = window->mainForm().change_panel_button_deck1;
    ASSERT_TRUE(menuButton && menuButton->isVisible());
    chooseInNextMenu(QStringLiteral("Sampler"));
    QTest::mouseClick(menuButton, Qt::LeftButton, {}, menuButton->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel("A_sampler")->isVisible(); }, 120000));
    EXPECT_FALSE(panel("A_deck")->isVisible());
    EXPECT_FALSE(panel("A_input")->isVisible());
    EXPECT_TRUE(window->visiblePanels().contains(QStringLiteral("A_sampler")));

    chooseInNextMenu(QStringLiteral("Track Player"));
    QTest::mouseClick(menuButton, Qt::LeftButton, {}, menuButton->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel("A_deck")->isVisible(); }, 120000));
    EXPECT_FALSE(panel("A_sampler")->isVisible());
}

using ClosingThroughTheEngine = ControllerTest;

TEST_F(ClosingThroughTheEngine, ClosingTheWindowStoresTheEffectBanks)
{
    QPointer<dj::view::resizable_skin_view> window = start();
    ASSERT_TRUE(window);
    for (const char* bank : {"FX-effect-1", "FX-effect-2"})
        ASSERT_TRUE(store()->get_advanced_property(dj::SETTINGS_audio, QString::fromUtf8(bank)).isEmpty());
    orvane::test::ModalAnswerer answerer;  // Ok
    later([window] { window->close(); });
    EXPECT_EQ(runEventLoop(), 0);
    EXPECT_EQ(answerer.answered(), 1);
    // The close command ran in the engine thread before this returns.
    EXPECT_TRUE(QMetaObject::invokeMethod(dj::audio::BassControl::instance(), [] {}, Qt::BlockingQueuedConnection));
    for (const char* bank : {"FX-effect-1", "FX-effect-2"})
        EXPECT_FALSE(store()->get_advanced_property(dj::SETTINGS_audio, QString::fromUtf8(bank)).isEmpty()) << bank;
}

}  // namespace
}  // namespace orvane::test::controller

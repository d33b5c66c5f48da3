// The play button with the real engine: a track loaded on deck 1, a click on
// deck 1's play button starts the deck, and the engine's report checks the
// button.
#include "ui/support/views_real_engine.h"

#include "ui/elements/button_view.h"

#include <QtTest/QTest>

namespace {

using dj::view::button_view;

class ButtonEngineTest : public orvane::test::views::RealEngineViewsTest {};

TEST_F(ButtonEngineTest, PlayButtonStartsTheDeckAndTheEngineChecksIt)
{
    const QString track = wavFile(QStringLiteral("play.wav"));
    emit window->send_ui_action(dj::ACTION_load, 1, orvane::test::engine::textValue(track));
    ASSERT_TRUE(waitForReport(dj::AUDIO_track_loaded, 1));

    auto* play = new button_view(window.get(), QStringLiteral("test/play;1;play_pause;0;;;;;;;;"));
    play->setGeometry(10, 10, 40, 20);
    play->show();
    ASSERT_TRUE(play->isCheckable());

    QTest::mouseClick(play, Qt::LeftButton, {}, play->rect().center());
    // The click does not toggle the button: only the engine's report does.
    EXPECT_EQ(reportCount(dj::AUDIO_play, 1), 0);
    ASSERT_TRUE(waitForReport(dj::AUDIO_play, 1));
    QCoreApplication::processEvents();
    EXPECT_TRUE(play->isChecked());
    EXPECT_TRUE(playing(1));
    EXPECT_FALSE(playing(2));

    // The deck plays: its position moves as the output renders.
    const double before = position(1);
    renderMaster(0.5);
    EXPECT_GT(position(1), before + 0.2);
}

}  // namespace

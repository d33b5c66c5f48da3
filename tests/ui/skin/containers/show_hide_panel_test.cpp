// The rhythm zone containers against the deck modes the engine reports,
// with the recording's direct-mode flag off and on.
#include "ui/skin/containers/containers_fixture.h"

#include "app/base/app_settings.h"

namespace {

using orvane::test::skin::SkinContainersTest;

class ShowHidePanelTest : public SkinContainersTest {
protected:
    // Each test ends with the direct-mode flag switched on again, so a test that turns it off does
    // not carry that into later tests.
    ~ShowHidePanelTest() override { setDirectMode(true); }
    static void setDirectMode(bool on)
    {
        dj::global_settings.record.update([on](dj::cfg_record& record) { record.direct_mode = on; });
    }
};

TEST_F(ShowHidePanelTest, HiddenOnlyForAnExternalSourceWithoutDirectRecording)
{
    auto* deck1 = new dj::view::deck1_rhythm_zone_show_hide_panel(&window);
    auto* deck2 = new dj::view::deck2_rhythm_zone_show_hide_panel(&window);
    deck1->setObjectName(QStringLiteral("deck1_rhythm_zone"));
    deck2->setObjectName(QStringLiteral("deck2_rhythm_zone"));
    EXPECT_EQ(deck1->channel(), 1);
    EXPECT_EQ(deck2->channel(), 2);
    // Deck 2 is hidden by hand here; only channel 2 reports may change it, so it must stay hidden
    // through all of deck 1's reports.
    deck2->hide();  // a state of its own, which deck 1's reports must keep

    for (bool direct : {false, true}) {
        setDirectMode(direct);
        // Mode 0 after mode 3 checks that the panel shows again once hidden, and repeats check
        // that a report matching the state changes nothing.
        for (int mode : {0, 1, 2, 3, 0, 3, 2}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " direct " << direct);
            engine.report(dj::AUDIO_deck_mode, 1, mode);
            // Hidden exactly for mode 3 with direct mode off; mode 3 with direct mode on keeps it
            // shown.
            EXPECT_EQ(deck1->isHidden(), mode == 3 && !direct);
            EXPECT_TRUE(deck2->isHidden());
        }
    }

    // Other properties and channels are ignored.
    setDirectMode(false);
    engine.report(dj::AUDIO_deck_mode, 1, 3);
    ASSERT_TRUE(deck1->isHidden());
    // A loop-beats report, and deck-mode reports on channels 100 and 0, must leave deck 1 hidden.
    engine.report(dj::AUDIO_loop_beats, 1, 0);
    engine.report(dj::AUDIO_deck_mode, 100, 0);
    engine.report(dj::AUDIO_deck_mode, 0, 0);
    EXPECT_TRUE(deck1->isHidden());
    engine.report(dj::AUDIO_deck_mode, 2, 0);
    EXPECT_FALSE(deck2->isHidden());
    EXPECT_TRUE(deck1->isHidden());
}

TEST_F(ShowHidePanelTest, WithoutAWindowItNeverChanges)
{
    QWidget outside;
    // The panel's parent is outside the test window, so a mode 3 report with direct mode off still
    // leaves it shown.
    auto* panel = new dj::view::deck1_rhythm_zone_show_hide_panel(&outside);
    setDirectMode(false);
    engine.report(dj::AUDIO_deck_mode, 1, 3);
    EXPECT_FALSE(panel->isHidden());
}

}  // namespace

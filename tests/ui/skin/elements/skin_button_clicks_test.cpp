// Clicks on the skin's button leaves, through the button view, into the
// skin's test window: what each sends, when (press or release) and on which
// channel; the panel menu; and the zoom factor that the zoom buttons give the
// beat-grid buttons of their deck.
#include "ui/skin/elements/skin_fixture.h"

#include <QtTest/QTest>

#include <optional>

namespace {

using dj::view::skin_buttons;
using orvane::test::skin::Command;
using orvane::test::skin::SkinElementsTest;
using orvane::test::views::answerNextModal;
using orvane::test::views::isWindowAction;
using orvane::test::views::pressButton;
using orvane::test::views::SkinTestWindow;

// One action a row expects; pressed and text default to nullopt and a null QString, which
// expectSent reads as "do not compare", so only rows that set them check them, while action,
// channel, kind and number are always compared.
struct Sent {
    dj::UIActionEnum action;
    int channel;
    dj::UIValueEnum kind;
    double number;
    std::optional<bool> pressed = std::nullopt;
    QString text = QString();
};

// A leaf by name with what it must send at the press and, apart from that, at the release; an
// empty vector means that half of the click sends nothing.
struct ClickRow {
    const char* leaf;
    std::vector<Sent> atPress;
    std::vector<Sent> atRelease;
};

// Compares received against wanted in order. The size check is an ASSERT inside a void helper, so
// a mismatch ends only this helper and the calling test goes on to its next check.
void expectSent(const std::vector<SkinTestWindow::Received>& got, const std::vector<Sent>& wanted)
{
    ASSERT_EQ(got.size(), wanted.size());
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].action, wanted[i].action);
        EXPECT_EQ(got[i].channel, wanted[i].channel);
        EXPECT_EQ(got[i].value.kind, wanted[i].kind);
        EXPECT_DOUBLE_EQ(got[i].value.value, wanted[i].number);
        if (wanted[i].pressed) {
            EXPECT_EQ(got[i].value.pressed, *wanted[i].pressed);
        }
        // A row that gives no text leaves it a null QString, so the text is compared only where
        // the row names one.
        if (!wanted[i].text.isNull()) {
            EXPECT_EQ(got[i].value.text, wanted[i].text);
        }
    }
}

class SkinButtonClicksTest : public SkinElementsTest {
protected:
    // The centre in the button's own coordinates, which is where the QTest mouse calls below aim.
    static QPoint middle(QWidget* button) { return button->rect().center(); }

    // What reached the window since the last call.
    std::vector<SkinTestWindow::Received> takeReceived() { return std::exchange(window.received, {}); }
};

// Press and release are sent apart, and takeReceived drains the window in between, so an action
// sent at the press can never be counted as one sent at the release.
TEST_F(SkinButtonClicksTest, EachLeafSendsItsActionAtPressOrRelease)
{
    using namespace dj;
    // The numbers trace the skin's rules: aranger_beat_3_16_deck1 sends on 10003 (10000 per deck
    // plus the row) with value 16 (the step); sample4_play_deck2 sends on 2004; loop1_32 sends
    // 0.03125, that is 1/32; the cue sends pressed true at the press and false at the release.
    const std::vector<ClickRow> rows = {
        {"play_button_deck1", {{ACTION_play_pause, 1, VALUE_set, 0, true}}, {}},
        {"cue_button_deck1", {{ACTION_cue_stop, 1, VALUE_auto, 0, true}}, {{ACTION_cue_stop, 1, VALUE_auto, 0, false}}},
        {"minimize_button", {}, {{ACTION_minimize, 0, VALUE_set, 0}}},
        {"about_button", {}, {{ACTION_about, 0, VALUE_set, 0}}},
        {"settings_button", {}, {{ACTION_settings, 0, VALUE_set, 0}}},
        {"change_song_panel_deck2",
         {},
         {{ACTION_show_panel, 1, VALUE_string, 0, std::nullopt, QStringLiteral("edit_bpm_B^track_info_B")}}},
        {"pitch_range_deck2", {{ACTION_pitch_range, 0, VALUE_decrement, 1}}, {}},
        {"aranger_beat_3_16_deck1", {{ACTION_arranger_toggle_beat, 10003, VALUE_set, 16}}, {}},
        {"sample4_play_deck2", {{ACTION_sample_play, 2004, VALUE_set, 4}}, {}},
        {"loop1_32_deck2", {{ACTION_loop, 2, VALUE_set, 0.03125}}, {}},
        {"loop_shift_left_deck1", {{ACTION_loop_shift, 1, VALUE_decrement, 2048}}, {}},
        {"arranger_increase_deck2", {{ACTION_arranger_tempo, 20000, VALUE_increment, 1}}, {}},
        {"change_efect_slider_panel_deck1",
         {},
         {{ACTION_show_panel, 1, VALUE_string, 0, std::nullopt,
           QStringLiteral("panel_sliders_A^panel_sliders_empty_A")}}},
    };
    for (const ClickRow& row : rows) {
        SCOPED_TRACE(row.leaf);
        skin_buttons* button = make(QString::fromLatin1(row.leaf));
        QTest::mousePress(button, Qt::LeftButton, {}, middle(button));
        expectSent(takeReceived(), row.atPress);
        QTest::mouseRelease(button, Qt::LeftButton, {}, middle(button));
        expectSent(takeReceived(), row.atRelease);

        // The window's own actions stay in the window; the others reach the
        // engine's entry as sent.
        std::vector<Sent> all = row.atPress;
        // Press actions come first, the order in which they were sent and in which the loop below
        // compares the engine's list.
        all.insert(all.end(), row.atRelease.begin(), row.atRelease.end());
        // Actions that isWindowAction picks out are not expected at the engine, so they leave the
        // expected list.
        std::erase_if(all, [](const Sent& s) { return isWindowAction(s.action); });
        const std::vector<Command> commands = engine.commands();
        // The count is compared for this row alone, so by now the engine's list must hold only
        // this row's commands.
        ASSERT_EQ(commands.size(), all.size());
        for (std::size_t i = 0; i < all.size(); ++i) {
            EXPECT_EQ(commands[i].action, all[i].action);
            EXPECT_EQ(commands[i].channel, all[i].channel);
        }
        delete button;
    }
}

TEST_F(SkinButtonClicksTest, PanelMenuSendsTheChosenEntryOnItsChannel)
{
    skin_buttons* menuButton = make(QStringLiteral("change_panel_deck2"));
    // The menu is modal and the click blocks until it is answered, so the answer is set up before
    // the press.
    answerNextModal([](QWidget* menu) { EXPECT_TRUE(pressButton(menu, QStringLiteral("&Sequencer"))); });
    QTest::mousePress(menuButton, Qt::LeftButton, {}, middle(menuButton));
    QTest::mouseRelease(menuButton, Qt::LeftButton, {}, middle(menuButton));
    // The text is the entry's two names joined by ';', where the descriptor of change_panel_deck2
    // joins them with an apostrophe; the channel is 20000, not the descriptor's 2.
    expectSent(takeReceived(), {{dj::ACTION_panel_select_menu, 20000, dj::VALUE_string, 0, std::nullopt,
                                 QStringLiteral("B_arranger;panel_output_rhythm_B")}});
    const std::vector<Command> commands = engine.commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].action, dj::ACTION_panel_select_menu);
    EXPECT_EQ(commands[0].channel, 20000);
    EXPECT_EQ(commands[0].value.text, QStringLiteral("B_arranger;panel_output_rhythm_B"));
}

TEST_F(SkinButtonClicksTest, ZoomButtonsStretchTheGridStepOfTheirDeckOnly)
{
    skin_buttons* zoomOut = make(QStringLiteral("zoom_minus_rhythm_deck1"));
    skin_buttons* forward1 = make(QStringLiteral("moveGrid_forward_deck1"));
    skin_buttons* forward2 = make(QStringLiteral("moveGrid_forward_deck2"));
    // Four zoom-out clicks; each reports an increment of 500.
    for (int i = 0; i < 4; ++i)
        QTest::mouseClick(zoomOut, Qt::LeftButton, {}, middle(zoomOut));
    const std::vector<SkinTestWindow::Received> zooms = takeReceived();
    ASSERT_EQ(zooms.size(), 4u);
    EXPECT_EQ(zooms[3].action, dj::ACTION_zoom);
    EXPECT_EQ(zooms[3].value.kind, dj::VALUE_increment);
    EXPECT_EQ(zooms[3].value.value, 500.0);
    // Zoom stays among the views: the engine never sees it.
    EXPECT_TRUE(engine.commands().empty());

    QTest::mouseClick(forward1, Qt::LeftButton, {}, middle(forward1));
    QTest::mouseClick(forward2, Qt::LeftButton, {}, middle(forward2));
    const std::vector<SkinTestWindow::Received> steps = takeReceived();
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].action, dj::ACTION_moveGrid);
    EXPECT_EQ(steps[0].channel, 1);
    EXPECT_EQ(steps[0].value.kind, dj::VALUE_increment);
    // Worked: 4 clicks × 500 = 2000; 2000 / 32766 ≈ 0.06104; 20 × 1.06104 ≈ 21.221, which rounds
    // to 21.22.
    EXPECT_NEAR(steps[0].value.value, 20.0 * (1.0 + 4.0 * 500.0 / 32766.0), 1e-4);
    EXPECT_NEAR(steps[0].value.value, 21.22, 0.005);
    EXPECT_EQ(steps[1].channel, 2);
    // Deck 2's zoom buttons were never clicked, so its grid step stays the plain 20.
    EXPECT_DOUBLE_EQ(steps[1].value.value, 20.0);
}

}  // namespace

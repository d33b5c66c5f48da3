// The track panel's upper section of both deck forms at work in the skin's
// test window: the cup button on narrow windows, the record button with its
// line-input panel, clicks through the laid-out window onto the pitch range
// readout and the play buttons, track files dropped on the sections, the
// stacking in the jog box and the pitch label's size.
#include "ui/skin/deckforms/deck_forms_fixture.h"

#include "app/core/panel_expression.h"
#include "ui/elements/textzone_view.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QPushButton>

#include <algorithm>

namespace {

using orvane::test::skin::clickThroughWindow;
using orvane::test::skin::DeckFormsTest;
using orvane::test::skin::shownWidgetsOf;
using orvane::test::views::Command;

TEST_F(DeckFormsTest, TheCupButtonShowsFromAWindowWidthOf1280AtAnyHeight)
{
    showAt(1280, 800);
    QBoxLayout* rows[] = {deck1.horizontalLayout_4, deck2.horizontalLayout_4};
    QWidget* cups[] = {deck1.cup_auto_hide_panel, deck2.cup_auto_hide_panel};
    QWidget* cues[] = {deck1.cue_button_deck1, deck2.cue_button_deck1};
    QWidget* plays[] = {deck1.play_button_deck1, deck2.play_button_deck1};
    struct Step {
        int width;
        int height;
        bool cupShown;
    };
    const Step steps[] = {{1279, 800, false}, {1279, 1080, false}, {1279, 400, false},
                          {1280, 800, true},  {1280, 400, true},   {1920, 1080, true}};
    for (const Step& step : steps) {
        window.announceResize(step.width, step.height);
        settle();
        for (int deck = 0; deck < 2; ++deck) {
            SCOPED_TRACE(testing::Message() << "deck " << deck + 1 << " at " << step.width << " x " << step.height);
            EXPECT_EQ(!cups[deck]->isHidden(), step.cupShown);
            const std::vector<QWidget*> expected = step.cupShown
                                                       ? std::vector<QWidget*>{cups[deck], cues[deck], plays[deck]}
                                                       : std::vector<QWidget*>{cues[deck], plays[deck]};
            EXPECT_EQ(shownWidgetsOf(rows[deck]), expected);
            EXPECT_EQ(cues[deck]->geometry().right() + 1 + 3, plays[deck]->x());
            if (step.cupShown) {
                EXPECT_EQ(cups[deck]->geometry().right() + 1 + 3, cues[deck]->x());
                EXPECT_TRUE(cups[deck]->findChild<QPushButton*>()->isVisible());
            }
        }
    }
}

TEST_F(DeckFormsTest, TheRecordButtonTakesNoRoomUntilItsLineInputPanelIsShown)
{
    showAt(1280, 800);
    EXPECT_TRUE(deck1.record_panel_deck1->isHidden());
    EXPECT_FALSE(deck1.record_button_deck1->isVisible());
    EXPECT_TRUE(shownWidgetsOf(deck1.horizontalLayout_56).empty());
    EXPECT_EQ(deck1.horizontalLayout_56->minimumSize().width(), 5 + 10);  // left margin and the vertical spacer

    // As the main window registers it: by name only, in no group.
    QStringList visible;
    QHash<QString, QList<QWidget*>> names{{QStringLiteral("panel_input_rhythm_A"), {deck1.record_panel_deck1}}};
    QHash<int, QList<QString>> groups;
    visible = dj::operate_panels(visible, QStringLiteral("panel_input_rhythm_A"), names, groups, true);
    settle();
    EXPECT_EQ(visible, QStringList{QStringLiteral("panel_input_rhythm_A")});
    EXPECT_TRUE(deck1.record_panel_deck1->isVisible());
    EXPECT_TRUE(deck1.record_button_deck1->isVisible());
    EXPECT_EQ(deck1.record_button_deck1->geometry(), QRect(0, 0, 32, 32));
    EXPECT_EQ(shownWidgetsOf(deck1.horizontalLayout_56), std::vector<QWidget*>{deck1.record_panel_deck1});
    EXPECT_EQ(deck1.record_panel_deck1->x() - deck1.horizontalLayout_56->geometry().x(), 5);
    EXPECT_TRUE(deck2.record_panel_deck2->isHidden());  // the other deck's panel has its own name
}

TEST_F(DeckFormsTest, AClickOnEitherPitchRangeReadoutNarrowsTheRangeForBothDecks)
{
    showAt(1280, 800);
    QWidget* readouts[] = {deck1.text_pitch_range_deck1, deck2.text_pitch_range_deck1};
    QWidget* buttons[] = {deck1.pitch_range_button_deck1, deck2.pitch_range_button_deck1};
    for (int deck = 0; deck < 2; ++deck) {
        SCOPED_TRACE(deck + 1);
        QWidget* readout = readouts[deck];
        const QPoint centre = readout->rect().center();
        EXPECT_EQ(window.childAt(readout->mapTo(&window, centre)), buttons[deck]);
        window.received.clear();
        clickThroughWindow(readout, centre);
        settle();
        // One pitch range action from the click; the window may also get
        // late actions of the forms' earlier tests on a loaded machine.
        const auto pitchRanges = std::count_if(window.received.begin(), window.received.end(),
                                               [](const auto& r) { return r.action == dj::ACTION_pitch_range; });
        EXPECT_EQ(pitchRanges, 1);
        const std::vector<Command> sent = engine.commands(dj::ACTION_pitch_range);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].channel, 0);
        EXPECT_EQ(sent[0].value.kind, dj::VALUE_decrement);
        EXPECT_EQ(sent[0].value.value, 1.0);
    }
    // The engine's answer on channel 0 reaches both readouts.
    engine.report(dj::AUDIO_pitch_range, 0, QVariant(1));
    for (QWidget* readout : readouts) {
        auto* zone = qobject_cast<dj::view::textzone_view*>(readout);
        ASSERT_NE(zone, nullptr);
        zone->grab();
        EXPECT_EQ(zone->lastDisplayedText(), QStringLiteral("8%"));
    }
}

TEST_F(DeckFormsTest, TheJogBoxAnswersTheRingOrItsTimeBoxNeverTheCover)
{
    showAt(1280, 800);
    for (QWidget* jog : {deck1.deck1_jog_widget, deck2.deck1_jog_widget}) {
        QWidget* ring = jog->findChild<QWidget*>(QStringLiteral("deck1_position"), Qt::FindDirectChildrenOnly);
        ASSERT_NE(ring, nullptr);
        const QPoint centre = jog->rect().center();
        for (const QPoint& offset : {QPoint(0, 0), QPoint(-60, 0), QPoint(0, -60), QPoint(40, 40)}) {
            QWidget* hit = window.childAt(jog->mapTo(&window, centre + offset));
            ASSERT_NE(hit, nullptr);
            EXPECT_TRUE(hit == ring || ring->isAncestorOf(hit)) << hit->objectName().toStdString();
        }
    }
}

TEST_F(DeckFormsTest, PlayButtonsAndDroppedTracksReachTheirOwnDeck)
{
    showAt(1280, 800);
    QTemporaryDir dir;
    const QString path = orvane::test::skin::writeTrackFile(dir);
    ASSERT_FALSE(path.isEmpty());

    struct Deck {
        QWidget* play;
        QWidget* section;
        int channel;
    };
    const Deck decks[] = {{deck1.play_button_deck1, deck1.deck_sup_frame, 1},
                          {deck2.play_button_deck1, deck2.deck_sup_widget, 2}};
    for (const Deck& deck : decks) {
        SCOPED_TRACE(deck.channel);
        // On the section's free space and on a control laid out on it.
        expectDropLoads(deck.section, QPoint(deck.section->width() / 2 - 40, 2), path, deck.channel);
        expectDropLoads(deck.play, deck.play->rect().center(), path, deck.channel);
    }
    // Then play (a playing deck would refuse the drops above).
    for (const Deck& deck : decks) {
        SCOPED_TRACE(deck.channel);
        clickThroughWindow(deck.play, deck.play->rect().center());
        settle();
        const std::vector<Command> sent = engine.commands(dj::ACTION_play_pause);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].channel, deck.channel);
    }
}

TEST_F(DeckFormsTest, ThePitchLabelIsLaidOutAtItsMinimum)
{
    showAt(1280, 800);
    EXPECT_EQ(deck1.widget_3->size(), QSize(38, 14));
    EXPECT_EQ(deck2.widget_3->size(), QSize(38, 14));
}

}  // namespace

// The track panel's lower section of both deck forms at work in the skin's
// test window: the widths the section needs with and without its loop
// functions, the loop and hot-cue rows fitted inside the form at several
// window widths, engine reports reaching only their own deck's row, clicks
// through the laid-out window onto the section's buttons, track files
// dropped on the section, and the texts of the translation step.
#include "ui/skin/containers/containers_fixture.h"
#include "ui/skin/deckforms/deck_forms_fixture.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <algorithm>

namespace {

using dj::view::resizable_element_panel;
using dj::view::resizable_loop_panel;
using orvane::test::skin::buttonsBelow;
using orvane::test::skin::clickThroughWindow;
using orvane::test::skin::DeckFormsTest;
using orvane::test::skin::expectButtonTexts;
using orvane::test::skin::loopButtonsOf;
using orvane::test::skin::OneTextTranslator;
using orvane::test::skin::range;
using orvane::test::skin::shownIndexes;
using orvane::test::skin::shownWidgetsOf;
using orvane::test::views::Command;

// How many loop lengths (1/32 on) and hot cues (cue 1 on) a row shows from
// its start at a width the form allows: up to each width in the list, the
// count beside it.
int loopsShownAt(int rowWidth)
{
    const std::pair<int, int> table[] = {{120, 3}, {150, 4}, {180, 5},  {210, 6}, {240, 7},
                                         {270, 8}, {300, 9}, {330, 10}, {333, 11}};
    for (const auto& [upTo, count] : table) {
        if (rowWidth <= upTo)
            return count;
    }
    return -1;
}

int cuesShownAt(int rowWidth)
{
    const std::pair<int, int> table[] = {{100, 3}, {125, 4}, {130, 5}};
    for (const auto& [upTo, count] : table) {
        if (rowWidth <= upTo)
            return count;
    }
    return -1;
}

// What the tests need of one deck's lower section, from either form.
struct Section {
    int channel;
    QWidget* root;
    QLayout* layout;
    QWidget* loopLength;  // widget_5
    QWidget* loopShift;   // widget_6
    QBoxLayout* firstLoopLine;
    QBoxLayout* secondLoopLine;
    QWidget* loopMode;
    QWidget* loopHalf;
    QWidget* loopDouble;
    resizable_loop_panel* loops;
    resizable_element_panel* cues;
};

class DeckLowerSectionTest : public DeckFormsTest {
protected:
    Section one() const
    {
        return {1,
                deck1.deck_sub_widget,
                deck1.horizontalLayout_3,
                deck1.widget_5,
                deck1.widget_6,
                deck1.horizontalLayout_11,
                deck1.horizontalLayout_12,
                deck1.loop_mode_deck1,
                deck1.loop_half_button_deck1,
                deck1.loop_double_button_deck1,
                deck1.loop_expandable_panel,
                deck1.cue_expandable_panel};
    }
    Section two() const
    {
        return {2,
                deck2.deck_sub_widget,
                deck2.horizontalLayout_3,
                deck2.widget_5,
                deck2.widget_6,
                deck2.horizontalLayout_11,
                deck2.horizontalLayout_12,
                deck2.loop_mode_deck2,
                deck2.loop_half_button_deck2,
                deck2.loop_double_button_deck2,
                deck2.loop_expandable_panel,
                deck2.cue_expandable_panel};
    }
};

TEST_F(DeckLowerSectionTest, TheSectionNeeds475PixelsWithItsLoopFunctionsAnd387WithoutThem)
{
    showAt(1280, 800);
    struct Step {
        int width;
        bool functionsShown;
        int minimumWidth;
    };
    for (const Step& step : {Step{1280, true, 475}, Step{1279, false, 387}, Step{1280, true, 475}}) {
        window.announceResize(step.width, 800);
        settle();
        for (const Section& s : {one(), two()}) {
            SCOPED_TRACE(testing::Message() << "deck " << s.channel << " at " << step.width);
            EXPECT_EQ(s.layout->minimumSize(), QSize(step.minimumWidth, 69));
            EXPECT_EQ(!s.loopLength->isHidden(), step.functionsShown);
            EXPECT_EQ(!s.loopShift->isHidden(), step.functionsShown);
            const std::vector<QWidget*> first =
                step.functionsShown ? std::vector<QWidget*>{s.firstLoopLine->itemAt(0)->widget(), s.loopLength}
                                    : std::vector<QWidget*>{s.firstLoopLine->itemAt(0)->widget()};
            EXPECT_EQ(shownWidgetsOf(s.firstLoopLine), first);
            std::vector<QWidget*> second{s.loopHalf, s.loops, s.loopDouble};
            if (step.functionsShown)
                second.push_back(s.loopShift);
            EXPECT_EQ(shownWidgetsOf(s.secondLoopLine), second);
            // The loop mode button is laid out at its minimum, above its maximum.
            EXPECT_EQ(s.loopMode->size(), QSize(40, 25));
        }
    }
}

TEST_F(DeckLowerSectionTest, TheRowsFitTheirButtonsToTheWidthTheFormGivesThem)
{
    for (const QSize& size : {QSize(1024, 700), QSize(1280, 800), QSize(1920, 1080)}) {
        showAt(size.width(), size.height());
        for (const Section& s : {one(), two()}) {
            SCOPED_TRACE(testing::Message() << "deck " << s.channel << " at " << size.width());
            ASSERT_TRUE(s.loops->populated());
            ASSERT_TRUE(s.cues->populated());
            const int loopWidth = s.loops->width();
            const int cueWidth = s.cues->width();
            EXPECT_GE(loopWidth, 114);
            EXPECT_LE(loopWidth, 333);
            EXPECT_GE(cueWidth, 80);
            EXPECT_LE(cueWidth, 130);
            EXPECT_EQ(s.loops->height(), 29);
            EXPECT_EQ(s.cues->height(), 26);
            EXPECT_EQ(shownIndexes(s.loops->frames()), range(0, loopsShownAt(loopWidth) - 1));
            EXPECT_EQ(shownIndexes(s.cues->elements()), range(0, cuesShownAt(cueWidth) - 1));
            for (QWidget* frame : s.loops->frames())
                EXPECT_EQ(frame->size(), QSize(30, 27));
            for (int i = 0; i < 32; ++i)
                EXPECT_EQ(s.cues->elements()[i]->geometry(), QRect(25 * i, 1, 25, 24)) << i;
            RecordProperty(QStringLiteral("deck%1_at_%2").arg(s.channel).arg(size.width()).toStdString(),
                           QStringLiteral("loop row %1 px, %2 shown; cue row %3 px, %4 shown")
                               .arg(loopWidth)
                               .arg(shownIndexes(s.loops->frames()).size())
                               .arg(cueWidth)
                               .arg(shownIndexes(s.cues->elements()).size())
                               .toStdString());
        }
    }
}

TEST_F(DeckLowerSectionTest, EngineReportsMoveOnlyTheirOwnDecksRows)
{
    showAt(1280, 800);
    const Section decks[] = {one(), two()};
    std::vector<int> loopsBefore[2];
    std::vector<int> cuesBefore[2];
    std::vector<QRect> cueGeometry[2];
    for (int d = 0; d < 2; ++d) {
        loopsBefore[d] = shownIndexes(decks[d].loops->frames());
        cuesBefore[d] = shownIndexes(decks[d].cues->elements());
        for (QWidget* button : decks[d].cues->elements())
            cueGeometry[d].push_back(button->geometry());
        ASSERT_FALSE(loopsBefore[d].empty());
        ASSERT_FALSE(cuesBefore[d].empty());
    }

    // A 64-beat loop on deck 1: its row scrolls to the last frame, framed,
    // ending one pixel inside the row; deck 2's row stays.
    engine.report(dj::AUDIO_loop_beats, 1, QVariant(64.0));
    settle();
    const resizable_loop_panel* loops = decks[0].loops;
    const int shownCount = int(loopsBefore[0].size());
    EXPECT_EQ(shownIndexes(loops->frames()), range(12 - shownCount, 11));
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(loops->frame(i)->isChecked(), i == 11) << i;
    EXPECT_EQ(loops->frames()[11]->geometry().right() + 1, loops->width() - 1);
    EXPECT_EQ(shownIndexes(decks[1].loops->frames()), loopsBefore[1]);
    for (int i = 0; i < 12; ++i)
        EXPECT_FALSE(decks[1].loops->frame(i)->isChecked()) << i;

    // The hot-cue row of deck 2 moves one button on; deck 1's stays.
    engine.report(dj::AUDIO_shift_cue_panel, 2, QVariant(1));
    settle();
    std::vector<int> moved = cuesBefore[1];
    for (int& index : moved)
        ++index;
    EXPECT_EQ(shownIndexes(decks[1].cues->elements()), moved);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(decks[1].cues->elements()[i]->geometry(), cueGeometry[1][size_t(i)].translated(-25, 0)) << i;
    EXPECT_EQ(shownIndexes(decks[0].cues->elements()), cuesBefore[0]);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(decks[0].cues->elements()[i]->geometry(), cueGeometry[0][size_t(i)]) << i;
}

TEST_F(DeckLowerSectionTest, ClicksOnTheSectionsButtonsReachTheEngineOnTheirDeck)
{
    showAt(1920, 1080);  // the hot-cue rows at their widest: cues 1 to 5 shown
    ASSERT_TRUE(deck1.cue5_button_deck1->isVisible());
    ASSERT_TRUE(deck1.loop_length_bigger_button_deck1->isVisible());
    ASSERT_TRUE(deck2.pitch_value_add_button_deck1->isVisible());

    struct Click {
        QWidget* button;
        dj::UIActionEnum action;
        int channel;
        int kind;
        double value;
        bool temporary;
        size_t commands;  // a temporary value goes on press and on release
    };
    const Click clicks[] = {
        {deck1.cue5_button_deck1, dj::ACTION_hot_cue, 1, dj::VALUE_set, 5.0, false, 1},
        {deck2.pitch_value_add_button_deck1, dj::ACTION_pitch_bend, 2, dj::VALUE_increment, 64.0, true, 2},
        {deck1.loop_length_bigger_button_deck1, dj::ACTION_loop_length, 1, dj::VALUE_increment, 2048.0, false, 1},
        {deck2.cue_next_button_deck2, dj::ACTION_shift_cue_panel, 2, dj::VALUE_increment, 1.0, false, 1},
        {deck1.sync_button_deck1, dj::ACTION_sync, 1, dj::VALUE_set, 0.0, false, 1},
    };
    for (const Click& click : clicks) {
        SCOPED_TRACE(click.button->objectName().toStdString());
        clickThroughWindow(click.button, click.button->rect().center());
        settle();
        const std::vector<Command> sent = engine.commands(click.action);
        ASSERT_EQ(sent.size(), click.commands);
        for (size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(sent[i].channel, click.channel);
            EXPECT_EQ(sent[i].value.kind, click.kind);
            EXPECT_EQ(sent[i].value.value, click.value);
            EXPECT_EQ(sent[i].value.temporary, click.temporary);
        }
        if (click.temporary) {
            EXPECT_TRUE(sent[0].value.pressed);
            EXPECT_FALSE(sent[1].value.pressed);
        }
    }
}

TEST_F(DeckLowerSectionTest, ATrackDroppedOnTheSectionLoadsIntoItsDeck)
{
    showAt(1280, 800);
    QTemporaryDir dir;
    const QString path = orvane::test::skin::writeTrackFile(dir);
    ASSERT_FALSE(path.isEmpty());

    for (const Section& s : {one(), two()}) {
        SCOPED_TRACE(s.channel);
        // In the section's left margin and on a hot-cue button laid out in it.
        expectDropLoads(s.root, QPoint(5, s.root->height() / 2), path, s.channel);
        QWidget* firstCue = s.cues->elements().first();
        expectDropLoads(firstCue, firstCue->rect().center(), path, s.channel);
    }
}

TEST_F(DeckLowerSectionTest, TheSectionsButtonsCarryTheirTexts)
{
    auto check = [](QWidget* root, const std::vector<QAbstractButton*>& loops, const QString& placeholder) {
        const std::vector<QAbstractButton*> buttons = buttonsBelow(root);
        EXPECT_EQ(buttons.size(), 3u + 8u + 12u + 3u + 2u + 32u + 1u);
        expectButtonTexts(buttons, loops, placeholder);
    };
    const std::vector<QAbstractButton*> loops1 = loopButtonsOf(deck1);
    const std::vector<QAbstractButton*> loops2 = loopButtonsOf(deck2);
    const QString placeholder = QStringLiteral("PushButton");
    check(deck1.deck_sub_widget, loops1, placeholder);
    check(deck2.deck_sub_widget, loops2, placeholder);
    EXPECT_EQ(deck1.cue6_button_deck1->text(), deck1.cue5_button_deck1->text());

    // A translation for deck 1's form reaches its buttons, those set through
    // the text property included, and leaves deck 2's form alone.
    OneTextTranslator translator("deck1_panel_widget", "PushButton", QStringLiteral("Knopf"));
    QCoreApplication::installTranslator(&translator);
    deck1.retranslateUi(host1);
    deck2.retranslateUi(host2);
    QCoreApplication::removeTranslator(&translator);
    check(deck1.deck_sub_widget, loops1, QStringLiteral("Knopf"));
    EXPECT_EQ(deck1.cue32_button_deck1->text(), QStringLiteral("Knopf"));
    EXPECT_EQ(deck1.play_button_deck1->text(), QStringLiteral("Knopf"));
    check(deck2.deck_sub_widget, loops2, placeholder);

    deck1.retranslateUi(host1);  // without the translation: the source texts again
    check(deck1.deck_sub_widget, loops1, placeholder);
}

}  // namespace

// The hot-cue row with the deck's 32 hot-cue buttons (25 x 24): how many
// show at a width, the window moved by the engine's shift report (also from
// a click on the next button through the engine), the right end kept on a
// resize once the last button is in view, and the guards of rows without
// buttons.
#include "ui/skin/containers/containers_fixture.h"

#include <QtTest/QTest>

namespace {

using orvane::test::skin::range;
using orvane::test::skin::shownIndexes;
using orvane::test::skin::SkinContainersTest;

using CueRowTest = SkinContainersTest;

std::vector<int> xs(const QList<QWidget*>& widgets)
{
    std::vector<int> values;
    for (const QWidget* widget : widgets)
        values.push_back(widget->x());
    return values;
}

TEST_F(CueRowTest, ShowsTheButtonsThatFitStrictlyFromTheFirst)
{
    struct Case {
        int width;
        int last;  // buttons 0 to last show
    };
    for (const Case& c : {Case{400, 14}, Case{100, 2}, Case{101, 3}, Case{125, 3}, Case{126, 4}, Case{80, 2},
                          Case{130, 4}, Case{10, -1}}) {
        SCOPED_TRACE(c.width);
        dj::view::resizable_element_panel* row = cueRow(c.width);
        ASSERT_TRUE(row->populated());
        ASSERT_EQ(row->elements().size(), 32);
        EXPECT_EQ(shownIndexes(row->elements()), range(0, c.last));
        EXPECT_EQ(row->visibleCount(), c.last + 1);
        EXPECT_EQ(row->firstVisible(), 0);
        for (int i = 0; i < 32; ++i) {
            const QWidget* button = row->elements()[i];
            EXPECT_EQ(button->geometry(), QRect(i * 25, 1, 25, 24)) << i;
            EXPECT_EQ(button->parentWidget(), row);
        }
        // Ordered by x: hot cue i + 1 is element i.
        EXPECT_EQ(orvane::test::skin::className(*row->elements()[7]), "dj::view::hot_cue8_deck1");
        EXPECT_FALSE(row->layout()->isEnabled());
        delete row;
    }
}

TEST_F(CueRowTest, ShiftReportsMoveTheWindowOneButtonAtATime)
{
    dj::view::resizable_element_panel* row = cueRow(400);
    const std::vector<int> start = xs(row->elements());

    // Back is ignored while button 0 shows; reports of deck 2 and other
    // properties change nothing.
    report(dj::AUDIO_shift_cue_panel, 1, -1);
    report(dj::AUDIO_shift_cue_panel, 2, 1);
    report(dj::AUDIO_loop_beats, 1, 1);
    EXPECT_EQ(row->firstVisible(), 0);
    EXPECT_EQ(xs(row->elements()), start);

    report(dj::AUDIO_shift_cue_panel, 1, 1);
    EXPECT_EQ(row->firstVisible(), 1);
    EXPECT_EQ(row->visibleCount(), 15);
    EXPECT_EQ(shownIndexes(row->elements()), range(1, 15));
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(row->elements()[i]->x(), start[size_t(i)] - 25) << i;

    // On to the end: button 31 shows after 17 steps, and next is ignored.
    for (int step = 2; step <= 17; ++step)
        report(dj::AUDIO_shift_cue_panel, 1, 1);
    EXPECT_EQ(shownIndexes(row->elements()), range(17, 31));
    const std::vector<int> atEnd = xs(row->elements());
    EXPECT_EQ(atEnd[31], 14 * 25);
    report(dj::AUDIO_shift_cue_panel, 1, 5);
    EXPECT_EQ(row->firstVisible(), 17);
    EXPECT_EQ(xs(row->elements()), atEnd);

    // A value of 0 counts as back, like -1.
    report(dj::AUDIO_shift_cue_panel, 1, 0);
    EXPECT_EQ(shownIndexes(row->elements()), range(16, 30));
    for (int step = 0; step < 16; ++step)
        report(dj::AUDIO_shift_cue_panel, 1, -1);
    EXPECT_EQ(shownIndexes(row->elements()), range(0, 14));
    EXPECT_EQ(xs(row->elements()), start);
}

TEST_F(CueRowTest, TheNextButtonsRequestAndTheEnginesAnswerShiftsTheRow)
{
    dj::view::resizable_element_panel* row = cueRow(126);
    dj::view::resizable_element_panel* other = cueRow(126, 32, 2);
    dj::view::skin_buttons* next = make(QStringLiteral("hot_cue_next_deck1"));
    next->move(200, 100);
    for (int click = 0; click < 2; ++click) {
        QTest::mouseClick(next, Qt::LeftButton, {}, next->rect().center());
        const std::vector<orvane::test::views::Command> sent = engine.commands();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].action, dj::ACTION_shift_cue_panel);
        EXPECT_EQ(sent[0].channel, 1);
        EXPECT_EQ(sent[0].value.value, 1.0);
        // The engine answers with its shift report, through the window.
    }
    EXPECT_EQ(row->firstVisible(), 2);
    EXPECT_EQ(shownIndexes(row->elements()), range(2, 6));
    EXPECT_EQ(row->elements()[2]->x(), 0);
    EXPECT_EQ(shownIndexes(other->elements()), range(0, 4));
}

TEST_F(CueRowTest, OnceTheLastButtonShowsResizesKeepItAtTheRightEnd)
{
    dj::view::resizable_element_panel* row = cueRow(400);
    for (int step = 0; step < 17; ++step)
        report(dj::AUDIO_shift_cue_panel, 1, 1);
    QWidget* last = row->elements()[31];
    ASSERT_EQ(last->x() + 25, 375);

    row->resize(300, 26);
    EXPECT_EQ(last->x() + 25, 275);  // 25 px from the right edge, as before
    EXPECT_EQ(shownIndexes(row->elements()), range(21, 31));
    EXPECT_EQ(row->firstVisible(), 21);
    EXPECT_EQ(row->visibleCount(), 11);
    for (int i = 17; i <= 20; ++i)
        EXPECT_LT(row->elements()[i]->x(), 0) << i;

    // Too narrow for any button: nothing shows, shifts do nothing, and the
    // row comes back as it was when it grows again.
    row->resize(20, 26);
    EXPECT_TRUE(shownIndexes(row->elements()).empty());
    report(dj::AUDIO_shift_cue_panel, 1, -1);
    report(dj::AUDIO_shift_cue_panel, 1, 1);
    row->resize(400, 26);
    EXPECT_EQ(shownIndexes(row->elements()), range(17, 31));
    EXPECT_EQ(last->x() + 25, 375);

    // Back to the start: from there the buttons stand from x = 0 again.
    for (int step = 0; step < 17; ++step)
        report(dj::AUDIO_shift_cue_panel, 1, -1);
    row->resize(130, 26);
    EXPECT_EQ(shownIndexes(row->elements()), range(0, 4));
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(row->elements()[i]->x(), i * 25) << i;
}

TEST_F(CueRowTest, ScrolledRowRefitsFromItsFirstShownButton)
{
    dj::view::resizable_element_panel* row = cueRow(126);
    for (int step = 0; step < 3; ++step)
        report(dj::AUDIO_shift_cue_panel, 1, 1);
    ASSERT_EQ(shownIndexes(row->elements()), range(3, 7));
    row->resize(101, 26);
    EXPECT_EQ(shownIndexes(row->elements()), range(3, 6));
    EXPECT_EQ(row->visibleCount(), 4);
    row->resize(300, 26);
    EXPECT_EQ(shownIndexes(row->elements()), range(3, 13));
    EXPECT_EQ(row->elements()[3]->x(), 0);
}

TEST_F(CueRowTest, RowWithoutButtonsStaysUnpopulatedAndIgnoresShifts)
{
    auto* row = new dj::view::deck1_resizable_cue_panel(&window);
    auto* layout = new QHBoxLayout(row);
    layout->setSpacing(0);
    row->setGeometry(20, 40, 100, 26);
    row->show();
    for (int width : {50, 130, 400}) {
        row->resize(width, 26);
        report(dj::AUDIO_shift_cue_panel, 1, 1);
        report(dj::AUDIO_shift_cue_panel, 1, -1);
    }
    EXPECT_FALSE(row->populated());
    EXPECT_EQ(row->visibleCount(), 0);
    EXPECT_EQ(row->firstVisible(), 0);

    // A button added later is taken at the next resize.
    auto* button = make(QStringLiteral("hot_cue1_deck1"), row);
    layout->addWidget(button);
    row->resize(126, 26);
    EXPECT_TRUE(row->populated());
    EXPECT_EQ(shownIndexes(row->elements()), range(0, 0));
}

TEST_F(CueRowTest, RowWithoutWindowNeverShifts)
{
    QWidget outside;
    auto* row = new dj::view::deck1_resizable_cue_panel(&outside);
    auto* layout = new QHBoxLayout(row);
    for (const QString& name : orvane::test::skin::hotCueLeafNames(1, 32))
        layout->addWidget(make(name, row));
    row->setGeometry(0, 0, 126, 26);
    outside.show();
    report(dj::AUDIO_shift_cue_panel, 1, 1);
    EXPECT_EQ(row->firstVisible(), 0);
    EXPECT_EQ(shownIndexes(row->elements()), range(0, 4));
}

}  // namespace

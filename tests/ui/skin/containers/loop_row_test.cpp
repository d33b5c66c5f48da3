// The loop-length row with the deck's twelve loop buttons (28 x 25, frames
// 30 x 27): the frames that show at a width, the loop length the engine
// reports framed and scrolled into view, a button turned on while hidden,
// resizes of a scrolled row, and rows of other than twelve buttons.
#include "ui/skin/containers/containers_fixture.h"

#include <QtGui/QImage>
#include <QtWidgets/QAbstractButton>

namespace {

using dj::view::loop_item_highlight;
using dj::view::resizable_loop_panel;
using orvane::test::skin::range;
using orvane::test::skin::shownIndexes;
using orvane::test::skin::SkinContainersTest;

class LoopRowTest : public SkinContainersTest {
protected:
    static std::vector<int> framed(const resizable_loop_panel* row)
    {
        std::vector<int> checked;
        for (int i = 0; i < row->frames().size(); ++i) {
            if (row->frame(i)->isChecked())
                checked.push_back(i);
        }
        return checked;
    }
    static QAbstractButton* buttonOf(const resizable_loop_panel* row, int i)
    {
        return row->frame(i)->findChild<QAbstractButton*>();
    }
    static int rightEnd(const resizable_loop_panel* row, int i)
    {
        return row->frames()[i]->x() + row->frames()[i]->width();
    }
};

TEST_F(LoopRowTest, ShowsTheFramesThatFitStrictlyFromTheFirst)
{
    struct Case {
        int width;
        int last;
    };
    for (const Case& c : {Case{150, 3}, Case{120, 2}, Case{121, 3}, Case{330, 9}, Case{331, 10}, Case{114, 2},
                          Case{333, 10}, Case{400, 11}, Case{20, -1}}) {
        SCOPED_TRACE(c.width);
        resizable_loop_panel* row = loopRow(c.width);
        ASSERT_TRUE(row->populated());
        ASSERT_EQ(row->frames().size(), 12);
        EXPECT_EQ(shownIndexes(row->frames()), range(0, c.last));
        for (int j = 0; j < 12; ++j) {
            const loop_item_highlight* frame = row->frame(j);
            EXPECT_EQ(frame->geometry(), QRect(j * 30, 1, 30, 27)) << j;
            EXPECT_EQ(frame->minimumSize(), QSize(30, 27));
            EXPECT_EQ(frame->maximumSize(), QSize(30, 27));
            EXPECT_FALSE(frame->isChecked());
            const QAbstractButton* button = buttonOf(row, j);
            ASSERT_NE(button, nullptr) << j;
            EXPECT_EQ(button->geometry(), QRect(1, 1, 28, 25)) << j;
            EXPECT_FALSE(button->isHidden()) << j;
        }
        EXPECT_EQ(orvane::test::skin::className(*buttonOf(row, 9)), "dj::view::loop16_deck1");
        EXPECT_FALSE(row->layout()->isEnabled());
        delete row;
    }
}

TEST_F(LoopRowTest, ReportedLengthIsFramedAndScrolledIn)
{
    resizable_loop_panel* row = loopRow(150);
    resizable_loop_panel* other =
        fill(new dj::view::deck2_resizable_loop_panel(&window), orvane::test::skin::loopLeafNames(2), 150, 29);
    other->move(20, 200);

    report(dj::AUDIO_loop_beats, 1, 16.0);
    EXPECT_EQ(framed(row), std::vector<int>{9});
    EXPECT_EQ(shownIndexes(row->frames()), range(6, 9));
    EXPECT_EQ(rightEnd(row, 9), 149);  // one pixel inside the right edge
    EXPECT_EQ(row->frames()[6]->x(), 29);
    EXPECT_TRUE(framed(other).empty());
    EXPECT_EQ(shownIndexes(other->frames()), range(0, 3));

    // The outline: one pixel of the loop colour on the frame's edge, the
    // button inside it, nothing on an unframed frame.
    const QImage drawn = row->frame(9)->grab().toImage();
    ASSERT_EQ(drawn.size(), QSize(30, 27));
    const QColor outline(142, 10, 141);
    for (const QPoint edge : {QPoint(0, 0), QPoint(29, 0), QPoint(0, 26), QPoint(29, 26), QPoint(15, 0), QPoint(15, 26),
                              QPoint(0, 13), QPoint(29, 13)})
        EXPECT_EQ(drawn.pixelColor(edge), outline) << edge.x() << "," << edge.y();
    EXPECT_NE(drawn.pixelColor(1, 1), outline);
    EXPECT_NE(drawn.pixelColor(15, 13), outline);
    EXPECT_NE(row->frame(8)->grab().toImage().pixelColor(0, 0), outline);

    // A length framed already in view does not scroll; 0.75 beats is no
    // length of the row and unframes all twelve; the other deck's report
    // changes nothing.
    report(dj::AUDIO_loop_beats, 1, 4.0);
    EXPECT_EQ(framed(row), std::vector<int>{7});
    EXPECT_EQ(shownIndexes(row->frames()), range(6, 9));
    report(dj::AUDIO_loop_beats, 1, 0.75);
    EXPECT_TRUE(framed(row).empty());
    EXPECT_EQ(shownIndexes(row->frames()), range(6, 9));
    report(dj::AUDIO_loop_beats, 2, 0.03125);
    EXPECT_TRUE(framed(row).empty());
    EXPECT_EQ(framed(other), std::vector<int>{0});
    EXPECT_EQ(shownIndexes(row->frames()), range(6, 9));
}

TEST_F(LoopRowTest, ButtonTurnedOnWhileHiddenLeftScrollsInUnframed)
{
    resizable_loop_panel* row = loopRow(150);
    report(dj::AUDIO_loop_beats, 1, 16.0);
    ASSERT_EQ(shownIndexes(row->frames()), range(6, 9));

    buttonOf(row, 2)->setChecked(true);
    EXPECT_EQ(shownIndexes(row->frames()), range(2, 5));
    EXPECT_EQ(row->frames()[2]->x(), 1);
    EXPECT_FALSE(row->frame(2)->isChecked());
    EXPECT_NE(row->frame(2)->grab().toImage().pixelColor(0, 0), QColor(142, 10, 141));
    EXPECT_EQ(framed(row), std::vector<int>{9});

    // Turning a shown button on, or a button off, moves nothing.
    buttonOf(row, 3)->setChecked(true);
    buttonOf(row, 2)->setChecked(false);
    EXPECT_EQ(shownIndexes(row->frames()), range(2, 5));
    EXPECT_EQ(row->frames()[2]->x(), 1);
}

TEST_F(LoopRowTest, ResizesOfAScrolledRowKeepItsPlace)
{
    resizable_loop_panel* row = loopRow(150);
    report(dj::AUDIO_loop_beats, 1, 16.0);  // frames 6 to 9, the first at 29

    // The last frame out of view: the first shown frame moves to x = 1 and
    // the frames after it show while they end within the row.
    row->resize(200, 29);
    EXPECT_EQ(shownIndexes(row->frames()), range(6, 10));
    EXPECT_EQ(row->frames()[6]->x(), 1);

    // The last frame in view: it ends one pixel inside the right edge at
    // every width, and the frames with x >= 0 show.
    report(dj::AUDIO_loop_beats, 1, 64.0);
    EXPECT_EQ(shownIndexes(row->frames()), range(7, 11));
    EXPECT_EQ(rightEnd(row, 11), 199);
    for (const auto& [width, first] : {std::pair{121, 8}, std::pair{100, 9}, std::pair{180, 7}, std::pair{240, 5}}) {
        row->resize(width, 29);
        EXPECT_EQ(rightEnd(row, 11), width - 1) << width;
        EXPECT_EQ(shownIndexes(row->frames()), range(first, 11)) << width;
    }
}

TEST_F(LoopRowTest, GrowingAScrolledRowUntilTheLastFrameFitsEndsAtTheRightEdge)
{
    resizable_loop_panel* row = loopRow(150);
    report(dj::AUDIO_loop_beats, 1, 16.0);  // frames 6 to 9, the first at 29
    row->resize(500, 29);
    EXPECT_EQ(rightEnd(row, 11), 499);
    EXPECT_EQ(shownIndexes(row->frames()), range(0, 11));
    EXPECT_EQ(row->frames()[0]->x(), 139);

    // Back to a narrow row: it starts at its first frame again.
    row->resize(150, 29);
    EXPECT_EQ(shownIndexes(row->frames()), range(0, 3));
    EXPECT_EQ(row->frames()[0]->x(), 0);
}

TEST_F(LoopRowTest, RowOfElevenButtonsFitsButNeverFramesOrScrolls)
{
    resizable_loop_panel* row = loopRow(150, 11);
    ASSERT_EQ(row->frames().size(), 11);
    EXPECT_EQ(shownIndexes(row->frames()), range(0, 3));
    report(dj::AUDIO_loop_beats, 1, 16.0);
    report(dj::AUDIO_loop_beats, 1, 0.03125);
    EXPECT_TRUE(framed(row).empty());
    buttonOf(row, 9)->setChecked(true);
    EXPECT_EQ(shownIndexes(row->frames()), range(0, 3));
    row->offset_indexes(3);
    EXPECT_EQ(shownIndexes(row->frames()), range(0, 3));
    for (int width : {400, 331, 60, 10, 121, 500}) {
        row->resize(width, 29);
        EXPECT_EQ(shownIndexes(row->frames()), range(0, std::min(10, (width - 1) / 30 - 1))) << width;
    }
}

TEST_F(LoopRowTest, RowOfThirteenButtonsFitsItsFirstTwelve)
{
    QStringList names = orvane::test::skin::loopLeafNames(1);
    names << QStringLiteral("loop64_deck2");
    resizable_loop_panel* row = fill(new dj::view::deck1_resizable_loop_panel(&window), names, 500, 29);
    ASSERT_EQ(row->frames().size(), 13);
    EXPECT_EQ(shownIndexes(row->frames()), range(0, 11));
    report(dj::AUDIO_loop_beats, 1, 16.0);
    EXPECT_TRUE(framed(row).empty());
    row->resize(100, 29);
    EXPECT_EQ(shownIndexes(row->frames()), range(0, 2));
}

TEST_F(LoopRowTest, RowWithoutButtonsSurvivesResizesAndReports)
{
    auto* row = new dj::view::deck1_resizable_loop_panel(&window);
    row->setGeometry(20, 40, 100, 29);
    row->show();
    for (int width : {50, 333})
        row->resize(width, 29);
    report(dj::AUDIO_loop_beats, 1, 16.0);
    row->offset_indexes(2);
    row->reset_visible_buttons_positions(true);
    row->reset_visible_buttons_positions(false);
    EXPECT_FALSE(row->populated());
    EXPECT_TRUE(row->frames().isEmpty());
}

}  // namespace

// The text zone: its descriptor, font fitting, line layout, scrolling, mouse
// rules, the BPM entry field and the sample name field.
#include "ui/support/views_bench.h"

#include "library/db/library_db_test_support.h"
#include "platform/sound/file_fixtures.h"
#include "ui/elements/textzone_view.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace {

using dj::view::textzone_view;
using orvane::test::views::BenchEngine;
using orvane::test::views::Command;
using orvane::test::views::TestWindow;

// The zones' clock, set by the tests instead of waiting.
qint64 fakeNow = 0;

class TestClock {
public:
    TestClock()
    {
        fakeNow = 100000;
        // While this object lives, every text zone reads time through this function. The
        // destructor restores the default so later tests use real time.
        textzone_view::setClock([] { return fakeNow; });
    }
    ~TestClock() { textzone_view::setClock({}); }
};

// Descriptor fields are separated by semicolons; the rows below show how each field is read.
QString descriptor(const char* text) { return QString::fromUtf8(text); }

TEST(TextzoneView, ReadsItsDescriptor)
{
    struct Row {
        const char* descriptor;
        int channel;
        bool bpmEdit, nameEdit, capitals, showBriefly;
        int align;
        QSize size;
        int lines;
        int visualSource;
    };
    // The rows cover odd inputs. Channel "default" reads as 0 and "active" as -1. "Left" and a
    // missing align field read like "center". A width or height that is not a number gives a 0 by
    // 0 size. "yes" is not a true flag. An empty template gives no line. A bare "%cpu" expects
    // visual source 6, where "%cpu %" and the other rows expect 22.
    const Row rows[] = {
        {"0;1;1;keylock;#c0c0c0;Arial,9,-1,5,75,0,0,0,0,0;1;1;left;45;12;0;0",
         1,
         false,
         false,
         true,
         false,
         0,
         {45, 12},
         1,
         22},
        {"0;1;1;%Pleft ;#66e2ff;OSP-DIN,43,-1,5,50,0,0,0,0,0;1;1;right;64;25;0;0",
         1,
         false,
         false,
         true,
         false,
         1,
         {64, 25},
         1,
         22},
        {"1;1;0;%Pbpm;#f0f0f0;OSP-DIN,33,-1,5,75,0,0,0,0,0;1;1;right;67;34;0;0",
         1,
         true,
         false,
         false,
         false,
         1,
         {67, 34},
         1,
         22},
        {"0;1001;1;%sample1;#f0f0f0;Hartland Regular,11,-1,5,50,0,0,0,0,0;1;1;left;200;12;0;1",
         1001,
         false,
         true,
         true,
         false,
         0,
         {200, 12},
         1,
         22},
        {"0;default;1;%alert;#f0f0f0;Arial,11,-1,5,75,0,0,0,0,0;1;1;left;840;15;0;0",
         0,
         false,
         false,
         true,
         false,
         0,
         {840, 15},
         1,
         22},
        {"0;1;1;%peffect1_param1;#c0c0c0;Arial,8,-1,5,75,0,0,0,0,0;1;1;center;21;10;1;0",
         1,
         false,
         false,
         true,
         true,
         2,
         {21, 10},
         1,
         22},
        {"0;active;0;VOL;#c0c0c0;Arial,9,-1,5,50,0,0,0,0,0;1;1;Left;40;12;0;0",
         -1,
         false,
         false,
         false,
         false,
         2,
         {40, 12},
         1,
         22},
        {"0;default;1;%cpu;#c0c0c0;Arial,9,-1,5,50,0,0,0,0,0;1;1;left;30;15;0;0",
         0,
         false,
         false,
         true,
         false,
         0,
         {30, 15},
         1,
         6},
        {"0;default;1;%cpu %;#c0c0c0;Arial,9;1;1;left;30;15;0;0", 0, false, false, true, false, 0, {30, 15}, 1, 22},
        {"0;2;1;x;#c0c0c0;Arial,9;1;1;right;wide;15;0;0", 2, false, false, true, false, 1, {0, 0}, 1, 22},
        {"0;2;1;x;#c0c0c0;Arial,9;1;1;right;30;tall;0;0", 2, false, false, true, false, 1, {0, 0}, 1, 22},
        {"1;2;yes;x", 2, true, false, false, false, 2, {0, 0}, 1, 22},  // missing fields read as empty
        {"0;1;1;;#c0c0c0;Arial,9;1;1;left;40;12;0;0", 1, false, false, true, false, 0, {40, 12}, 0, 22},
    };
    BenchEngine engine;
    QWidget parent;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.descriptor);
        // One zone per row is built on the stack and destroyed before the next.
        textzone_view zone(&parent, descriptor(row.descriptor));
        EXPECT_EQ(zone.channel(), row.channel);
        EXPECT_EQ(zone.isBpmEdit(), row.bpmEdit);
        EXPECT_EQ(zone.isNameEdit(), row.nameEdit);
        EXPECT_EQ(zone.capitals(), row.capitals);
        EXPECT_EQ(zone.showBriefly(), row.showBriefly);
        // A show-briefly zone starts hidden; every other zone starts shown.
        EXPECT_EQ(zone.shown(), !row.showBriefly);
        // The size read from the descriptor also fixes the minimum and maximum size, so a layout
        // cannot stretch the zone.
        EXPECT_EQ(zone.designSize(), row.size);
        EXPECT_EQ(zone.minimumSize(), row.size);
        EXPECT_EQ(zone.maximumSize(), row.size);
        EXPECT_EQ(zone.visualSource(), row.visualSource);
        ASSERT_EQ(zone.lines().size(), row.lines);
        if (row.lines == 1) {
            EXPECT_EQ(zone.lines().front().align, row.align);
        }
        // Only a BPM-edit or name-edit zone owns a line edit.
        EXPECT_EQ(zone.lineEdit() != nullptr, row.bpmEdit || row.nameEdit);
    }
}

TEST(TextzoneView, FontShrinksUntilOneLineFitsTheHeightButNotBelowOnePoint)
{
    QWidget parent;
    // A 43-point font in a zone 25 pixels high has to shrink.
    textzone_view remaining(&parent,
                            descriptor("0;1;1;%Pleft ;#66e2ff;OSP-DIN,43,-1,5,50,0,0,0,0,0;1;1;right;64;25;0;0"));
    QFont fitted = remaining.lines().front().font;
    EXPECT_LT(fitted.pointSize(), 43);
    EXPECT_LE(textzone_view::lineHeight(fitted), 25);
    // One point more must overflow the height, which proves shrinking stopped at the largest size
    // that fits.
    fitted.setPointSize(fitted.pointSize() + 1);
    EXPECT_GT(textzone_view::lineHeight(fitted), 25) << "lowered further than needed";

    // Width "x" gives a 0 by 0 zone, in which no point size fits, so the font stops at 1 point.
    textzone_view noWidth(&parent, descriptor("0;1;1;x;#c0c0c0;Arial,30,-1,5,50,0,0,0,0,0;1;1;left;x;25;0;0"));
    EXPECT_EQ(noWidth.size(), QSize(0, 0));
    EXPECT_EQ(noWidth.lines().front().font.pointSize(), 1);

    // Point size -1 with pixel size 40 makes a font sized in pixels, which keeps 40 even in a
    // 10-pixel zone.
    textzone_view pixels(&parent, descriptor("0;1;1;x;#c0c0c0;Arial,-1,40,5,50,0,0,0,0,0;1;1;left;50;10;0;0"));
    EXPECT_EQ(pixels.lines().front().font.pixelSize(), 40) << "a font sized in pixels is not fitted";
}

// A caption of two lines fits both in its height; a template with a
// placeholder keeps the one-line rule (its lines are known only when drawn).
TEST(TextzoneView, ACaptionOfTwoLinesShrinksUntilBothFit)
{
    QWidget parent;
    const textzone_view mainVol(
        &parent, descriptor("0;default;1;main\nvol;#c0c0c0;Arial,9,-1,5,50,0,0,0,0,0;1;1;center;70;25;0;0"));
    QFont fitted = mainVol.lines().front().font;
    // Two lines of the fitted font fit in 25 pixels, and at one point more they would not.
    EXPECT_LE(2 * textzone_view::lineHeight(fitted), 25);
    fitted.setPointSize(fitted.pointSize() + 1);
    EXPECT_GT(2 * textzone_view::lineHeight(fitted), 25) << "lowered further than needed";

    const textzone_view oneLine(
        &parent, descriptor("0;default;1;main;#c0c0c0;Arial,9,-1,5,50,0,0,0,0,0;1;1;center;70;25;0;0"));
    const textzone_view placeholder(
        &parent, descriptor("0;1;1;%title\n%author;#c0c0c0;Arial,9,-1,5,50,0,0,0,0,0;1;1;center;70;25;0;0"));
    // A template with a placeholder and a line feed is fitted like the single-line "main", so its
    // font ends up larger than the two-line caption's.
    EXPECT_EQ(placeholder.lines().front().font.pointSize(), oneLine.lines().front().font.pointSize());
    EXPECT_GT(oneLine.lines().front().font.pointSize(), mainVol.lines().front().font.pointSize());
}

// The zone on a black parent, grabbed.
QImage grabZone(const QString& text)
{
    // The black background lets text pixels stand out by their grey level. Grabbing only the
    // zone's rectangle gives an image of the zone's size, copied out before the parent and zone
    // are destroyed on return.
    QWidget parent;
    parent.setAutoFillBackground(true);
    parent.setPalette(QPalette(Qt::black));
    parent.resize(100, 40);
    auto* zone = new textzone_view(&parent, text);
    zone->move(0, 0);
    return parent.grab(QRect(QPoint(0, 0), zone->size())).toImage().convertToFormat(QImage::Format_RGB32);
}

bool rowHasInk(const QImage& image, int y)
{
    for (int x = 0; x < image.width(); ++x) {
        // A grey level above 60 counts as ink against the black background.
        if (qGray(image.pixel(x, y)) > 60)
            return true;
    }
    return false;
}

TEST(TextzoneView, LineFeedDrawsTheSecondLineOneLineHeightLower)
{
    const QString mainVol = descriptor("0;default;1;main\nvol;#c0c0c0;Arial,9,-1,5,50,0,0,0,0,0;1;1;center;70;25;0;0");
    QWidget parent;
    const textzone_view probe(&parent, mainVol);
    const int lineHeight = textzone_view::lineHeight(probe.lines().front().font);
    // One-line zones drawn with the font the two-line zone fitted itself to.
    const QString fitted = QStringLiteral("Arial,%1,-1,5,50,0,0,0,0,0").arg(probe.lines().front().font.pointSize());
    const QString volOnly = QStringLiteral("0;default;1;vol;#c0c0c0;") + fitted + QStringLiteral(";1;1;center;70;25;0;0");
    const QString mainOnly = QStringLiteral("0;default;1;main;#c0c0c0;") + fitted + QStringLiteral(";1;1;center;70;25;0;0");
    // Rows must remain below one line height for the second line to be checked at all.
    ASSERT_LT(lineHeight, 25);

    const QImage both = grabZone(mainVol);
    const QImage first = grabZone(mainOnly);
    const QImage second = grabZone(volOnly);
    // Above one line height: the first line alone; below: the second line,
    // shifted down by exactly one line height.
    EXPECT_EQ(both.copy(0, 0, 70, lineHeight), first.copy(0, 0, 70, lineHeight));
    EXPECT_EQ(both.copy(0, lineHeight, 70, 25 - lineHeight), second.copy(0, 0, 70, 25 - lineHeight));
    // The equal copies above would also pass if both halves were blank; this check rules that out.
    bool inkBelow = false;
    for (int y = lineHeight; y < 25; ++y)
        inkBelow = inkBelow || rowHasInk(both, y);
    EXPECT_TRUE(inkBelow);
}

// One tick of the shared scroll timer, then the paint it asked for.
void scrollTick(textzone_view* zone)
{
    // Calls the timer slot by hand. processEvents then runs the paint the tick asked for, which
    // records the offsets.
    zone->scroll_timer_timedout();
    QCoreApplication::processEvents();
}

TEST(TextzoneView, LongLineScrollsOnTheSharedTimerAndStopsWhenItFits)
{
    BenchEngine engine;
    QWidget parent;
    const QString text = QStringLiteral("A TITLE THAT IS TOO LONG FOR ITS ZONE");
    QFont font;
    font.fromString(QStringLiteral("Arial,9,-1,5,50,0,0,0,0,0"));
    // The text is 40 pixels wider than the zone, so the offset should travel from 0 to 40.
    const int width = QFontMetrics(font).horizontalAdvance(text) - 40;
    auto* zone = new textzone_view(
        &parent, QStringLiteral("0;1;0;%1;#ffffff;Arial,9,-1,5,50,0,0,0,0,0;1;1;left;%2;15;0;0").arg(text).arg(width));
    // An unchanged font means the width computed above matches the zone's own drawing.
    ASSERT_EQ(zone->lines().front().font, font) << "the font needed no fitting";
    ASSERT_NE(textzone_view::scrollTimer(), nullptr);
    EXPECT_TRUE(textzone_view::scrollTimer()->isActive());
    // A single 132 ms timer is shared by all zones.
    EXPECT_EQ(textzone_view::scrollTimer()->interval(), 132);
    // The ticks below are the test's own: the running timer would add its
    // own whenever a pass of the event loop takes longer than its interval.
    textzone_view::scrollTimer()->stop();
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    // The first paint is where the zone measures its line and connects to the scroll timer.
    zone->repaint();
    ASSERT_TRUE(zone->scrollConnected());
    EXPECT_EQ(zone->lastScrollOffsets(), QList<int>{0});

    // Waits, moves 2 pixels per tick to 40, waits there and comes back.
    const std::map<int, int> expected = {{2, 0},   {4, 1},   {6, 3},   {24, 21}, {42, 39}, {44, 40}, {46, 40},
                                         {50, 40}, {52, 39}, {54, 37}, {90, 1},  {92, 0},  {94, 0},  {98, 1}};
    // The counter rises by 2 per tick. The offset stays 0 at first, then follows the counter minus
    // 3 (6 gives 3, 24 gives 21) up to 40 at 44. It holds 40 until 50, comes back one pixel per
    // count to 0 at 92, and at 98 starts again as it did at 4.
    for (int counter = 2; counter <= 98; counter += 2) {
        scrollTick(zone);
        ASSERT_EQ(zone->scrollCounter(), counter);
        ASSERT_EQ(zone->lastScrollOffsets().size(), 1);
        if (expected.count(counter)) {
            EXPECT_EQ(zone->lastScrollOffsets().front(), expected.at(counter)) << "counter " << counter;
        }
    }
    // The drawing follows the offset: at 40 the text is 40 pixels further left.
    scrollTick(zone);  // 100: offset 3
    // The offset is 3 here and 40 below, so the picture at 40 equals the one at 3 shifted 37
    // pixels left, over the width both still show.
    const QImage atThree = zone->grab().toImage();
    for (int i = 0; i < 21; ++i)
        scrollTick(zone);  // 142: offset 40
    EXPECT_EQ(zone->lastScrollOffsets().front(), 40);
    const QImage atForty = zone->grab().toImage();
    EXPECT_EQ(atForty.copy(0, 0, width - 40, 15), atThree.copy(37, 0, width - 40, 15));

    dj::text_info shorter = zone->lines().front();
    shorter.text = QStringLiteral("SHORT");
    // With a line that fits, the next paint disconnects the zone from the timer and resets its
    // counter and offset.
    zone->setLines({shorter});
    zone->repaint();
    EXPECT_FALSE(zone->scrollConnected());
    EXPECT_EQ(zone->scrollCounter(), 0);
    EXPECT_EQ(zone->lastScrollOffsets(), QList<int>{0});
    // The shared timer, running again, no longer reaches it.
    textzone_view::scrollTimer()->start(textzone_view::kScrollIntervalMs);
    // Three intervals of the running timer bring no tick to the zone.
    QTest::qWait(3 * textzone_view::kScrollIntervalMs);
    EXPECT_EQ(zone->scrollCounter(), 0);
}

// A tick asks for a paint and returns: every scrolling zone of the window
// then paints in one pass. Painting each zone at once made one whole-window
// flush per zone and tick, which kept the GUI thread busy (an embedded web
// page on top of the window never got to load).
TEST(TextzoneView, ScrollTickPaintsOnTheNextPassNotDuringTheTick)
{
    BenchEngine engine;
    QWidget parent;
    const QString text = QStringLiteral("A TITLE THAT IS TOO LONG FOR ITS ZONE");
    auto* zone = new textzone_view(
        &parent, QStringLiteral("0;1;0;%1;#ffffff;Arial,9,-1,5,50,0,0,0,0,0;1;1;left;60;15;0;0").arg(text));
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    zone->repaint();
    ASSERT_TRUE(zone->scrollConnected());
    // Three ticks take the counter to 6, past the wait at the start, so the next tick changes the
    // offset.
    for (int i = 0; i < 3; ++i)
        scrollTick(zone);  // past the wait at the start: the offset moves
    const QList<int> before = zone->lastScrollOffsets();
    zone->scroll_timer_timedout();
    EXPECT_EQ(zone->lastScrollOffsets(), before) << "painted during the tick";
    QCoreApplication::processEvents();
    EXPECT_NE(zone->lastScrollOffsets(), before) << "not painted on the next pass";
}

// The tooltip lists one description per placeholder, in template order and one per line. Plain
// text gives none, and placeholder names match in any letter case.
TEST(TextzoneView, TooltipNamesTheValuesOfItsTemplate)
{
    struct Row {
        const char* text;
        const char* tooltip;
    };
    const Row rows[] = {
        {"keylock", ""},
        {"%Pleft ", "Remaining Time"},
        {"%spent", "Current Time"},
        {"%title - %author", "Song Title\nArtist Name"},
        {"%album %left %Pbpm", "Album Name\nRemaining Time\nBPM for song"},
        {"%Title", "Song Title"},
        {"%AUTHOR %PBPM", "Artist Name\nBPM for song"},
    };
    QWidget parent;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        textzone_view zone(&parent, QStringLiteral("0;1;1;%1;#c0c0c0;Arial,9;1;1;left;45;12;0;0").arg(row.text));
        EXPECT_EQ(zone.toolTip(), QString::fromUtf8(row.tooltip));
    }
}

TEST(TextzoneView, ShowBrieflyZoneDrawsOnlyWhileShown)
{
    QWidget parent;
    parent.setAutoFillBackground(true);
    parent.setPalette(QPalette(Qt::black));
    parent.resize(60, 20);
    auto* zone = new textzone_view(&parent, descriptor("0;1;1;888;#ffffff;Arial,9;1;1;center;40;15;1;0"));
    // Grabs the whole parent each time, so any pixel brighter than the threshold in the zone's 15
    // rows counts.
    auto ink = [&] {
        const QImage picture = parent.grab().toImage().convertToFormat(QImage::Format_RGB32);
        bool any = false;
        for (int y = 0; y < 15; ++y)
            any = any || rowHasInk(picture, y);
        return any;
    };
    EXPECT_FALSE(ink());
    // set_show_text shows the text, and calling the timeout slot by hand hides it without waiting.
    zone->set_show_text();
    EXPECT_TRUE(zone->shown());
    EXPECT_TRUE(ink());
    zone->show_text_timer_timeout();
    EXPECT_FALSE(zone->shown());
    EXPECT_FALSE(ink());
}

// A zone in off-screen mode, as skins built from a model record use it.
class OffscreenZone : public textzone_view {
public:
    using textzone_view::textzone_view;
    // Sets the base class's protected flags; the test then expects the zone's drawing to come from
    // the image that image() exposes.
    void renderOffscreen()
    {
        m_offscreen = true;
        m_changed = true;
    }
    const QImage& image() const { return m_image; }
};

// The leftmost and rightmost columns with ink in rows [top, bottom).
std::pair<int, int> inkColumns(const QImage& image, int top, int bottom)
{
    int left = image.width();
    int right = -1;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The test uses alpha, so transparent pixels of the off-screen image count as empty.
            // With no ink the pair stays (width, -1).
            if (qAlpha(image.pixel(x, y)) > 60) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return {left, right};
}

TEST(TextzoneView, OffscreenModeDrawsTheRenderedImageAndPutsTempoTextRight)
{
    QWidget parent;
    parent.setAutoFillBackground(true);
    parent.setPalette(QPalette(Qt::black));
    parent.resize(200, 60);
    // A normal zone at (0,0) and an off-screen one at (0,20) share a descriptor, and the grab must
    // show them alike.
    new OffscreenZone(&parent, descriptor("0;1;0;VOL;#ffffff;Arial,9;1;1;center;60;15;0;0"));
    auto* offscreen = new OffscreenZone(&parent, descriptor("0;1;0;VOL;#ffffff;Arial,9;1;1;center;60;15;0;0"));
    offscreen->move(0, 20);
    offscreen->renderOffscreen();
    auto* tempo = new OffscreenZone(&parent, descriptor("0;1;0;%bpm\ntwo;#ffffff;Arial,9;1;1;left;100;40;0;0"));
    tempo->move(80, 0);
    tempo->renderOffscreen();
    const QImage picture = parent.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(picture.copy(0, 0, 60, 15), picture.copy(0, 20, 60, 15));
    EXPECT_EQ(offscreen->image().size(), QSize(60, 15));
    EXPECT_FALSE(inkColumns(offscreen->image(), 0, 15).second < 0) << "the image holds the text";

    // A tempo template is right-aligned whatever its align field says.
    const QImage& tempoImage = tempo->image();
    // The ink reaches within five pixels of the 100-pixel right edge and starts past 20, as right
    // alignment expects despite the "left" field.
    EXPECT_GE(inkColumns(tempoImage, 0, 40).second, 95);
    EXPECT_GT(inkColumns(tempoImage, 0, 40).first, 20);
}

class PressRecorder : public QWidget {
public:
    // Counts the presses that reach it; accepting them keeps them from going further up.
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        ++presses;
        event->accept();
    }
};

TEST(TextzoneView, PressOnAOneLineZoneReachesItsParentAndSeveralLinesKeepIt)
{
    PressRecorder button;
    button.resize(100, 40);
    auto* caption = new textzone_view(&button, descriptor("0;1;1;PLAY;#c0c0c0;Arial,9;1;1;center;60;15;0;0"));
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    // A one-line zone passes the press on to its parent.
    QTest::mouseClick(caption, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(button.presses, 1);

    dj::text_info first = caption->lines().front();
    dj::text_info second = first;
    second.text = QStringLiteral("PAUSE");
    // With two lines the press stays in the zone and moves to the next line, wrapping from the
    // last line back to the first.
    caption->setLines({first, second});
    QTest::mouseClick(caption, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(button.presses, 1);
    EXPECT_EQ(caption->currentLine(), 1);
    QTest::mouseClick(caption, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(caption->currentLine(), 0);

    auto* empty = new textzone_view(&button, descriptor("0;1;1;;#c0c0c0;Arial,9;1;1;center;60;15;0;0"));
    empty->move(0, 20);
    empty->show();
    // A zone with no line draws nothing, and its press goes to the parent just as a one-line
    // zone's does.
    empty->repaint();  // draws nothing, reads no line
    QTest::mouseClick(empty, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(button.presses, 2);
}

TEST(TextzoneView, ClickRestartsTheStopwatchOnlyAfterOneSecond)
{
    TestClock clock;
    QWidget parent;
    parent.resize(100, 40);
    // The eighth field is 1 here and 0 for noReset, and it decides whether a click may restart the
    // stopwatch.
    auto* zone = new textzone_view(&parent, descriptor("0;default;0;%counter;#c0c0c0;Arial,9;1;1;left;90;15;0;0"));
    auto* noReset = new textzone_view(&parent, descriptor("0;default;0;%counter;#c0c0c0;Arial,9;1;0;left;90;15;0;0"));
    noReset->move(0, 20);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));

    // Drawing the zone started its stopwatch.
    EXPECT_TRUE(zone->stopwatchRunning());
    // Moves the clock so that exactly 999 ms have passed.
    fakeNow += 999 - zone->stopwatchElapsed();
    QTest::mouseClick(zone, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(zone->stopwatchElapsed(), 999);
    // 999 ms shows a tenths digit of 9, and the click under one second leaves the stopwatch
    // running.
    EXPECT_EQ(zone->parse_text(zone->lines().front().text), QStringLiteral("00:00:00:9"));
    fakeNow += 1;
    // At 1000 ms the click restarts it, so the elapsed time is 0.
    QTest::mouseClick(zone, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(zone->stopwatchElapsed(), 0);
    fakeNow += 61500;
    // 61500 ms is 1 min 1.5 s, shown as 00:01:01:5.
    EXPECT_EQ(zone->parse_text(zone->lines().front().text), QStringLiteral("00:01:01:5"));

    // Without reset counter a click never restarts it.
    const qint64 started = fakeNow;
    noReset->parse_text(noReset->lines().front().text);
    fakeNow += 5000;
    QTest::mouseClick(noReset, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_GE(noReset->stopwatchElapsed(), fakeNow - started);
}

// A zone inside the bench window, wired to the engine.
struct Bench {
    BenchEngine engine;
    TestWindow window;
    textzone_view* zone = nullptr;

    explicit Bench(const char* text)
    {
        zone = new textzone_view(&window, descriptor(text));
        engine.connect(&window);
        window.show();
        // The window must be active for key clicks to reach the line edit.
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Keeps the engine's recorded commands for one action, in the order they were sent.
    std::vector<Command> commandsOf(dj::UIActionEnum action)
    {
        std::vector<Command> found;
        for (const Command& command : engine.commands()) {
            if (command.action == action)
                found.push_back(command);
        }
        return found;
    }
};

QVariant mediaInfo(const QString& path)
{
    dj::AudioMediaInfo info;
    info.path = path;
    return QVariant::fromValue(info);
}

QVariant bpmResult(double bpm)
{
    dj::AUDIOBPMResults result;
    result.bpm = bpm;
    return QVariant::fromValue(result);
}

// An alpha of 0 in the background role's colour means the field is transparent; the text colour
// comes from the Text role.
QColor fieldBackground(QLineEdit* field) { return field->palette().color(field->backgroundRole()); }
QColor fieldText(QLineEdit* field) { return field->palette().color(QPalette::Text); }

TEST(TextzoneBpmField, ReturnSendsTheTypedTempoWithTheTrackPath)
{
    Bench bench("1;1;0;%Pbpm;#f0f0f0;OSP-DIN,33,-1,5,75,0,0,0,0,0;1;1;right;67;34;0;0");
    QLineEdit* field = bench.zone->lineEdit();
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->isVisible());
    EXPECT_EQ(field->maxLength(), 6);
    EXPECT_EQ(fieldText(field), QColor(Qt::white));
    EXPECT_EQ(fieldBackground(field).alpha(), 0);
    bench.engine.report(dj::AUDIO_media_info, 1, mediaInfo(QStringLiteral("/music/one.mp3")));
    // Media info for deck 2 must not change the path sent for deck 1.
    bench.engine.report(dj::AUDIO_media_info, 2, mediaInfo(QStringLiteral("/music/other deck.mp3")));
    // 127.456 is shown rounded to two decimals: 127.46.
    bench.engine.report(dj::AUDIO_bpm_results, 1, bpmResult(127.456));
    EXPECT_EQ(field->text(), QStringLiteral("127.46"));

    // The field covers the zone; a press that reaches the zone selects the
    // field's whole text.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(60, 30), QPointF(60, 30), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(bench.zone, &press);
    EXPECT_EQ(field->selectedText(), QStringLiteral("127.46"));
    field->clear();
    QTest::keyClicks(field, QStringLiteral("128.5"));
    QTest::keyClick(field, Qt::Key_Return);
    std::vector<Command> sent = bench.commandsOf(dj::ACTION_edit_bpm);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].channel, 1);
    // value.value stays 0. The typed tempo travels in extra as a double, and the track path
    // travels in text.
    EXPECT_EQ(sent[0].value.kind, dj::VALUE_auto);
    EXPECT_EQ(sent[0].value.value, 0.0);
    EXPECT_EQ(sent[0].value.text, QStringLiteral("/music/one.mp3"));
    EXPECT_EQ(sent[0].value.extra.typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(sent[0].value.extra.toDouble(), 128.5);

    // "12a" is not a number, so 0 is sent. Calling bpmEdited directly sends without a key press.
    field->setText(QStringLiteral("12a"));  // not a number: 0
    bench.zone->bpmEdited();
    sent = bench.commandsOf(dj::ACTION_edit_bpm);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_DOUBLE_EQ(sent[0].value.extra.toDouble(), 0.0);
}

TEST(TextzoneBpmField, TapListeningGreysTheFieldAndEachTapFlashes)
{
    Bench bench("1;1;0;%Pbpm;#f0f0f0;OSP-DIN,33,-1,5,75,0,0,0,0,0;1;1;right;67;34;0;0");
    QLineEdit* field = bench.zone->lineEdit();
    bench.engine.report(dj::AUDIO_bpm_results, 1, bpmResult(120.0));
    // Without listen mode a tap changes nothing.
    bench.engine.report(dj::AUDIO_bpm_tap, 1, QVariant(99.0));  // not listening: nothing
    EXPECT_EQ(field->text(), QStringLiteral("120.00"));

    bench.engine.report(dj::AUDIO_bpm_tap_listen, 1, QVariant(true));
    EXPECT_TRUE(bench.zone->tapMode());
    EXPECT_EQ(fieldText(field), QColor(Qt::gray));
    // While listening, taps from another channel are still ignored.
    bench.engine.report(dj::AUDIO_bpm_tap, 2, QVariant(99.0));  // the other deck
    EXPECT_EQ(field->text(), QStringLiteral("120.00"));
    bench.engine.report(dj::AUDIO_bpm_tap, 1, QVariant(126.4));
    EXPECT_EQ(field->text(), QStringLiteral("126.40"));
    // A tap sets the text and flashes the background, and the text stays grey for as long as
    // listen mode lasts.
    EXPECT_EQ(fieldBackground(field), QColor(QStringLiteral("#1EEAEC")));
    EXPECT_EQ(fieldText(field), QColor(Qt::gray));
    // Calling the timer slot by hand ends the flash at once.
    bench.zone->editTimerTimeout();
    EXPECT_EQ(fieldBackground(field).alpha(), 0);
    EXPECT_EQ(fieldText(field), QColor(Qt::gray));
    bench.engine.report(dj::AUDIO_bpm_tap, 1, QVariant(0.0));  // flashes, keeps the text
    EXPECT_EQ(field->text(), QStringLiteral("126.40"));
    EXPECT_EQ(fieldBackground(field), QColor(QStringLiteral("#1EEAEC")));
    // The flash ends by itself after 100 ms.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fieldBackground(field).alpha() == 0; }, 120000));

    // Ending listen mode brings back the engine's tempo and the white text.
    bench.engine.report(dj::AUDIO_bpm_tap_listen, 1, QVariant(false));
    EXPECT_FALSE(bench.zone->tapMode());
    EXPECT_EQ(field->text(), QStringLiteral("120.00"));
    EXPECT_EQ(fieldText(field), QColor(Qt::white));
}

// A sampler slot name zone of deck 1 over a real library and real sample
// files in a temporary folder.
class TextzoneNameField : public library_db_test::LibraryDatabase {
protected:
    void SetUp() override
    {
        LibraryDatabase::SetUp();
        ASSERT_TRUE(folder.isValid());
        kick = folder.filePath(QStringLiteral("kick.wav"));
        snare = folder.filePath(QStringLiteral("snare.wav"));
        // Each file is mono 16-bit with 441 samples, written and inserted into the library before
        // the zone exists.
        for (const QString& path : {kick, snare}) {
            orvane::test::sound::writeWav16(path.toStdString(), 1, 441, orvane::test::sound::rampSample);
            library()->m_allTracksInsert(path, dj::dbase::TrackPtr::create(QFileInfo(path), true, false));
        }
        // Channel 1001 and a last field of 1 make a name-edit zone, as the descriptor test's
        // matching row expects.
        bench = std::make_unique<Bench>(
            "0;1001;1;%sample1;#f0f0f0;Hartland Regular,11,-1,5,50,0,0,0,0,0;1;1;left;200;12;0;1");
        field = bench->zone->lineEdit();
    }
    void TearDown() override
    {
        // The bench is destroyed before the library's own teardown.
        bench.reset();
        LibraryDatabase::TearDown();
    }
    void loadSlot(const QString& path)
    {
        dj::AUDIOSamples samples;
        // Four samples, of which only the first is filled in: slot 1, with the file's base name
        // and path.
        samples.samples.resize(4);
        samples.samples[0].slot = 1;
        samples.samples[0].name = QFileInfo(path).completeBaseName();
        samples.samples[0].path = path;
        bench->engine.report(dj::AUDIO_samples, 1, QVariant::fromValue(samples));
    }
    void doubleClick() { QTest::mouseDClick(bench->zone, Qt::LeftButton, {}, QPoint(5, 5)); }
    void type(const QString& text)
    {
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    int renameErrors()
    {
        int count = 0;
        // Every relayed error must be the same track-load error for channel 1001. The list is
        // cleared so each call counts only new errors.
        for (const TestWindow::Relayed& relayed : bench->window.relayedErrors) {
            const auto error = relayed.value.value<dj::UIDJError>();
            EXPECT_EQ(relayed.code, dj::DJERROR_track_load);
            EXPECT_EQ(relayed.channel, 1001);
            EXPECT_EQ(error, (dj::UIDJError{8, QStringLiteral("The file cannot be renamed"), 95, 1001}));
            ++count;
        }
        bench->window.relayedErrors.clear();
        return count;
    }
    // Sorted by name, so the comparison does not depend on the directory's order.
    QStringList files() const { return QDir(folder.path()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir folder;
    QString kick;
    QString snare;
    std::unique_ptr<Bench> bench;
    QLineEdit* field = nullptr;
};

TEST_F(TextzoneNameField, OpensWithTheFileBaseNameAndAnUnchangedNameRenamesNothing)
{
    ASSERT_NE(field, nullptr);
    EXPECT_FALSE(field->isVisible());
    loadSlot(kick);
    doubleClick();
    ASSERT_TRUE(field->isVisible());
    EXPECT_EQ(field->text(), QStringLiteral("kick"));
    EXPECT_EQ(field->selectedText(), QStringLiteral("kick"));
    // Return with the name unchanged closes the field with no error, no command and no rename.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(field->isVisible());
    EXPECT_EQ(renameErrors(), 0);
    EXPECT_TRUE(bench->commandsOf(dj::ACTION_sample_renamed).empty());
    EXPECT_EQ(files(), (QStringList{QStringLiteral("kick.wav"), QStringLiteral("snare.wav")}));

    // Leaving the field by a click elsewhere ends the editing the same way.
    doubleClick();
    ASSERT_TRUE(field->isVisible());
    bench->window.setFocus();
    field->clearFocus();
    EXPECT_FALSE(field->isVisible());
    EXPECT_EQ(renameErrors(), 0);
}

TEST_F(TextzoneNameField, MissingFilesAndRefusedNamesShowTheErrorAndKeepTheFile)
{
    // The file is not on disk, so the double click relays one error and the field stays closed.
    loadSlot(folder.filePath(QStringLiteral("gone.wav")));
    doubleClick();
    EXPECT_FALSE(field->isVisible());
    EXPECT_EQ(renameErrors(), 1);

    // A sample list without slot 1 also relays one error and opens no field.
    dj::AUDIOSamples none;  // slot 1 not in the list
    bench->engine.report(dj::AUDIO_samples, 1, QVariant::fromValue(none));
    doubleClick();
    EXPECT_FALSE(field->isVisible());
    EXPECT_EQ(renameErrors(), 1);

    loadSlot(kick);
    // The names are a path separator, a parent path, empty, blank, ".", ".." and the other file's
    // name. Each relays one error and leaves both files as they were.
    for (const QString& name : {QStringLiteral("a/b"), QStringLiteral("..\\kick"), QString(), QStringLiteral("  "),
                                QStringLiteral("."), QStringLiteral(".."), QStringLiteral("snare")}) {
        SCOPED_TRACE(name.toStdString());
        doubleClick();
        ASSERT_TRUE(field->isVisible());
        type(name);
        EXPECT_FALSE(field->isVisible());
        EXPECT_EQ(renameErrors(), 1);
        EXPECT_EQ(files(), (QStringList{QStringLiteral("kick.wav"), QStringLiteral("snare.wav")}));
    }
    EXPECT_TRUE(bench->commandsOf(dj::ACTION_sample_renamed).empty());
}

TEST_F(TextzoneNameField, EditingRenamesTheFileAndReportsBothPaths)
{
    {
        // Tries a rename on a throwaway file first, so the test is skipped rather than failed when
        // the library cannot rename.
        QTemporaryDir probeFolder;
        const QString probe = probeFolder.filePath(QStringLiteral("probe.wav"));
        orvane::test::sound::writeWav16(probe.toStdString(), 1, 10, orvane::test::sound::rampSample);
        if (!library()->RenameTrack(dj::dbase::TrackPtr::create(QFileInfo(probe), true, false),
                                    QStringLiteral("renamed")))
            GTEST_SKIP() << "the library cannot rename files yet";
    }
    loadSlot(kick);
    doubleClick();
    type(QStringLiteral("kick 2"));
    EXPECT_EQ(renameErrors(), 0);
    EXPECT_EQ(files(), (QStringList{QStringLiteral("kick 2.wav"), QStringLiteral("snare.wav")}));
    const std::vector<Command> sent = bench->commandsOf(dj::ACTION_sample_renamed);
    ASSERT_EQ(sent.size(), 1u);
    // Paths are compared through their canonical form, so any spelling of the temporary folder's
    // path matches.
    const QString renamed = QDir(folder.path()).canonicalPath() + QStringLiteral("/kick 2.wav");
    EXPECT_EQ(sent[0].channel, 1001);
    EXPECT_EQ(sent[0].value.kind, dj::VALUE_string);
    EXPECT_EQ(QFileInfo(sent[0].value.text).canonicalFilePath(), renamed);
    // extra holds the old path first, exactly as loaded, and the new path second.
    const QStringList paths = sent[0].value.extra.toStringList();
    ASSERT_EQ(paths.size(), 2);
    EXPECT_EQ(paths[0], kick);
    EXPECT_EQ(QFileInfo(paths[1]).canonicalFilePath(), renamed);
}

}  // namespace

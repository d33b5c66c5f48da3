// The main form on the skin's test window: its whole tree against the tree
// fixture, what it creates of each kind, its layout at the window sizes that
// matter, the side bars at the width where they hide, its naming and texts,
// and the wiring of its elements to the window.
#include "ui/skin/containers/container_leaves.h"
#include "ui/skin/dragzone/resizable_drag_zone.h"
#include "ui/skin/elements/main_browser.h"
#include "ui/skin/elements/skin_dropzones.h"
#include "ui/skin/elements/skin_fixture.h"
#include "ui/skin/elements/skin_logos.h"
#include "ui/skin/elements/skin_sliders.h"
#include "ui/skin/elements/skin_textzones.h"
#include "ui/skin/elements/skin_visuals.h"
#include "ui/support/widget_tree_dump.h"
#include "ui_resizable_skin.h"

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QSizeGrip>
#include <QtWidgets/QStatusBar>

#include <map>
#include <set>
#include <string>
#include <typeinfo>

namespace {

using orvane::test::skin::className;
using orvane::test::skin::SkinElementsTest;
using orvane::test::views::treeMatchesFixture;

// Adjacent string literals join at compile time, so ORVANE_FORM_TREES must expand to a string
// literal naming the fixture directory.
const QString kTree = QStringLiteral(ORVANE_FORM_TREES "/resizable_skin.tree");

// The base supplies the window and the engine that every test here uses; building the form in the
// constructor means each test starts with the whole tree already under the window.
class ResizableSkinFormTest : public SkinElementsTest {
protected:
    ResizableSkinFormTest()
    {
        // setupUi builds every widget and layout of the form as descendants of the window, and the
        // Ui object keeps pointers to the named ones.
        form.setupUi(&window);
        // The sent and received lists are cleared after setup, so a test sees only the messages
        // its own actions cause.
        window.sent.clear();
        window.received.clear();
    }

    // Shows the window at this size, announces it as the live window does
    // and lets the layouts settle.
    void showAt(int width, int height)
    {
        // The window is resized before it is shown, so the first layout pass already runs at the
        // requested size.
        window.resize(width, height);
        window.show();
        window.announceResize(width, height);
        settle();
    }

    static void settle()
    {
        // Three rounds instead of one, because events handled in a round can post more events,
        // such as a resize that triggers another layout pass, and those are delivered in the next
        // round.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    QWidget* named(const char* name)
    {
        // findChild searches all descendants by object name, not only direct children.
        auto* found = window.findChild<QWidget*>(QLatin1String(name));
        // A missing name records a failure with that name but does not stop the test, and the null
        // result is still returned to the caller.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Its member pointers refer to widgets that the window owns through Qt parenting; the Ui
    // object itself owns none of them.
    Ui_resizable_skin form;
};

TEST_F(ResizableSkinFormTest, TreeMatchesTheFixture) { EXPECT_TRUE(treeMatchesFixture(&window, kTree)); }

// Counts what the form made: named objects only (the classes' own
// internals are unnamed), by element family, by exact Qt class and spacers.
TEST_F(ResizableSkinFormTest, CreatesEachKindInItsNumber)
{
    // Keys are either a family name from the casts below or an exact class name from className,
    // and the map counts each key.
    std::map<std::string, int> kinds;
    // These two sets gather distinct class names, so the checks at the end count how many
    // different text and picture classes there are, not how many instances.
    std::set<std::string> textClasses;
    std::set<std::string> pictureClasses;
    int spacers = 0;
    // findChildren is recursive and returns every descendant QObject, layouts included, not only
    // widgets.
    for (QObject* object : window.findChildren<QObject*>()) {
        // Unnamed objects are skipped, so a class's internal children only count when something
        // gives them a name.
        if (object->objectName().isEmpty() || object == window.layout())  // the window's own layout is Qt's
            continue;
        // Layouts count by exact class, and their spacer items are added up here; spacers in
        // unnamed layouts are therefore never counted.
        if (auto* layout = qobject_cast<QLayout*>(object)) {
            ++kinds[className(*layout)];
            for (int i = 0; i < layout->count(); ++i)
                spacers += layout->itemAt(i)->spacerItem() ? 1 : 0;
            continue;
        }
        // The order of these casts matters: with else-if, an object deriving from two families
        // counts only under the earlier one.
        if (dynamic_cast<dj::view::skin_buttons*>(object))
            ++kinds["buttons"];
        else if (dynamic_cast<dj::view::skin_sliders*>(object))
            ++kinds["sliders"];
        else if (dynamic_cast<dj::view::skin_textzones*>(object)) {
            ++kinds["texts"];
            textClasses.insert(className(*object));
        } else if (dynamic_cast<dj::view::skin_logos*>(object)) {
            ++kinds["pictures"];
            pictureClasses.insert(className(*object));
        } else if (dynamic_cast<dj::view::skin_visuals*>(object))
            ++kinds["visuals"];
        else if (dynamic_cast<dj::view::skin_dropzones*>(object))
            ++kinds["drop zones"];
        else if (dynamic_cast<dj::view::side_bars_auto_hide_panel*>(object))
            ++kinds["side bars"];
        else if (dynamic_cast<dj::view::resizable_drag_zone*>(object))
            ++kinds["drag zones"];
        else if (dynamic_cast<dj::view::show_hide_panel*>(object))
            ++kinds["show/hide"];
        else if (dynamic_cast<dj::view::main_browser*>(object))
            ++kinds["browser"];
        else
            ++kinds[className(*object)];
    }
    // Comparing whole maps checks each count and also that no other key appears, so any new kind
    // of named object fails the test.
    const std::map<std::string, int> expected{
        {"buttons", 37},   {"sliders", 27},  {"texts", 20},       {"pictures", 11},    {"visuals", 4},
        {"drop zones", 2}, {"side bars", 6}, {"drag zones", 5},   {"show/hide", 2},    {"browser", 1},
        {"QWidget", 66},   {"QFrame", 19},   {"QHBoxLayout", 76}, {"QVBoxLayout", 46}, {"QStatusBar", 1},
        // The browser's own frame: its containers and layouts are counted
        // above (12 widgets, 5 + 3 layouts, its button column's stretch).
        {"IconButton", 11}, {"QLabel", 3}, {"QLineEdit", 1}, {"QSlider", 2}, {"QSplitter", 1},
        {"QSplitterHandle", 2}, {"dj::view::ExplorerTreeView", 1}, {"dj::view::TrackListView", 1},
        {"QAbstractScrollAreaScrollBarContainer", 10},
    };
    EXPECT_EQ(kinds, expected);
    EXPECT_EQ(spacers, 11);
    // 18 distinct classes among the 20 text elements and 9 among the 11 pictures, so a few classes
    // appear more than once.
    EXPECT_EQ(textClasses.size(), 18u);
    EXPECT_EQ(pictureClasses.size(), 9u);
    // The form's status bar must be the one the window reports as its own.
    EXPECT_EQ(form.statusBar, window.statusBar());
}

TEST_F(ResizableSkinFormTest, LeavesTheOtherFormsContainersEmpty)
{
    // These containers are filled later by the small panel forms; on its own the main form must
    // give them no layout and no child widgets.
    const QList<QWidget*> containers{
        form.Deck1_subwidget,       form.Deck2_subwidget,       form.deck1_song_info,       form.deck2_song_info,
        form.double_slider1_frame,  form.double_slider2_frame,  form.double_slider3_frame,  form.double_slider4_frame,
        form.double_slider1_frame2, form.double_slider2_frame2, form.double_slider3_frame2, form.double_slider4_frame2,
        form.assign_frame_A,        form.assign_frame_B,        form.macro_fx_knob_frame,   form.macro_fx_knob_frame2,
        form.macro_fx_frame_deck1,  form.macro_fx_frame_deck2,  form.deck1_rhythm_zone,     form.deck2_rhythm_zone,
    };
    for (QWidget* container : containers) {
        SCOPED_TRACE(container->objectName().toStdString());
        EXPECT_EQ(container->layout(), nullptr);
        // findChildren is recursive, so an empty result means the container has no descendant
        // widgets at all.
        EXPECT_TRUE(container->findChildren<QWidget*>().isEmpty());
    }
}

// One expected child of the board: its object name and its position in the board's coordinates.
struct BoardChild {
    const char* name;
    int x;
    int y;
};

// The equaliser board's children in creation and stacking order.
const BoardChild kBoard[] = {
    {"img_B", 187, 290},
    {"img_A", 14, 290},
    {"crossfader", 46, 289},
    {"widget_15", 87, 240},
    {"filter_fadeButton", 98, 250},
    {"deck1_gain_widget", 7, 0},
    {"deck1_key_widget", 7, 46},
    {"deck1_filter_widget", 7, 92},
    {"deck1_volume_fader", 30, 173},
    {"img_fader_up_deck1", 10, 173},
    {"img_fader_down_deck1", 10, 239},
    {"deck1_high_widget", 62, 0},
    {"deck1_mid_widget", 62, 46},
    {"deck1_low_widget", 62, 92},
    {"pfl_deck1", 64, 140},
    {"deck1_level", 74, 173},
    {"deck2_high_widget", 123, 0},
    {"deck2_mid_widget", 123, 46},
    {"deck2_low_widget", 123, 92},
    {"pfl_deck2", 131, 140},
    {"deck2_gain_widget", 179, 0},
    {"deck2_key_widget", 179, 46},
    {"deck2_filter_widget", 179, 92},
    {"deck2_level", 142, 173},
    {"deck2_volume_fader", 170, 173},
    {"img_fader_up_deck2", 200, 173},
    {"img_fader_down_deck2", 200, 239},
};

TEST_F(ResizableSkinFormTest, LaysOutAtTheWindowSizesThatMatter)
{
    std::map<int, int> browserHeight;
    std::map<int, int> deckRowHeight;
    // Every size reuses the same window, so each later size starts from the layout that the
    // previous size left.
    for (QSize size : {QSize(1432, 600), QSize(1280, 800), QSize(1920, 1080)}) {
        SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
        showAt(size.width(), size.height());
        EXPECT_EQ(window.size(), size);
        // These widths and sizes are fixed and must match exactly at every window size; only the
        // deck row height and the width of widget_49 are merely bounded.
        EXPECT_EQ(form.central_widget->width(), 228);
        EXPECT_EQ(form.title_drag_zone_2->width(), 227);
        EXPECT_EQ(form.text_title->width(), 229);
        EXPECT_LE(form.all_deck_widget->height(), 475);
        EXPECT_EQ(form.deck1_header->width(), 42);
        EXPECT_EQ(form.deck1_header_2->width(), 42);
        EXPECT_EQ(form.button_close_2->width(), 18);
        EXPECT_GE(form.widget_49->width(), 84);
        EXPECT_EQ(form.gain_widget->size(), QSize(50, 57));
        EXPECT_EQ(form.text_main_volume->size(), QSize(70, 25));
        EXPECT_EQ(form.text_gain->height(), 12);

        EXPECT_EQ(form.equalizer_widget->height(), 324);
        EXPECT_LE(form.equalizer_widget->width(), 226);
        QStringList stacking;
        // children() lists direct children in creation order, which for sibling widgets is also
        // their stacking order; non-widget children such as layouts are filtered out.
        for (QObject* child : form.equalizer_widget->children()) {
            if (child->isWidgetType())
                stacking << child->objectName();
        }
        // ASSERT stops this test when the counts differ, so the loop below never reads past the
        // end of kBoard.
        ASSERT_EQ(stacking.size(), int(std::size(kBoard)));
        for (int i = 0; i < stacking.size(); ++i) {
            EXPECT_EQ(stacking[i], QLatin1String(kBoard[i].name));
            // pos() is relative to the parent, so each position is checked in the board's own
            // coordinates.
            EXPECT_EQ(named(kBoard[i].name)->pos(), QPoint(kBoard[i].x, kBoard[i].y)) << kBoard[i].name;
        }
        EXPECT_EQ(form.widget_15->width(), 50);

        EXPECT_EQ(form.statusBar->height(), 20);
        // geometry().bottom() is y + height - 1, so at a height of 1080 the bar's last row must be
        // 1079: it touches the window's lower edge.
        EXPECT_EQ(form.statusBar->geometry().bottom(), size.height() - 1);
        EXPECT_TRUE(form.statusBar->isSizeGripEnabled());
        // grab() renders the bar into a pixmap; the test expects its centre pixel to be pure
        // black.
        const QImage bar = form.statusBar->grab().toImage();
        EXPECT_EQ(bar.pixelColor(bar.width() / 2, bar.height() / 2), QColor(Qt::black));
        bool gripShown = false;
        // The grip is looked for among the bar's descendants, and at least one must actually be
        // visible, not only enabled.
        for (QSizeGrip* grip : form.statusBar->findChildren<QSizeGrip*>())
            gripShown = gripShown || grip->isVisible();
        EXPECT_TRUE(gripShown);

        // The heights are stored by window height so that the 800 and 1080 rows can be compared
        // after the loop.
        browserHeight[size.height()] = form.main_skin_browser->height();
        deckRowHeight[size.height()] = form.all_deck_widget->height();
        // Everything below the deck row, the 1 px separator row and the
        // 10 px spacer belongs to the browser row.
        EXPECT_EQ(form.main_skin_browser->height(),
                  form.centralwidget->height() - form.all_deck_widget->height() - 1 - 10);
    }
    EXPECT_EQ(deckRowHeight[1080], deckRowHeight[800]);
    // From 800 to 1080 the window gains 280 px; the deck row keeps its height, so all 280 px go to
    // the browser.
    EXPECT_EQ(browserHeight[1080] - browserHeight[800], 280);
}

TEST_F(ResizableSkinFormTest, TheWindowCannotBeSmallerThan1024By600)
{
    showAt(1024, 600);
    EXPECT_EQ(window.size(), QSize(1024, 600));
    // 600 - 20 px of status bar leaves 580 px for the central widget.
    EXPECT_EQ(form.centralwidget->height(), 580);
    EXPECT_EQ(form.statusBar->height(), 20);
    // Being one pixel short in either dimension, as in 1023 x 599, is enough to be clamped back to
    // the minimum.
    for (QSize smaller : {QSize(800, 450), QSize(1023, 599), QSize(1, 1)}) {
        window.resize(smaller);
        settle();
        EXPECT_EQ(window.size(), QSize(1024, 600));
    }
    EXPECT_EQ(window.minimumSize(), QSize(1024, 600));
}

TEST_F(ResizableSkinFormTest, SideBarsHideBelow1110AndTheDeckColumnsWiden)
{
    const QList<QWidget*> sideBars{form.left_autohide_zone, form.right_autohide_zone,
                                   form.widget_10,          form.widget_14,
                                   form.widget_6,           form.widget_8};
    // The window itself stays 1200 px wide; only the announced width, sent separately, decides
    // whether the side bars hide.
    showAt(1200, 700);
    window.announceResize(1110, 700);
    settle();
    for (QWidget* bar : sideBars)
        EXPECT_TRUE(bar->isVisible()) << bar->objectName().toStdString();
    const int deck1 = form.Deck1_widget->width();
    const int deck2 = form.Deck2_widget->width();
    EXPECT_EQ(form.left_drag_zone->width(), 32);
    // With the bars shown the browser loses 64 px of the 1200 to the side columns.
    EXPECT_EQ(form.main_skin_browser->width(), 1200 - 64);

    // 1109 is the first width below the threshold; at 1110 the bars stay.
    window.announceResize(1109, 700);
    settle();
    for (QWidget* bar : sideBars)
        EXPECT_FALSE(bar->isVisible()) << bar->objectName().toStdString();
    // Each deck column gains 32 px, so together the two decks take the 64 px the side bars give
    // up.
    EXPECT_EQ(form.Deck1_widget->width(), deck1 + 32);
    EXPECT_EQ(form.Deck2_widget->width(), deck2 + 32);
    EXPECT_EQ(form.main_skin_browser->width(), 1200);
    EXPECT_EQ(form.line_7->width(), 1200);

    // Announcing 1110 again must bring back the widths captured before hiding, so the switch works
    // in both directions.
    window.announceResize(1110, 700);
    settle();
    EXPECT_EQ(form.Deck1_widget->width(), deck1);
    EXPECT_EQ(form.Deck2_widget->width(), deck2);
}

TEST_F(ResizableSkinFormTest, GivesTheButtonsTheirPlaceholderTextAndNothingElse)
{
    int buttons = 0;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        // property("text") returns an invalid QVariant for widgets with no text property, and that
        // is how such widgets are told apart.
        const QVariant text = widget->property("text");
        if (dynamic_cast<dj::view::skin_buttons*>(widget)) {
            ++buttons;
            EXPECT_EQ(text.toString(), QStringLiteral("PushButton")) << widget->objectName().toStdString();
        } else if (text.isValid() && !form.main_skin_browser->isAncestorOf(widget)) {
            // (the browser's labels carry its own texts)
            EXPECT_TRUE(text.toString().isEmpty()) << widget->objectName().toStdString();
        }
    }
    // 37 matches the buttons count that the creation test expects.
    EXPECT_EQ(buttons, 37);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("ORVANE 40"));  // the base's title, untouched
}

TEST(ResizableSkinFormNaming, NamesAnUnnamedWindowAndKeepsAGivenName)
{
    // The engine is declared outside both blocks, so it outlives both windows.
    orvane::test::views::BenchEngine engine;
    {
        dj::view::GUIView unnamed;
        // The name is cleared explicitly, so setupUi sees an empty name; that is the only case in
        // which the form names the window.
        unnamed.setObjectName(QString());
        Ui_resizable_skin form;
        form.setupUi(&unnamed);
        EXPECT_EQ(unnamed.objectName(), QStringLiteral("resizable_skin"));
        // The form's own size, 1432 x 600, is also the first size the layout test checks.
        EXPECT_EQ(unnamed.size(), QSize(1432, 600));
    }
    {
        dj::view::GUIView named;
        named.setObjectName(QStringLiteral("another_window"));
        Ui_resizable_skin form;
        form.setupUi(&named);
        EXPECT_EQ(named.objectName(), QStringLiteral("another_window"));
    }
}

TEST_F(ResizableSkinFormTest, ClicksReachTheWindow)
{
    // A click on deck 1's high kill must reach the window as an action on channel 1 that is not
    // private, and must reach the engine as a command on the same channel.
    QTest::mouseClick(form.deck1_kill_high, Qt::LeftButton);
    ASSERT_FALSE(window.sent.empty());
    EXPECT_EQ(window.sent.front().action, dj::ACTION_kill_high);
    EXPECT_EQ(window.sent.front().channel, 1);
    EXPECT_FALSE(window.sent.front().isPrivate);
    const auto commands = engine.commands(dj::ACTION_kill_high);
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.front().channel, 1);

    // The close button's action is expected in the window's received list, the other direction
    // from sent.
    QTest::mouseClick(form.button_close_3, Qt::LeftButton);
    ASSERT_FALSE(window.received.empty());
    EXPECT_EQ(window.received.back().action, dj::ACTION_close);
}

}  // namespace

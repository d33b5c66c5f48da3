// Panels: the panel view built from its descriptor, the window's panel
// registry driven by show_panel, AUDIO_panel and hide_panel, and the stored
// list of visible panels.
#include "ui/support/views_bench.h"

#include "app/base/app_settings.h"
#include "app/base/settings_manager.h"
#include "audio/engine/types/panel_info.h"
#include "ui/elements/panel_view.h"

#include <gtest/gtest.h>

namespace {

using dj::view::panel_view;
using orvane::test::views::BenchEngine;
using orvane::test::views::Command;
using orvane::test::views::TestWindow;

// Builds an AUDIO_panel report as the engine sends it for a switch: only the name is set, and the
// registry fields stay empty.
QVariant panelReport(const QString& expression)
{
    dj::Panel_info info;
    info.name = expression;
    return QVariant::fromValue(info);
}

// Wraps text as a string control value for the show_panel and hide_panel actions.
dj::control_value textValue(const QString& text)
{
    dj::control_value value;
    value.kind = dj::VALUE_string;
    value.text = text;
    return value;
}

// Shows how odd fields read: "default" gives channel 0 and "active" gives -1, a shown field of "x"
// or 7 still counts as shown, an empty or non-numeric group gives -1, and " \"2\" " parses as
// channel 2.
TEST(PanelView, ReadsItsDescriptor)
{
    struct Row {
        const char* descriptor;
        int channel;
        bool shown;
        const char* name;
        int group;
        QColor colour;  // invalid: none
    };
    const Row rows[] = {
        {"1;1;A_deck;1;", 1, true, "A_deck", 1, {}},
        {"1;0;edit_bpm_A;3;#1a1a1a", 1, false, "edit_bpm_A", 3, QColor(0x1a, 0x1a, 0x1a)},
        {"100000;0;panel_input_rhythm_A;9;", 100000, false, "panel_input_rhythm_A", 9, {}},
        {"2;x;B_deck;2;", 2, true, "B_deck", 2, {}},
        {"default;1;sampler;;", 0, true, "sampler", -1, {}},
        {"active;7;fx;four;", -1, true, "fx", -1, {}},
        {" \"2\" ;0;short", 2, false, "short", -1, {}},  // missing fields read empty
        {"", 0, true, "", -1, {}},
    };
    // The parent is shared, but each panel lives on the stack and is destroyed at the end of its
    // iteration.
    QWidget parent;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.descriptor);
        panel_view panel(&parent, QString::fromUtf8(row.descriptor));
        EXPECT_EQ(panel.channel(), row.channel);
        EXPECT_EQ(panel.shownAtStart(), row.shown);
        EXPECT_EQ(panel.isHidden(), !row.shown);
        EXPECT_EQ(panel.get_id(), QString::fromUtf8(row.name));
        EXPECT_EQ(panel.get_group_id(), row.group);
        EXPECT_EQ(panel.hasColour(), row.colour.isValid());
        EXPECT_EQ(panel.colour(), row.colour);
        // Only a coloured panel claims opaque painting; an uncoloured one lets its parent's
        // background show through, which the next test checks.
        EXPECT_EQ(panel.testAttribute(Qt::WA_OpaquePaintEvent), row.colour.isValid());
    }
}

TEST(PanelView, PaintsItsColourOrNothingAndIgnoresSkinSettings)
{
    QWidget parent;
    // The parent fills itself with its palette colour, so any pixel an uncoloured panel leaves
    // unpainted shows 0x4080c0.
    parent.setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x40, 0x80, 0xc0));
    parent.setPalette(palette);
    parent.resize(200, 100);
    panel_view coloured(&parent, QStringLiteral("1;1;track_info_A;3;#1a1a1a"));
    coloured.setGeometry(0, 0, 100, 100);
    panel_view plain(&parent, QStringLiteral("1;1;A_deck;1;"));
    plain.setGeometry(100, 0, 100, 100);

    // Grabs the parent again on each call, so the pixels reflect any repaint after the skin
    // change.
    auto colours = [&] {
        const QImage picture = parent.grab().toImage();
        return std::pair{picture.pixelColor(50, 50), picture.pixelColor(150, 50)};
    };
    EXPECT_EQ(colours().first, QColor(0x1a, 0x1a, 0x1a));
    EXPECT_EQ(colours().second, QColor(0x40, 0x80, 0xc0)) << "the parent shows through";

    // A skin change with a new deck colour must leave both panels as they were; the colour is
    // reset afterwards so that later tests start from an invalid colour.
    dj::global_settings.deck1_color = QColor(Qt::red);
    emit dj::global_settings.settings_changed(dj::SETTINGS_skin);
    EXPECT_EQ(coloured.grab().toImage().pixelColor(50, 50), QColor(0x1a, 0x1a, 0x1a));
    EXPECT_EQ(colours().second, QColor(0x40, 0x80, 0xc0));
    dj::global_settings.deck1_color = QColor();
}

// A window with deck A's track information and BPM editor (group 3), deck
// B's (group 4) and a two-widget effects panel.
class PanelsTest : public ::testing::Test {
protected:
    // Two panels share the name "fx", so the registry maps that one name to both widgets. The
    // messages sent during setup are cleared, so each test counts only its own.
    void SetUp() override
    {
        window = std::make_unique<TestWindow>();
        trackInfoA = new panel_view(window.get(), QStringLiteral("1;1;track_info_A;3;#1a1a1a"));
        editBpmA = new panel_view(window.get(), QStringLiteral("1;0;edit_bpm_A;3;#1a1a1a"));
        trackInfoB = new panel_view(window.get(), QStringLiteral("2;1;track_info_B;4;"));
        fxLeft = new panel_view(window.get(), QStringLiteral("0;1;fx;;"));
        fxRight = new panel_view(window.get(), QStringLiteral("0;1;fx;;"));
        window->registerPanels();
        engine.connect(window.get());
        window->show();
        window->sent.clear();
    }

    BenchEngine engine;
    std::unique_ptr<TestWindow> window;
    panel_view* trackInfoA = nullptr;
    panel_view* editBpmA = nullptr;
    panel_view* trackInfoB = nullptr;
    panel_view* fxLeft = nullptr;
    panel_view* fxRight = nullptr;
};

TEST_F(PanelsTest, ShowPanelReachesTheEngineWrappedInAPanelInfo)
{
    // The "^" expression names the two group-3 panels to switch between; the window passes it on
    // to the engine unchanged.
    window->receive_action(dj::ACTION_show_panel, 0, textValue(QStringLiteral("edit_bpm_A^track_info_A")));
    // The window itself switches nothing.
    EXPECT_TRUE(trackInfoA->isVisible());
    EXPECT_FALSE(editBpmA->isVisible());
    const std::vector<Command> commands = engine.commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].action, dj::ACTION_show_panel);
    // Convertibility is checked first, because value<> would otherwise silently return an empty
    // Panel_info.
    ASSERT_TRUE(commands[0].value.extra.canConvert<dj::Panel_info>());
    const auto info = commands[0].value.extra.value<dj::Panel_info>();
    EXPECT_EQ(info.name, QStringLiteral("edit_bpm_A^track_info_A"));
    // The registry fields stay empty here; only updatePanels fills them.
    EXPECT_TRUE(info.visible.isEmpty());
    EXPECT_TRUE(info.widgets.isEmpty());
    EXPECT_TRUE(info.groups.isEmpty());
    // The engine's answer is what changes the screen.
    EXPECT_FALSE(trackInfoA->isVisible());
    EXPECT_TRUE(editBpmA->isVisible());
}

TEST_F(PanelsTest, EngineReportSwitchesTheBpmEditorAndBack)
{
    const QString toggle = QStringLiteral("edit_bpm_A^track_info_A");
    // The same expression toggles: on channel 0 it shows the editor, and again on channel 5 it
    // restores track_info_A, so the channel does not steer the switch.
    engine.report(dj::AUDIO_panel, 0, panelReport(toggle));
    EXPECT_TRUE(editBpmA->isVisible());
    EXPECT_FALSE(trackInfoA->isVisible()) << "the group partner hides";
    EXPECT_TRUE(trackInfoB->isVisible()) << "another group stays";
    EXPECT_TRUE(window->visiblePanels().contains(QStringLiteral("edit_bpm_A")));
    EXPECT_FALSE(window->visiblePanels().contains(QStringLiteral("track_info_A")));

    engine.report(dj::AUDIO_panel, 5, panelReport(toggle));
    EXPECT_TRUE(trackInfoA->isVisible());
    EXPECT_FALSE(editBpmA->isVisible());
    EXPECT_TRUE(window->visiblePanels().contains(QStringLiteral("track_info_A")));
    EXPECT_FALSE(window->visiblePanels().contains(QStringLiteral("edit_bpm_A")));

    // Both reports went on to the views; nothing went to the engine.
    ASSERT_EQ(window->relayedProperties.size(), 2u);
    // The relayed report keeps the channel it arrived on.
    EXPECT_EQ(window->relayedProperties[1].channel, 5);
    EXPECT_TRUE(engine.commands().empty());
}

TEST_F(PanelsTest, HidePanelHidesEveryWidgetAndStaysInTheWindow)
{
    const dj::control_value value = textValue(QStringLiteral("fx"));
    // The action arrives on channel 3, but the messages the window sends carry channel 0.
    window->receive_action(dj::ACTION_hide_panel, 3, value);
    EXPECT_FALSE(fxLeft->isVisible());
    EXPECT_FALSE(fxRight->isVisible());
    EXPECT_FALSE(window->visiblePanels().contains(QStringLiteral("fx")));
    // Two identical private messages are sent, and the engine receives no command.
    ASSERT_EQ(window->sent.size(), 2u);
    for (const auto& sent : window->sent) {
        EXPECT_TRUE(sent.isPrivate);
        EXPECT_EQ(sent.action, dj::ACTION_hide_panel);
        EXPECT_EQ(sent.channel, 0);
        EXPECT_EQ(sent.value, value);
    }
    EXPECT_TRUE(engine.commands().empty());
    EXPECT_TRUE(trackInfoA->isVisible()) << "no group partner is shown";
}

TEST_F(PanelsTest, UpdatePanelsHandsTheEngineTheRegistry)
{
    // The registry goes out as a single show_panel command on channel 0, with an empty name.
    window->updatePanels();
    const std::vector<Command> commands = engine.commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].action, dj::ACTION_show_panel);
    EXPECT_EQ(commands[0].channel, 0);
    const auto info = commands[0].value.extra.value<dj::Panel_info>();
    EXPECT_TRUE(info.name.isEmpty());
    EXPECT_EQ(info.visible, window->visiblePanels());
    // edit_bpm_A was created hidden, so it is registered but not listed as visible.
    EXPECT_FALSE(info.visible.contains(QStringLiteral("edit_bpm_A")));
    EXPECT_EQ(info.widgets.value(QStringLiteral("fx")), (QList<QWidget*>{fxLeft, fxRight}));
    // Groups are keyed by their number and list their members in creation order.
    EXPECT_EQ(info.groups.value(3), (QList<QString>{QStringLiteral("track_info_A"), QStringLiteral("edit_bpm_A")}));
}

// The list is stored at destruction and read back at construction.
TEST(VisiblePanelsSetting, StoredWithTrailingSeparatorsAndRestored)
{
    BenchEngine engine;
    dj::settings_manager* store = dj::settings_manager::instance();
    const QString key = QStringLiteral("visible-panels");
    {
        // The window is scoped so that its destructor stores the list before it is read.
        TestWindow window;
        new panel_view(&window, QStringLiteral("1;1;a;;"));
        new panel_view(&window, QStringLiteral("1;1;b;;"));
        window.registerPanels();
    }
    // Every name is followed by ';', so a and b are stored as "a;b;".
    EXPECT_EQ(store->get_property(dj::SETTINGS_skin, key), QStringLiteral("a;b;"));

    const struct {
        const char* stored;
        QStringList restored;
        const char* storedAgain;  // empty names are never stored
    } rows[] = {
        {"a;b;", {"a", "b", ""}, "a;b;"},
        {"x", {"x"}, "x;"},
        {"", {}, ""},
        {";x", {}, ""},
    };
    // "a;b;" restores with an empty trailing entry that is not written back, "x" gains its
    // separator, and a list that starts with an empty name restores and stores nothing.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.stored);
        store->set_property(dj::SETTINGS_skin, key, QString::fromUtf8(row.stored));
        {
            // No panels are registered here, so what is stored again is only the list read at
            // construction.
            TestWindow window;
            EXPECT_EQ(window.visiblePanels(), row.restored);
        }
        EXPECT_EQ(store->get_property(dj::SETTINGS_skin, key), QString::fromUtf8(row.storedAgain));
    }
}

}  // namespace

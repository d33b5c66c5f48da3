// The live main window built whole (the main form, both deck panel forms and
// the eighteen small panel forms) and wired to the bench's engine as the
// start-up wires it: its panel registry, the browser extension, the refresh
// at show time, the resize announcement, the beat strips fed by the rhythm
// views, the status bar and the window's own look.
#include "app/base/app_settings.h"
#include "app/base/settings_manager.h"
#include "audio/engine/frame/engine_test_support.h"
#include "audio/engine/types/panel_info.h"
#include "ui/elements/beat_strip.h"
#include "ui/elements/rhythm_view.h"
#include "ui/skin/resizable_skin_view.h"
#include "ui/support/views_bench.h"
#include "ui_deck1_panel_widget.h"
#include "ui_deck2_panel_widget.h"
#include "ui_resizable_skin.h"
#include "ui_rhythmzone_deck1.h"
#include "ui_rhythmzone_deck2.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <QtGui/QShowEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QStatusBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <utility>

// Panel names in failure messages as text.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace orvane::test::skin {
namespace {

using dj::view::resizable_skin_view;
using views::BenchEngine;
using views::Command;

// Returns name times over; a count of zero or less gives an empty list.
QStringList repeated(const QString& name, int times)
{
    QStringList names;
    for (int i = 0; i < times; ++i)
        names << name;
    return names;
}

// The list the window always starts from.
QStringList defaultVisibleList()
{
    // The order counts, since the list is compared with EXPECT_EQ. The twenty entries are five
    // empty A slider panels, the two A macro panels, five empty B slider panels, panel_macro_fx1_B
    // twice, and then the decks, track infos and output rhythms.
    return repeated("panel_sliders_empty_A", 5) + QStringList{"panel_macro_fx1_A", "panel_macro_fx2_A"} +
           repeated("panel_sliders_empty_B", 5) + repeated("panel_macro_fx1_B", 2) +
           QStringList{
               "A_deck", "B_deck", "track_info_A", "track_info_B", "panel_output_rhythm_A", "panel_output_rhythm_B"};
}

// Every pixel of the image is black.
bool allBlack(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Only the RGB bits are compared, so a pixel whose colour is black counts whatever its
            // alpha.
            if ((image.pixel(x, y) & 0xFFFFFF) != 0)
                return false;
        }
    }
    return true;
}

// Each test builds its own window against a fresh BenchEngine. build() has to run before any
// helper that touches window.
class MainWindow : public ::testing::Test {
protected:
    // smooth_animation is process-wide, so it is turned off for the test and set back in TearDown;
    // otherwise every later test in the process would see it off.
    void SetUp() override { dj::global_settings.smooth_animation = false; }
    void TearDown() override
    {
        // The window is destroyed while the animation flag is still off, before the flag is
        // restored.
        window.reset();
        dj::global_settings.smooth_animation = true;
    }

    // Builds the window and wires it to the engine; the engine's commands so
    // far are dropped.
    resizable_skin_view& build()
    {
        // A null parent makes the view a top-level window.
        window = std::make_unique<resizable_skin_view>(nullptr);
        engine.connect(window.get());
        settle();
        // The returned commands are thrown away, so later engine.commands() calls see only what
        // the test itself caused.
        engine.commands();
        return *window;
    }
    void showAt(int width, int height)
    {
        // Resizing before the first show makes that show happen at this size; the resize test
        // expects its first announcement to be 1280x800.
        window->resize(width, height);
        window->show();
        settle();
    }
    void settle()
    {
        // Qt's queued events run first, so that whatever they send reaches the engine before
        // engine.settle() processes it.
        QCoreApplication::processEvents();
        engine.settle();
    }
    const Ui_resizable_skin& form() const { return window->mainForm(); }

    BenchEngine engine;
    std::unique_ptr<resizable_skin_view> window;
};

// ---------------------------------------------------------------- panel registry

TEST_F(MainWindow, RegistryHoldsEveryPanelOfTheFormsAndTheDefaultVisibleList)
{
    build();
    const auto& widgets = window->panelWidgets();
    for (const char* deck : {"A", "B"}) {
        SCOPED_TRACE(deck);
        const QString d = QString::fromLatin1(deck);
        EXPECT_EQ(widgets.value("panel_sliders_" + d).size(), 5);
        EXPECT_EQ(widgets.value("panel_sliders_empty_" + d).size(), 5);
        for (const QString& name : {"panel_macro_fx1_" + d, "panel_macro_fx2_" + d, "panel_input_rhythm_" + d})
            EXPECT_EQ(widgets.value(name).size(), 2) << name.toStdString();
        for (const QString& name : {d + "_deck", d + "_arranger", d + "_sampler", d + "_input", "track_info_" + d,
                                    "edit_bpm_" + d, "panel_output_rhythm_" + d})
            EXPECT_EQ(widgets.value(name).size(), 1) << name.toStdString();
    }
    // Each deck has twelve keys: five repeated panels and seven single ones. Twenty-four in all
    // therefore means the registry holds no other names.
    EXPECT_EQ(widgets.size(), 2 * 12);
    // The record panels show and hide with the rhythm zones' input panels.
    EXPECT_TRUE(widgets.value("panel_input_rhythm_A").contains(window->deck1Form().record_panel_deck1));
    EXPECT_TRUE(widgets.value("panel_input_rhythm_B").contains(window->deck2Form().record_panel_deck2));
    EXPECT_EQ(widgets.value("A_deck").first(), window->deck1Form().deck);

    const auto& groups = window->panelGroups();
    // Groups are keyed by number and hold panel names in the order the forms list them, repeats
    // included.
    EXPECT_EQ(groups.value(1), (QStringList{"A_deck", "A_arranger", "A_sampler", "A_input"}));
    EXPECT_EQ(groups.value(2), (QStringList{"B_deck", "B_arranger", "B_sampler", "B_input"}));
    EXPECT_EQ(groups.value(3), (QStringList{"track_info_A", "edit_bpm_A"}));
    // The range-slider forms' panels, then the assign form's pair.
    EXPECT_EQ(groups.value(5), (repeated("panel_sliders_empty_A", 4) + repeated("panel_sliders_A", 4) +
                                QStringList{"panel_sliders_empty_A", "panel_sliders_A"}));
    EXPECT_EQ(groups.value(6),
              (QStringList{"panel_macro_fx1_A", "panel_macro_fx2_A", "panel_macro_fx2_A", "panel_macro_fx1_A"}));
    EXPECT_EQ(groups.value(8),
              (QStringList{"panel_macro_fx1_B", "panel_macro_fx2_B", "panel_macro_fx1_B", "panel_macro_fx2_B"}));
    EXPECT_EQ(groups.value(9), (QStringList{"panel_output_rhythm_A", "panel_input_rhythm_A"}));
    EXPECT_EQ(groups.value(10), (QStringList{"panel_output_rhythm_B", "panel_input_rhythm_B"}));

    EXPECT_EQ(window->visiblePanels(), defaultVisibleList());
}

TEST_F(MainWindow, AStoredVisibleListChangesNothingAtStart)
{
    // The stored list is written before build(), yet the expected visible list and widget states
    // below are still the defaults.
    dj::settings_manager::instance()->set_property(dj::SETTINGS_skin, QStringLiteral("visible-panels"),
                                                   QStringLiteral("A_sampler;edit_bpm_A;"));
    build();
    showAt(1432, 800);
    EXPECT_EQ(window->visiblePanels(), defaultVisibleList());
    EXPECT_TRUE(window->deck1Form().deck->isVisible());
    EXPECT_FALSE(window->deck1Form().sampler->isVisible());
    // The track-info side shows and the BPM edit side stays hidden, matching track_info_A being in
    // the default list and edit_bpm_A not.
    EXPECT_TRUE(window->findChild<QWidget*>("song_info")->isVisible());
    EXPECT_FALSE(window->findChild<QWidget*>("beatgrid_edit")->isVisible());
}

// The engine's panel reports reach the registry built here: each deck's row
// switches between its four panels, one at a time, and the buttons of the
// sampler and arranger panels then reach the engine.
TEST_F(MainWindow, PanelReportsSwitchTheDeckRowsAndTheSwitchedPanelsPlay)
{
    build();
    showAt(1432, 800);
    // Sends an AUDIO_panel report whose Panel_info name carries the whole expression, then settles
    // so the switch has taken effect before the checks.
    const auto panelReport = [this](const char* expression) {
        dj::Panel_info info;
        info.name = QString::fromLatin1(expression);
        engine.report(dj::AUDIO_panel, 0, QVariant::fromValue(info));
        settle();
    };
    // The four members have different widget types, so they are cast to QWidget* to fit in one
    // initializer list. Only visible ones are named.
    const auto shown = [](const auto& deck) {
        QStringList names;
        for (QWidget* panel :
             {(QWidget*)deck.deck, (QWidget*)deck.sampler, (QWidget*)deck.arranger, (QWidget*)deck.input}) {
            if (panel->isVisible())
                names << panel->objectName();
        }
        return names;
    };
    // One expression switches both decks, each to its named panel.
    panelReport("A_sampler;B_arranger");
    EXPECT_EQ(shown(window->deck1Form()), QStringList{"sampler"});
    EXPECT_EQ(shown(window->deck2Form()), QStringList{"arranger"});

    // These clicks only take effect because the panels just switched in are visible.
    QTest::mouseClick(window->deck1Form().sample1_play_button, Qt::LeftButton);
    QTest::mouseClick(window->deck2Form().pushButton_74, Qt::LeftButton);
    settle();
    // Each command is reduced to an (action, channel) pair so that std::find can compare it with
    // make_pair.
    std::vector<std::pair<dj::UIActionEnum, int>> sent;
    for (const Command& command : engine.commands())
        sent.emplace_back(command.action, command.channel);
    EXPECT_NE(std::find(sent.begin(), sent.end(), std::make_pair(dj::ACTION_sample_play, 1001)), sent.end());
    EXPECT_NE(std::find(sent.begin(), sent.end(), std::make_pair(dj::ACTION_arranger_start, 20000)), sent.end());

    panelReport("A_input;B_deck");
    EXPECT_EQ(shown(window->deck1Form()), QStringList{"input"});
    EXPECT_EQ(shown(window->deck2Form()), QStringList{"deck"});
    // A report naming only deck A still updates the window's visible list: A_deck replaces
    // A_input.
    panelReport("A_deck");
    EXPECT_EQ(shown(window->deck1Form()), QStringList{"deck"});
    EXPECT_TRUE(window->visiblePanels().contains("A_deck"));
    EXPECT_FALSE(window->visiblePanels().contains("A_input"));
}

// ---------------------------------------------------------------- browser extension

TEST_F(MainWindow, BrowserReportTogglesTheDeckRowAndNeverReachesTheViews)
{
    build();
    showAt(1432, 800);
    // The spy records every report the window relays to its views, so the test can check which
    // reports pass through.
    QSignalSpy relayed(window.get(), &dj::view::GUIView::send_audio_property_changed);
    const int mixerHeight = form().central_widget->height();
    const int mixerWidth = form().central_widget->width();
    // A mixer taller than 209 makes the cap to 209 below a real change.
    ASSERT_GT(mixerHeight, 209);

    struct Case {
        int channel;
        double value;
    };
    // Channels 0 and 2, with values 0.0 and 1.0, are each expected to extend the browser. The
    // channel 1 report with -3 that follows restores the normal layout.
    for (const Case& c : {Case{0, 0.0}, Case{2, 1.0}}) {
        SCOPED_TRACE(c.channel);
        engine.report(dj::AUDIO_extend_browser, c.channel, QVariant(c.value));
        settle();
        EXPECT_TRUE(window->browserExtended());
        EXPECT_TRUE(form().Deck1_subwidget->isHidden());
        EXPECT_TRUE(form().Deck2_subwidget->isHidden());
        EXPECT_TRUE(form().equalizer_widget->isHidden());
        // Only the height is capped at 209; the width stays what it was before.
        EXPECT_EQ(form().central_widget->maximumSize(), QSize(mixerWidth, 209));
        EXPECT_EQ(form().all_deck_widget->maximumSize(), QSize(62000, 209));
        EXPECT_LE(form().all_deck_widget->height(), 209);

        engine.report(dj::AUDIO_extend_browser, 1, QVariant(-3));
        settle();
        EXPECT_FALSE(window->browserExtended());
        EXPECT_FALSE(form().Deck1_subwidget->isHidden());
        EXPECT_FALSE(form().Deck2_subwidget->isHidden());
        EXPECT_FALSE(form().equalizer_widget->isHidden());
        // After the restore, both deck widgets' layouts must be enabled again as well as shown.
        EXPECT_TRUE(form().Deck1_widget->layout()->isEnabled());
        EXPECT_TRUE(form().Deck2_widget->layout()->isEnabled());
        EXPECT_EQ(form().central_widget->maximumSize(), QSize(mixerWidth, mixerHeight));
        EXPECT_EQ(form().all_deck_widget->maximumSize(), QSize(62000, mixerHeight));
        EXPECT_TRUE(window->deck1Form().deck->isVisible());
    }
    for (const QList<QVariant>& report : relayed)
        EXPECT_NE(report.at(0).value<dj::AUDIOEnum>(), dj::AUDIO_extend_browser);
    // Exactly one relayed report after the play report proves the spy works, so the earlier
    // absence of extend-browser reports carries weight.
    engine.report(dj::AUDIO_play, 1, QVariant());
    settle();
    EXPECT_EQ(relayed.size(), 1) << "other reports still reach the views";
}

// ---------------------------------------------------------------- show and resize

TEST_F(MainWindow, AShowFromTheProgramAsksOnceForTheEnginesStateARestoreNever)
{
    build();
    showAt(1280, 800);
    // The first show made by the program sends exactly one refresh, with channel 0, value 0 and
    // empty text.
    std::vector<Command> refreshes = engine.commands(dj::ACTION_refresh_ui);
    ASSERT_EQ(refreshes.size(), 1u);
    EXPECT_EQ(refreshes[0].channel, 0);
    EXPECT_EQ(refreshes[0].value.value, 0.0);
    EXPECT_TRUE(refreshes[0].value.text.isEmpty());

    QShowEvent restored;
    // The spontaneous mark is what makes this look like the window system restoring the window,
    // and such a show must send no refresh.
    QSpontaneKeyEvent::setSpontaneous(&restored);
    // Delivered as the window system delivers it (sendEvent would clear the
    // spontaneous mark).
    static_cast<QObject*>(window.get())->event(&restored);
    settle();
    EXPECT_TRUE(engine.commands(dj::ACTION_refresh_ui).empty());

    // A hide followed by a show from the program counts as a new show and asks for the state
    // again.
    window->hide();
    window->show();
    settle();
    EXPECT_EQ(engine.commands(dj::ACTION_refresh_ui).size(), 1u);
}

TEST_F(MainWindow, EveryResizeIsAnnouncedWithTheNewSizeTheFirstOneToo)
{
    build();
    QSignalSpy resizes(window.get(), &resizable_skin_view::send_resize_event);
    showAt(1280, 800);
    // The resize done before the first show is announced too, with the size from showAt.
    ASSERT_EQ(resizes.size(), 1);
    EXPECT_EQ(resizes.at(0), (QList<QVariant>{1280, 800}));
    window->resize(1920, 1000);
    // Later announcements arrive only once the event loop runs, so each one is waited for, up to
    // 120000 ms.
    EXPECT_TRUE(QTest::qWaitFor([&] { return resizes.size() == 2; }, 120000));
    EXPECT_EQ(resizes.size(), 2);
    EXPECT_EQ(resizes.at(1), (QList<QVariant>{1920, 1000}));
    // Going back to the first size is announced again; a repeated size is not skipped.
    window->resize(1280, 800);
    EXPECT_TRUE(QTest::qWaitFor([&] { return resizes.size() == 3; }, 120000));
    EXPECT_EQ(resizes.size(), 3);
    EXPECT_EQ(resizes.at(2), (QList<QVariant>{1280, 800}));
}

// ---------------------------------------------------------------- beat strips

dj::AUDIOBPMResults halfSecondBeats(double from, int count)
{
    // At 120 BPM a beat lasts 0.5 s, so 40 beats from 10.0 cover 10.0 to 29.5 s.
    dj::AUDIOBPMResults grid;
    grid.bpm = 120.0;
    for (int i = 0; i < count; ++i)
        grid.beats.append(dj::BeatInfo{from + 0.5 * i, 120.0f, 1.0f});
    return grid;
}

TEST_F(MainWindow, RhythmViewsDrawBothDecksBeatsOnTheirZonesStrips)
{
    build();
    // A wide window gives the strips room for many beat columns.
    showAt(1920, 1000);
    const Ui_rhythmzone_deck1& zone1 = window->rhythmZone1();
    const Ui_rhythmzone_deck2& zone2 = window->rhythmZone2();
    for (QWidget* strip : {(QWidget*)zone1.cbg_deck1_A, (QWidget*)zone1.cbg_deck1_B, (QWidget*)zone2.cbg_deck2_A,
                           (QWidget*)zone2.cbg_deck2_B})
        EXPECT_TRUE(allBlack(strip->grab().toImage())) << "nothing drawn before any grid";

    engine.report(dj::AUDIO_bpm_results, 1, QVariant::fromValue(halfSecondBeats(10.0, 40)));
    engine.report(dj::AUDIO_bpm_results, 2, QVariant::fromValue(halfSecondBeats(20.0, 6)));
    // Each deck sits 5 ms past its grid's first beat.
    engine.deck(1)->position = 10.005;
    engine.deck(2)->position = 20.005;
    // A song-position report makes the rhythm views read the deck positions and redraw.
    engine.position(dj::AUDIO_song_position, 0, QVariant());
    settle();

    // Deck 1's 40 beats and deck 2's 6 beats, in each zone.
    const size_t deck1Marks = zone1.cbg_deck1_A->beatColumns().size();
    const size_t deck2Marks = zone1.cbg_deck1_B->beatColumns().size();
    EXPECT_GT(deck1Marks, 0u);
    EXPECT_GT(deck2Marks, 0u);
    // Deck 2's grid has only six beats, so no more than six marks can appear.
    EXPECT_LE(deck2Marks, 6u);
    EXPECT_GT(deck1Marks, deck2Marks) << "the A strip carries deck 1's longer grid";
    // Each zone's A strip shows deck 1 and its B strip shows deck 2, so the counts must match
    // across zones.
    EXPECT_EQ(zone2.cbg_deck2_A->beatColumns().size(), deck1Marks);
    EXPECT_EQ(zone2.cbg_deck2_B->beatColumns().size(), deck2Marks);
    for (QWidget* strip : {(QWidget*)zone1.cbg_deck1_A, (QWidget*)zone1.cbg_deck1_B, (QWidget*)zone2.cbg_deck2_A,
                           (QWidget*)zone2.cbg_deck2_B})
        EXPECT_FALSE(allBlack(strip->grab().toImage())) << strip->objectName().toStdString();

    // Deck 1 moves on by a beat: its marks move on both zones' A strips only.
    const double firstColumn = zone1.cbg_deck1_A->beatColumns().front();
    const double otherColumn = zone1.cbg_deck1_B->beatColumns().front();
    // Half a second is one beat at 120 BPM. Deck 1's first column moves left, while deck 2's
    // strips are not expected to change.
    engine.deck(1)->position = 10.505;
    engine.position(dj::AUDIO_song_position, 0, QVariant());
    settle();
    EXPECT_LT(zone1.cbg_deck1_A->beatColumns().front(), firstColumn);
    EXPECT_EQ(zone1.cbg_deck1_A->beatColumns(), zone2.cbg_deck2_A->beatColumns());
    EXPECT_EQ(zone1.cbg_deck1_B->beatColumns().front(), otherColumn);
}

// ---------------------------------------------------------------- status bar and look

TEST_F(MainWindow, StatusBarHoldsTheProgressBarWithTheAlertOverItAndTheTotalsRight)
{
    build();
    showAt(1432, 800);
    QStatusBar* bar = window->statusBar();
    // The window's status bar must be the form's own bar, not one created separately.
    ASSERT_EQ(bar, form().statusBar);
    // Direct children only, so widgets nested deeper do not satisfy the lookups.
    auto* progress = bar->findChild<dj::view::progress_visual*>(QString(), Qt::FindDirectChildrenOnly);
    auto* totals = bar->findChild<dj::view::textzone_total_info*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(progress);
    ASSERT_TRUE(totals);
    auto* alert = progress->findChild<dj::view::textzone_alert*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(alert);

    // The progress bar is the first widget of the bar, stretched 2; the totals
    // sit at the right-hand end.
    EXPECT_LT(progress->geometry().right(), totals->geometry().left());
    // A left edge under 10 pixels places the progress bar first in the bar.
    EXPECT_LT(progress->x(), 10);
    EXPECT_GT(progress->width(), totals->width());
    EXPECT_EQ(progress->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(progress->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(progress->maximumWidth(), QWIDGETSIZE_MAX);
    EXPECT_EQ(totals->maximumWidth(), QWIDGETSIZE_MAX);

    // The alert sits over the progress bar through the bar's own layout: first item, zero margins,
    // so it starts at 0,0 and stretches across.
    auto* overLayout = qobject_cast<QHBoxLayout*>(progress->layout());
    ASSERT_TRUE(overLayout);
    EXPECT_EQ(overLayout->contentsMargins(), QMargins(0, 0, 0, 0));
    EXPECT_EQ(overLayout->indexOf(alert), 0);
    EXPECT_EQ(alert->pos(), QPoint(0, 0));
    EXPECT_EQ(alert->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(alert->maximumWidth(), QWIDGETSIZE_MAX);
}

TEST_F(MainWindow, TheWindowIsBlackFramelessTitledWithThisPlatformsButtons)
{
    build();
    EXPECT_EQ(window->objectName(), QStringLiteral("resizable_skin"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("ORVANE 40"));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    // All three colour groups are checked, so the window stays black even when inactive or
    // disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        EXPECT_EQ(window->palette().color(group, QPalette::Window), QColor(Qt::black));
    // The test expects the mac tool box shown and the windows tool box hidden.
    EXPECT_FALSE(form().mac_tool_box->isHidden());
    EXPECT_TRUE(form().windows_tool_box->isHidden());
    EXPECT_EQ(window->minimumSize(), QSize(1024, 600));
    // The screen's free area, at least the form's minimum.
    const QRect area = window->screen()->availableGeometry();
    EXPECT_EQ(window->geometry().topLeft(), area.topLeft());
    // expandedTo takes the larger value of each dimension: an 800x580 free area gives 1024x600,
    // and a 1366x728 area stays 1366x728.
    EXPECT_EQ(window->size(), area.size().expandedTo(QSize(1024, 600)));
    EXPECT_FALSE(window->isVisible()) << "whoever builds it shows it";
}

// A click on deck 1's play button goes out of the window to the engine's
// entry.
TEST_F(MainWindow, DeckButtonsReachTheEngineThroughTheWindow)
{
    build();
    showAt(1432, 800);
    QTest::mouseClick(window->deck1Form().play_button_deck1, Qt::LeftButton);
    // Deck 2's form also names its button play_button_deck1, so only the channel, 1 or 2, tells
    // the two clicks apart.
    QTest::mouseClick(window->deck2Form().play_button_deck1, Qt::LeftButton);
    settle();
    std::vector<Command> plays = engine.commands(dj::ACTION_play_pause);
    ASSERT_FALSE(plays.empty());
    EXPECT_EQ(plays.front().channel, 1);
    EXPECT_EQ(plays.back().channel, 2);
}

}  // namespace
}  // namespace orvane::test::skin

// The main window with the real engine: the window's panel registry goes to
// the engine and comes back as its panel report, the deck's panel menu
// switches the deck row's panels through the engine, and closing the window
// unloads both decks.
#include "ui/support/views_real_engine.h"

#include "app/base/app_settings.h"
#include "audio/engine/types/panel_info.h"
#include "ui/elements/button_view.h"
#include "ui/elements/panel_view.h"

#include <QtTest/QTest>

namespace {

using dj::view::button_view;
using dj::view::panel_view;
using orvane::test::views::answerNextModal;
using orvane::test::views::pressButton;

// Deck 1's row as the skin lays it out: the four deck panels in one group,
// the two rhythm zones in another.
const char* const kPanels[] = {"1;1;A_deck;1;",          "1;0;A_sampler;1;",
                               "1;0;A_arranger;1;",      "1;0;A_input;1;",
                               "1;1;panel_output_rhythm_A;9;", "1;0;panel_input_rhythm_A;9;"};
// The menu's entries are split by '|', and each pairs a deck panel with a rhythm zone by an
// apostrophe; the last offers A_input or, after '*', A_deck with the input zone, and the test sees
// direct mode pick between them.
const char* const kMenu =
    "test/plain;1;panel_select_menu;A_deck'panel_output_rhythm_A|A_sampler'panel_output_rhythm_A|"
    "A_arranger'panel_output_rhythm_A|A_input*A_deck'panel_input_rhythm_A;;;;;;;;";

// Builds deck 1's panel row over the real engine and puts the direct_mode setting back as it found
// it, because the first test changes it.
class PanelsEngineTest : public orvane::test::views::RealEngineViewsTest {
protected:
    void SetUp() override
    {
        RealEngineViewsTest::SetUp();
        // If the base setup failed, the window may not exist, so nothing below may touch it.
        if (HasFatalFailure())
            return;
        // Saved before any test changes it so that TearDown can restore the global setting.
        savedDirect = dj::global_settings.record.get().direct_mode;
        for (const char* descriptor : kPanels) {
            auto* panel = new panel_view(window.get(), QString::fromUtf8(descriptor));
            // The panels are keyed by get_id, which is the descriptor's third field; shownPanels
            // looks them up under the same key.
            panels[panel->get_id()] = panel;
        }
        // Registered only after all six panels exist, so the registry the engine receives covers
        // the whole row.
        window->registerPanels();
    }
    void TearDown() override
    {
        setDirect(savedDirect);
        RealEngineViewsTest::TearDown();
    }
    static void setDirect(bool on)
    {
        dj::global_settings.record.update([on](dj::cfg_record& r) { r.direct_mode = on; });
    }
    // The names of the panels not hidden, in the order of kPanels.
    QStringList shownPanels() const
    {
        QStringList shown;
        for (const char* descriptor : kPanels) {
            // section(';', 2, 2) takes the third field, so "1;1;A_deck;1;" gives "A_deck".
            const QString name = QString::fromUtf8(descriptor).section(QLatin1Char(';'), 2, 2);
            if (!panels.value(name)->isHidden())
                shown << name;
        }
        return shown;
    }
    // Chooses the menu entry and waits for the engine's panel report on `channel`.
    void choose(button_view* menu, const char* entry, int channel)
    {
        // The count is taken before the click, so the wait below passes only on a new report and
        // not on one left over from an earlier choice.
        const long before = reportCount(dj::AUDIO_panel, channel);
        // The popup is modal and would block the click, so its answer must be queued before the
        // click is sent.
        answerNextModal([entry](QWidget* popup) { EXPECT_TRUE(pressButton(popup, QString::fromUtf8(entry))); });
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->rect().center());
        // The limit of 120000 ms leaves the real engine time to switch the deck mode.
        ASSERT_TRUE(QTest::qWaitFor([&] { return reportCount(dj::AUDIO_panel, channel) > before; }, 120000));
        // Lets events queued by the report run before the caller inspects the panels.
        QCoreApplication::processEvents();
    }
    int deckMode(int id)
    {
        return onDeck<int>(id, [](dj::audio::BassStream& d) { return int(d.getDeckMode()); });
    }

    QHash<QString, panel_view*> panels;
    bool savedDirect = false;
};

TEST_F(PanelsEngineTest, TheRegistryComesBackAndTheDeckMenuSwitchesTheRowsPanels)
{
    // At the start only the panels whose second descriptor field is 1 are shown.
    ASSERT_EQ(shownPanels(), QStringList({"A_deck", "panel_output_rhythm_A"}));
    window->updatePanels();
    // The registry goes out on channel 0, and the engine's report comes back on that channel.
    ASSERT_TRUE(waitForReport(dj::AUDIO_panel, 0));
    const auto& relayed = window->relayedProperties;
    // relayedProperties keeps the reports the window passed on to its views; the registry is the
    // AUDIO_panel one among them.
    const auto registry = std::find_if(relayed.begin(), relayed.end(),
                                       [](const auto& r) { return r.code == dj::AUDIO_panel; });
    ASSERT_NE(registry, relayed.end());
    const auto info = registry->value.template value<dj::Panel_info>();
    // An empty name marks a registry report that asks for no switch.
    EXPECT_TRUE(info.name.isEmpty());
    EXPECT_EQ(info.visible, QStringList({"A_deck", "panel_output_rhythm_A"}));
    EXPECT_EQ(shownPanels(), QStringList({"A_deck", "panel_output_rhythm_A"})) << "nothing switched";

    auto* menu = new button_view(window.get(), QString::fromUtf8(kMenu));
    menu->setGeometry(10, 10, 40, 20);
    window->show();

    // Each menu entry's report arrives on its own channel, which choose waits on.
    choose(menu, "Sampler", 1000);
    EXPECT_EQ(shownPanels(), QStringList({"A_sampler", "panel_output_rhythm_A"}));
    // The window's own list puts the newly shown A_sampler after the rhythm zone, whereas
    // shownPanels follows the order of kPanels.
    EXPECT_EQ(window->visiblePanels(), QStringList({"panel_output_rhythm_A", "A_sampler"}));
    EXPECT_EQ(deckMode(1), dj::DECKMODE_sampler);

    // With direct_mode off, External Source shows A_input beside the output zone; with it on
    // (below), it keeps A_deck and switches to the input zone.
    setDirect(false);
    choose(menu, "External Source", 100000);
    EXPECT_EQ(shownPanels(), QStringList({"A_input", "panel_output_rhythm_A"}));
    EXPECT_EQ(deckMode(1), dj::DECKMODE_external_source);

    setDirect(true);
    choose(menu, "Sequencer", 10000);
    EXPECT_EQ(shownPanels(), QStringList({"A_arranger", "panel_output_rhythm_A"}));
    choose(menu, "External Source", 100000);
    EXPECT_EQ(shownPanels(), QStringList({"A_deck", "panel_input_rhythm_A"})) << "direct recording's side";

    // Track Player brings back the starting row, and both decks, not only deck 1, report track
    // player mode.
    choose(menu, "Track Player", 100);
    EXPECT_EQ(shownPanels(), QStringList({"A_deck", "panel_output_rhythm_A"}));
    EXPECT_EQ(deckMode(1), dj::DECKMODE_track_player);
    EXPECT_EQ(deckMode(2), dj::DECKMODE_track_player);
}

TEST_F(PanelsEngineTest, ClosingTheWindowUnloadsBothDecks)
{
    // Both decks get a loaded track first, so that the unload reports can only come from closing
    // the window.
    const QString track = wavFile(QStringLiteral("close.wav"));
    for (int id : {1, 2}) {
        emit window->send_ui_action(dj::ACTION_load, id, orvane::test::engine::textValue(track));
        ASSERT_TRUE(waitForReport(dj::AUDIO_track_loaded, id));
    }
    window->show();
    // Closing raises a modal box, so the Ok answer is queued before close is called.
    answerNextModal([](QWidget* box) { EXPECT_TRUE(pressButton(box, QStringLiteral("Ok"))); });
    window->close();
    for (int id : {1, 2})
        ASSERT_TRUE(waitForReport(dj::AUDIO_track_unloaded, id)) << id;
    for (int id : {1, 2})
        EXPECT_FALSE(onDeck<bool>(id, [](dj::audio::BassStream& d) { return d.isTrackLoaded(); })) << id;
}

}  // namespace

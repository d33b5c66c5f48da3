// The panel, view, controller-condition, status and application commands
// through the engine's command entry: deck modes and line inputs switched by
// the panel channels, the visible list computed from panel names (also after
// the window deleted its panels), the macro FX panel, the echoes to the
// views, the full re-announcement for new views, the four condition slots,
// the save dialog's answers and the close of the application.
#include "engine_commands_fixture.h"

#include "app/base/settings_manager.h"
#include "audio/engine/io/input_stream.h"
#include "audio/engine/types/audio_record.h"
#include "audio/engine/types/effect_limit_info.h"
#include "audio/engine/types/panel_info.h"
#include "controllers/types/console_conditions.h"
#include "support/debug_lines.h"
#include "ui/elements/panel_view.h"

#include <QtCore/QMutexLocker>
#include <QtWidgets/QWidget>

#include <optional>

namespace orvane::test::engine {
namespace {

using dj::audio::AudioElement_DeckB;
using dj::audio::BassMicStream;

// Channel count of the recording device given to cardWithRoutes; four covers both stereo line
// inputs, which start at channels 0 and 2 in the routes of SetUp.
constexpr int kMicChannels = 4;

// One AUDIO_panel property emission reduced to what the tests compare: its channel, and the name
// and visible list of the Panel_info it carries.
struct PanelReport {
    int channel;
    QString name;
    QStringList visible;
};

// Restores the direct recording switch of the record settings.
class DirectRecording {
public:
    // Saves the direct_mode value found at construction so the destructor can put it back,
    // whatever set() wrote in between.
    DirectRecording() : m_saved(dj::global_settings.record.get().direct_mode) {}
    ~DirectRecording() { set(m_saved); }
    // Writes the flag through global_settings.record.update, so the engine reads it the next time
    // it handles a command; rows of the mode table call this before each command.
    static void set(bool on)
    {
        dj::global_settings.record.update([on](dj::cfg_record& r) { r.direct_mode = on; });
    }

private:
    // The direct_mode value at construction, restored by the destructor.
    bool m_saved;
};

// Builds a string control value whose extra carries a Panel_info; steps without a registry send a
// default one, and the expectations of the visible-list test show the engine then keeps the
// registry it already had.
dj::control_value panelText(const QString& text, const dj::Panel_info& info = {})
{
    dj::control_value value;
    value.kind = dj::VALUE_string;
    value.text = text;
    value.extra = QVariant::fromValue(info);
    return value;
}

// An engine over scripted decks with "Card A" as Master output and a line
// input routed into each deck (its recording device's channels 0-1 to deck
// 1, 2-3 to deck 2), the outputs open.
class PanelCommandsTest : public EngineOutputsTest {
protected:
    // The log is emptied last so each test sees only emissions its own commands cause, not those
    // of opening the outputs.
    void SetUp() override
    {
        EngineOutputsTest::SetUp();
        cardWithRoutes(2, {{AudioElement_Master, 0}, {AudioElement_DeckA, 0, true}, {AudioElement_DeckB, 2, true}},
                       kMicChannels);
        makeEngine();
        openOutputs();
        // Two input streams, one for each deck route marked true above, must exist before any test
        // reads inputsPlaying().
        inEngine([this] { ASSERT_EQ(engine->inputStreams().size(), 2); });
        log.take();
    }

    // Every command goes through received_ui_action on the engine thread, the same entry the views
    // use, rather than calling deck methods directly.
    void command(dj::UIActionEnum action, int channel, dj::control_value value = {})
    {
        inEngine([&] { engine->received_ui_action(action, channel, value); });
    }
    // Both decks' modes, with their line inputs playing only in external-source mode.
    void setModes(dj::UIPanelDeckMode first, dj::UIPanelDeckMode second)
    {
        inEngine([&] {
            const dj::UIPanelDeckMode modes[] = {first, second};
            for (int i = 0; i < 2; ++i) {
                decks[std::size_t(i)]->setDeckMode(modes[i]);
                engine->enableInputForDeck(i, modes[i] == dj::DECKMODE_external_source);
            }
        });
        log.take();
    }
    // Returned as int to compare against Row::after and the deck's getDeckMode() result.
    std::array<int, 2> modes()
    {
        std::array<int, 2> out{};
        inEngine([&] {
            for (std::size_t i = 0; i < 2; ++i)
                out[i] = decks[i]->getDeckMode();
        });
        return out;
    }
    // Whether the line input of each deck plays.
    std::array<bool, 2> inputsPlaying()
    {
        std::array<bool, 2> out{};
        inEngine([&] {
            for (BassMicStream* input : engine->inputStreams())
                out[input->route().type == AudioElement_DeckB ? 1 : 0] = input->isRecording();
        });
        return out;
    }
    // Takes the AUDIO_panel property emissions out of the log, so a second call sees only later
    // ones.
    std::vector<PanelReport> panelReports()
    {
        std::vector<PanelReport> out;
        for (const Emission& e : log.take("property", dj::AUDIO_panel)) {
            const auto info = e.value.value<dj::Panel_info>();
            out.push_back({e.channel, info.name, info.visible});
        }
        return out;
    }
    // The one AUDIO_panel report of the last command.
    std::optional<PanelReport> onlyPanelReport()
    {
        std::vector<PanelReport> reports = panelReports();
        EXPECT_EQ(reports.size(), 1u);
        return reports.size() == 1 ? std::optional(reports[0]) : std::nullopt;
    }
    // Reads the engine's macro FX state of a 0-based bank on the engine thread; deck channel 1
    // maps to bank 0 and channel 2 to bank 1 in the macro test.
    bool macroFxMode(int bank)
    {
        bool on = false;
        inEngine([&] { on = engine->macroFxMode(bank); });
        return on;
    }
    // The active flags of the effects in slots 1 to 3 of the bank, on both decks.
    std::vector<bool> slotEffectsActive(int bank)
    {
        std::vector<bool> out;
        inEngine([&] {
            for (ScriptedDeck* deck : decks) {
                const auto& order = deck->effectOrder[std::size_t(bank)];
                for (int slot = 0; slot < 3 && slot < order.size(); ++slot)
                    out.push_back(deck->bankEffects[std::size_t(bank)][order[slot]].descriptor.active);
            }
        });
        return out;
    }

    // Being a fixture member, it restores direct recording after every test, so the rows that call
    // DirectRecording::set leave no trace in later tests.
    DirectRecording direct;
};

// From the rows: a menu on deck channel n turns a track player or sampler into external source and
// reports the fourth '|' part on n*100000, and turns external source back into a track player
// reporting the first part on n*100. A show_panel channel picks deck and mode by range, 100-299
// track, 1000-2999 sampler, 10000-29999 sequencer, 100000-299999 input, with deck 1 below 200,
// 2000, 20000 and 200000.
TEST_F(PanelCommandsTest, PanelChannelsSwitchDeckModesAndLineInputs)
{
    using dj::DECKMODE_external_source;
    using dj::DECKMODE_sampler;
    using dj::DECKMODE_sequencer;
    using dj::DECKMODE_track_player;
    const auto track = DECKMODE_track_player;
    const auto input = DECKMODE_external_source;
    // before is the state setModes installs, after and inputs the state the command must leave,
    // and reportChannel/reportName the single AUDIO_panel report; e.g. row 4 on deck 2 reports
    // "I*J" split at '*' to "J" because direct recording is on, on channel 2*100000.
    const struct Row {
        const char* what;
        dj::UIActionEnum action;
        int channel;
        const char* text;
        bool direct;
        std::array<dj::UIPanelDeckMode, 2> before;
        std::array<int, 2> after;
        std::array<bool, 2> inputs;
        int reportChannel;
        const char* reportName;
    } rows[] = {
        {"menu, track player: the fourth expression", dj::ACTION_panel_select_menu, 1, "T|S|Q|I", false,
         {track, track}, {input, track}, {true, false}, 100000, "I"},
        {"menu, external source: the first expression", dj::ACTION_panel_select_menu, 1, "T|S|Q|I", false,
         {input, track}, {track, track}, {false, false}, 100, "T"},
        {"menu, fewer than four: the whole text", dj::ACTION_panel_select_menu, 1, "T|S", false,
         {track, track}, {input, track}, {true, false}, 100000, "T|S"},
        {"menu, deck 2, sampler: the fourth, then its direct-recording side", dj::ACTION_panel_select_menu, 2,
         "T|S|Q|I*J", true, {track, DECKMODE_sampler}, {track, input}, {false, true}, 200000, "J"},
        {"menu, external source, empty first part", dj::ACTION_panel_select_menu, 2, "|S|Q|I", false,
         {track, input}, {track, track}, {false, false}, 200, ""},
        {"input panel, direct recording on", dj::ACTION_show_panel, 150000, "A*B", true, {track, track},
         {input, track}, {true, false}, 150000, "B"},
        {"input panel, direct recording off", dj::ACTION_show_panel, 150000, "A*B", false, {track, track},
         {input, track}, {true, false}, 150000, "A"},
        {"deck channel: the text unchanged", dj::ACTION_show_panel, 1, "A*B", true, {track, track},
         {track, track}, {false, false}, 1, "A*B"},
        {"sampler panel of deck 2", dj::ACTION_show_panel, 2000, "S", false, {track, input},
         {track, DECKMODE_sampler}, {false, false}, 2000, "S"},
        {"sequencer panel of deck 1", dj::ACTION_show_panel, 19999, "Q", false, {input, input},
         {DECKMODE_sequencer, input}, {false, true}, 19999, "Q"},
        {"track panel of deck 2", dj::ACTION_show_panel, 299, "T", false, {input, DECKMODE_sequencer},
         {input, track}, {true, false}, 299, "T"},
        {"input panel of deck 2", dj::ACTION_show_panel, 299999, "I", false, {track, track},
         {track, input}, {false, true}, 299999, "I"},
        {"the macro actions on a panel channel", dj::ACTION_enable_macro_fx_panel, 1000, "S", false,
         {track, track}, {DECKMODE_sampler, track}, {false, false}, 1000, "S"},
    };
    // Each row sets direct recording and both modes itself, so rows do not depend on the one
    // before.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        DirectRecording::set(row.direct);
        setModes(row.before[0], row.before[1]);
        command(row.action, row.channel, panelText(QString::fromUtf8(row.text)));
        EXPECT_EQ(modes(), row.after);
        EXPECT_EQ(inputsPlaying(), row.inputs);
        const std::optional<PanelReport> report = onlyPanelReport();
        ASSERT_TRUE(report);
        EXPECT_EQ(report->channel, row.reportChannel);
        EXPECT_EQ(report->name, QString::fromUtf8(row.reportName));
        // Not even the macro action on panel channel 1000 sends a macro FX report; there it
        // behaves as a panel switch to deck 1's sampler.
        EXPECT_TRUE(log.take("property", dj::AUDIO_macro_fx_panel).empty());
    }
    // Bank 0 stays off, so the macro row on channel 1000 did not reach the macro FX mode.
    EXPECT_FALSE(macroFxMode(0));
}

// The starting modes differ on each deck and from the default, so a channel wrongly taken as in
// range would show up as a changed mode or a stopped input.
TEST_F(PanelCommandsTest, ChannelsOutsideThePanelRangesChangeNoModeAndStillReport)
{
    setModes(dj::DECKMODE_sampler, dj::DECKMODE_external_source);
    // Each value sits just outside a range of the mode table (99/300, 999/3000, 9999/30000,
    // 99999/300000) or is zero, negative, past the deck count or past deck 2's input range; 350000
    // is 150000 moved to a deck that does not exist.
    for (int channel : {0, -1, 3, 99, 300, 999, 3000, 9999, 30000, 99999, 300000, 350000}) {
        SCOPED_TRACE(channel);
        command(dj::ACTION_show_panel, channel, panelText(QStringLiteral("X*Y")));
        EXPECT_EQ(modes(), (std::array<int, 2>{dj::DECKMODE_sampler, dj::DECKMODE_external_source}));
        EXPECT_EQ(inputsPlaying(), (std::array<bool, 2>{false, true}));
        const std::optional<PanelReport> report = onlyPanelReport();
        ASSERT_TRUE(report);
        EXPECT_EQ(report->channel, channel);
        // Out of range the text is reported whole, without the '*' split the input range applies.
        EXPECT_EQ(report->name, QStringLiteral("X*Y"));
    }
}

// Channel 1 addresses bank 0 and channel 2 bank 1; toggle flips the bank, enable sets it and
// disable clears it, and each step sends the macro FX report before the panel report on the same
// channel.
TEST_F(PanelCommandsTest, MacroFxPanelActionsSwitchTheBankAndItsEffects)
{
    const struct {
        dj::UIActionEnum action;
        int channel;
        bool bank0;
        bool bank1;
    } steps[] = {
        {dj::ACTION_toggle_macro_fx_panel, 2, false, true},  // bank 1 switched on
        {dj::ACTION_toggle_macro_fx_panel, 2, false, false},
        {dj::ACTION_enable_macro_fx_panel, 1, true, false},
        {dj::ACTION_enable_macro_fx_panel, 1, true, false},  // stays on, reported again
        {dj::ACTION_disable_macro_fx_panel, 1, false, false},
        {dj::ACTION_disable_macro_fx_panel, 2, false, false},
    };
    for (const auto& step : steps) {
        // The action is printed as its enum number.
        SCOPED_TRACE(std::to_string(step.action) + " on " + std::to_string(step.channel));
        command(step.action, step.channel, panelText(QStringLiteral("fx")));
        const std::vector<Emission> sent = log.take();
        // Only the two codes this test checks are kept, in the order they were sent; other
        // emissions are ignored.
        std::vector<std::pair<int, int>> order;  // code, channel
        for (const Emission& e : sent) {
            if (e.code == dj::AUDIO_macro_fx_panel || e.code == dj::AUDIO_panel)
                order.emplace_back(e.code, e.channel);
        }
        EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{dj::AUDIO_macro_fx_panel, step.channel},
                                                           {dj::AUDIO_panel, step.channel}}));
        // The new state of the addressed bank, which both the macro FX payload and the slot
        // effects must match.
        const bool on = step.channel == 1 ? step.bank0 : step.bank1;
        for (const Emission& e : sent) {
            if (e.code == dj::AUDIO_macro_fx_panel) {
                EXPECT_EQ(e.value, QVariant(on));
            }
        }
        EXPECT_EQ(macroFxMode(0), step.bank0);
        EXPECT_EQ(macroFxMode(1), step.bank1);
        // toggleMacroMode switched the bank's slot effects on both decks.
        EXPECT_EQ(slotEffectsActive(step.channel - 1), std::vector<bool>(6, on));
    }
    // Macro actions on deck channels 1 and 2 leave both decks in their default track-player mode,
    // unlike the same action on panel channel 1000.
    EXPECT_EQ(modes(), (std::array<int, 2>{dj::DECKMODE_track_player, dj::DECKMODE_track_player}));
}

TEST_F(PanelCommandsTest, APanelInfoWithAVisibleListReplacesThePanelState)
{
    // Parent of every widget made below; the unique_ptrs are declared after it and so are
    // destroyed first.
    QWidget owner;
    std::vector<std::unique_ptr<QWidget>> widgets;
    // Makes one new widget per name and a table from each name to its widgets, the form
    // Panel_info::widgets takes.
    const auto widgetsFor = [&](const QStringList& names) {
        QHash<QString, QList<QWidget*>> table;
        for (const QString& name : names) {
            widgets.push_back(std::make_unique<QWidget>(&owner));
            table[name].append(widgets.back().get());
        }
        return table;
    };
    dj::Panel_info registry;
    registry.visible = {"A", "P"};
    registry.widgets = widgetsFor({"A", "B", "P"});
    // A and B share group 1, so showing one hides the other, as step 1 shows; P is alone in group
    // -1.
    registry.groups = {{1, {"A", "B"}}, {-1, {"P"}}};

    const struct {
        const char* text;
        std::optional<dj::Panel_info> info;
        QStringList visible;
    } steps[] = {
        {"B", registry, {"P", "B"}},          // the registry first, then B hides its mate A
        {"A ^ P", std::nullopt, {"P", "A"}},  // the registry kept: A was hidden, so A shows
        {"Q", std::nullopt, {"P", "A"}},      // no widgets for Q
        {"Q", dj::Panel_info{QString(), {"Z"}, widgetsFor({"Q"}), {}}, {"Z", "Q"}},  // replaced
        {"A", std::nullopt, {"Z", "Q"}},      // A is no longer registered
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.text);
        // value_or sends an empty Panel_info for the steps without one.
        command(dj::ACTION_show_panel, 0, panelText(QString::fromUtf8(step.text), step.info.value_or(dj::Panel_info{})));
        const std::optional<PanelReport> report = onlyPanelReport();
        ASSERT_TRUE(report);
        EXPECT_EQ(report->channel, 0);
        // The report's name is the text as sent, with no splitting on channel 0.
        EXPECT_EQ(report->name, QString::fromUtf8(step.text));
        EXPECT_EQ(report->visible, step.visible);
    }
}

// The main window's panels are deleted (as a skin change deletes them) while
// the engine still holds their pointers; the engine computes from names and
// never reads them (AddressSanitizer would stop a read of freed memory).
TEST_F(PanelCommandsTest, DeletedPanelWidgetsAreNeverRead)
{
    // The window owns every panel_view created below, so resetting it deletes them all.
    auto window = std::make_unique<QWidget>();
    dj::Panel_info registry;
    // Each descriptor is parsed by panel_view; the loop reads back its id, group id and hidden
    // state to build the registry the main window would send.
    const char* descriptors[] = {"1;1;A_deck;1;", "1;0;A_sampler;1;", "1;0;A_input;1;", "1;1;rhythm_A;-1;"};
    for (const char* descriptor : descriptors) {
        auto* panel = new dj::view::panel_view(window.get(), QString::fromUtf8(descriptor));
        registry.widgets[panel->get_id()].append(panel);
        registry.groups[panel->get_group_id()].append(panel->get_id());
        if (!panel->isHidden())
            registry.visible.append(panel->get_id());
    }
    command(dj::ACTION_show_panel, 0, panelText(QString(), registry));
    // Only the panels not hidden after parsing start in the visible list.
    ASSERT_EQ(onlyPanelReport()->visible, QStringList({"A_deck", "rhythm_A"}));

    // From here the registry held by the engine points at deleted widgets.
    window.reset();
    // Channel 1000 also switches deck 1 to the sampler; the text names two panels separated by
    // ';'.
    command(dj::ACTION_show_panel, 1000, panelText(QStringLiteral("A_sampler;rhythm_A")));
    const std::optional<PanelReport> report = onlyPanelReport();
    ASSERT_TRUE(report);
    // A_deck drops out and A_sampler is appended after rhythm_A, a result the engine can reach
    // only from names and groups.
    EXPECT_EQ(report->visible, QStringList({"rhythm_A", "A_sampler"}));
    EXPECT_EQ(modes()[0], dj::DECKMODE_sampler);
}

TEST_F(PanelCommandsTest, EchoesComeBackToTheViews)
{
    // Builds a control value with kind, number, pressed flag and optional text, the fields these
    // actions read.
    const auto value = [](int kind, double number, bool pressed, const QString& text = {}) {
        dj::control_value v;
        v.kind = kind;
        v.value = number;
        v.pressed = pressed;
        v.text = text;
        return v;
    };
    // Zoom is echoed as the whole control value, so every field set here must come back unchanged.
    const dj::control_value zoom = value(dj::VALUE_increment, 2.5, true, QStringLiteral("z"));
    const struct {
        dj::UIActionEnum action;
        int channel;
        dj::control_value value;
        dj::AUDIOEnum property;
        int reportChannel;
        QVariant payload;
    } rows[] = {
        {dj::ACTION_zoom, 2, zoom, dj::AUDIO_zoom, 2, QVariant::fromValue(zoom)},
        {dj::ACTION_browser_up_down, 1, value(dj::VALUE_increment, 0, true), dj::AUDIO_browser_up_down, 1, 1},
        {dj::ACTION_browser_up_down, 1, value(dj::VALUE_set, 1, true), dj::AUDIO_browser_up_down, 1, -1},
        {dj::ACTION_browser_up_down, 0, value(dj::VALUE_decrement, 0, true), dj::AUDIO_browser_up_down, 0, -1},
        {dj::ACTION_browser_folder_files, 0, value(dj::VALUE_set, 1, true), dj::AUDIO_browser_folder_files, 0, 1.0},
        {dj::ACTION_browser_folder_files, 0, value(dj::VALUE_set, 1, false), dj::AUDIO_browser_folder_files, 0, 3.0},
        {dj::ACTION_browser_load_deck, 2, value(dj::VALUE_set, 7, true), dj::AUDIO_browser_load_deck, 2, 2},
        {dj::ACTION_midi_signal, 2, value(dj::VALUE_set, 5, true), dj::AUDIO_midi_signal, 0, 0},
        {dj::ACTION_update_tracks_indexes, 1, value(dj::VALUE_string, 0, true, QStringLiteral("3;4")),
         dj::AUDIO_update_tracks_indexes, 1, QStringLiteral("3;4")},
        {dj::ACTION_extend_browser, 1, value(dj::VALUE_set, 9, true), dj::AUDIO_extend_browser, 1, 0},
        {dj::ACTION_shift_cue_panel, 2, value(dj::VALUE_decrement, 0, true), dj::AUDIO_shift_cue_panel, 2, -1},
        {dj::ACTION_shift_cue_panel, 2, value(dj::VALUE_reset, 0, true), dj::AUDIO_shift_cue_panel, 2, 1},
        {dj::ACTION_scan_files_finished, 0, value(dj::VALUE_string, 0, true, QStringLiteral("done")),
         dj::AUDIO_scan_files_finished, 0, QStringLiteral("done")},
        {dj::ACTION_tags_to_read_number, 0, value(dj::VALUE_string, 0, true, QStringLiteral("12")),
         dj::AUDIO_tags_to_read_number, 0, QStringLiteral("12")},
        {dj::ACTION_browser_load_deck_or_expand, 1, value(dj::VALUE_set, 4, true),
         dj::AUDIO_browser_load_deck_or_expand, 1, 4.0},
        {dj::ACTION_browser_toggle_folder_or_files, 2, value(dj::VALUE_set, 0.5, false),
         dj::AUDIO_browser_toggle_folder_or_files, 2, 0.5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.action) + " on " + std::to_string(row.channel));
        command(row.action, row.channel, row.value);
        const std::vector<Emission> sent = log.take();
        // Each of these actions sends exactly one emission.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].signal, "property");
        EXPECT_EQ(sent[0].code, row.property);
        EXPECT_EQ(sent[0].channel, row.reportChannel);
        // The type is checked apart from the value so an int payload cannot pass for a double one
        // of equal value, e.g. 1 against 1.0 in the folder-files rows.
        EXPECT_EQ(sent[0].value.metaType(), row.payload.metaType());
        EXPECT_EQ(sent[0].value, row.payload);
    }

    // The status text is not echoed as a property but sent once as a message error on channel 0.
    command(dj::ACTION_midi_status, 1, value(dj::VALUE_string, 0, true, QStringLiteral("Console connected")));
    const std::vector<Emission> sent = log.take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].signal, "error");
    EXPECT_EQ(sent[0].code, dj::DJERROR_message);
    EXPECT_EQ(sent[0].channel, 0);
    EXPECT_EQ(sent[0].value.value<dj::UIDJError>(),
              (dj::UIDJError{dj::DJERROR_message, QStringLiteral("Console connected"), 20, 0}));
}

// The slots are shared with the controller input threads; each test leaves them off.
class ConditionSlots {
public:
    // Clearing on both construction and destruction makes a test start and end with all four slots
    // at -1, the off value.
    ConditionSlots() { clear(); }
    ~ConditionSlots() { clear(); }
    // Reads the slots under the shared mutex, copying only each value.
    static std::array<int, 4> values()
    {
        QMutexLocker lock(&dj::Console_conditions.mutex);
        std::array<int, 4> out{};
        for (std::size_t i = 0; i < 4; ++i)
            out[i] = dj::Console_conditions.conditions[i].value;
        return out;
    }

private:
    // -1 is the value every slot returns to when it is off.
    static void clear()
    {
        QMutexLocker lock(&dj::Console_conditions.mutex);
        for (auto& slot : dj::Console_conditions.conditions)
            slot.value = -1;
    }
};

// From the table: a press puts the truncated value in the slot (3.7 gives 3), pressing the same
// value again clears it, another value replaces it, and any release clears it. The reset rows give
// 1 from -1 or -4 and clear a slot holding 0.
TEST_F(PanelCommandsTest, ConditionsHoldWhileTheirControlIsHeld)
{
    ConditionSlots held;
    const auto press = [](int kind, double number, bool pressed) {
        dj::control_value v;
        v.kind = kind;
        v.value = number;
        v.pressed = pressed;
        return v;
    };
    const struct {
        dj::UIActionEnum action;
        dj::control_value value;
        std::array<int, 4> after;
    } steps[] = {
        {dj::ACTION_condition_two, press(dj::VALUE_set, 3.0, true), {-1, 3, -1, -1}},
        {dj::ACTION_condition_two, press(dj::VALUE_set, 3.0, true), {-1, -1, -1, -1}},   // again: cleared
        {dj::ACTION_condition_two, press(dj::VALUE_set, 3.7, true), {-1, 3, -1, -1}},    // truncated
        {dj::ACTION_condition_two, press(dj::VALUE_auto, 5.0, true), {-1, 5, -1, -1}},   // another value
        {dj::ACTION_condition_two, press(dj::VALUE_set, 5.0, false), {-1, -1, -1, -1}},  // release
        {dj::ACTION_condition_two, press(dj::VALUE_set, 7.0, false), {-1, -1, -1, -1}},  // any release
        {dj::ACTION_condition_one, press(dj::VALUE_reset, 9.0, true), {1, -1, -1, -1}},
        {dj::ACTION_condition_one, press(dj::VALUE_reset, 9.0, true), {-1, -1, -1, -1}},
        {dj::ACTION_condition_four, press(dj::VALUE_set, 0.0, true), {-1, -1, -1, 0}},
        {dj::ACTION_condition_four, press(dj::VALUE_reset, 0.0, true), {-1, -1, -1, -1}},  // 0 is not below 0
        {dj::ACTION_condition_three, press(dj::VALUE_set, -4.0, true), {-1, -1, -4, -1}},
        {dj::ACTION_condition_three, press(dj::VALUE_reset, 0.0, true), {-1, -1, 1, -1}},
        {dj::ACTION_condition_three, press(dj::VALUE_reset, 0.0, false), {-1, -1, -1, -1}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::to_string(step.action) + " " + std::to_string(step.value.value));
        // Collects the debug lines written while the step runs; each step must print one line
        // naming the slot and its new value.
        orvane::test::DebugLines lines;
        command(step.action, 0, step.value);
        EXPECT_EQ(ConditionSlots::values(), step.after);
        // Relies on the four condition actions being consecutive in the enum from condition_one,
        // so n runs from 1 to 4.
        const int n = step.action - dj::ACTION_condition_one + 1;
        EXPECT_EQ(lines.lines(), QStringList(QStringLiteral("Condition%1: %2").arg(n).arg(step.after[std::size_t(n - 1)])));
        // Conditions send nothing to the views.
        EXPECT_TRUE(log.take().empty());
    }
}

// The save dialog's answers that change nothing.
TEST_F(PanelCommandsTest, EncodeStartAnswersOneReportsAndOthersDoNothing)
{
    // Only answer 1 sends anything: one AUDIO_record report with an empty path and 0; 7, -1 and 4
    // send nothing.
    for (int answer : {1, 7, -1, 4}) {
        SCOPED_TRACE(answer);
        dj::control_value value;
        // The answer travels in extra, not in the value field.
        value.extra = answer;
        command(dj::ACTION_encode_start, 0, value);
        const std::vector<Emission> sent = log.take();
        if (answer != 1) {
            EXPECT_TRUE(sent.empty());
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].code, dj::AUDIO_record);
        EXPECT_EQ(sent[0].channel, 0);
        EXPECT_EQ(sent[0].value.value<dj::AudioRecord>(), (dj::AudioRecord{QString(), 0}));
    }
    // No answer started the recorder's thread.
    inEngine([this] { EXPECT_FALSE(engine->recorder().isThreadRunning()); });
}

// Real decks with their sample slots, sequencers and effect banks.
class RealDeckCommandsTest : public EngineCommandsTest {};

TEST_F(RealDeckCommandsTest, RefreshAnnouncesTheWholeStateInOrder)
{
    // Makes deck 2 the active deck, which the refresh must announce first.
    command(dj::ACTION_select, 2, pressedValue(1.0));
    dj::settings_manager::instance()->set_property(dj::SETTINGS_audio, QStringLiteral("pitch-range"),
                                                  QStringLiteral("3"));
    // Set straight on the decks so the payload checks below can tell deck 1 from deck 2.
    inEngine([this] {
        deck(1)->crossfaderSide = 1;
        deck(2)->crossfaderSide = 2;
        deck(2)->pflSelected = true;
        deck(1)->loopLengthBeats = 8.0;
    });
    log.take();
    command(dj::ACTION_refresh_ui, 0);
    const std::vector<Emission> sent = log.take();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front().code, dj::AUDIO_active_deck);
    EXPECT_EQ(sent.front().channel, 2);

    // The engine's own steps, in order.
    using P = std::pair<int, int>;
    // The properties the engine sends itself, by code and channel, in the order it must send them.
    std::vector<P> expected = {{dj::AUDIO_active_deck, 2},     {dj::AUDIO_master_volume, 0},
                               {dj::AUDIO_mic_volume, 0},      {dj::AUDIO_mic, 0},
                               {dj::AUDIO_crossfader, 0},      {dj::AUDIO_headphone_volume, 0},
                               {dj::AUDIO_headphone_mix, 0},   {dj::AUDIO_bassfader, 0},
                               {dj::AUDIO_mediumfader, 0},     {dj::AUDIO_highfader, 0},
                               {dj::AUDIO_pitch_range, 0},     {dj::AUDIO_pfl_select, 1},
                               {dj::AUDIO_crossfader_source_left, 1}, {dj::AUDIO_pfl_select, 2},
                               {dj::AUDIO_crossfader_source_right, 2}, {dj::AUDIO_scratch_mode, 0},
                               {dj::AUDIO_sync, 1},            {dj::AUDIO_sync, 2},
                               {dj::AUDIO_recording_volume, 0}, {dj::AUDIO_loop_beats, 1},
                               {dj::AUDIO_loop_beats, 2}};
    // Six effect-limit reports per bank, on channels 1 and 2.
    for (int bank = 1; bank <= 2; ++bank)
        expected.insert(expected.end(), 6, P{dj::AUDIO_effect_limits, bank});
    std::vector<P> engineSteps;
    std::vector<std::string> markers;  // the decks' own reports between the steps
    // An emission is an engine step when it is a property whose code appears anywhere in expected;
    // gain, samples and arranger volume reports mark the decks' own output, and consecutive
    // repeats of one marker count once.
    for (const Emission& e : sent) {
        const bool step = std::find_if(expected.begin(), expected.end(),
                                       [&](const P& p) { return p.first == e.code; }) != expected.end();
        if (e.signal == "property" && step) {
            engineSteps.emplace_back(e.code, e.channel);
            markers.push_back("step " + std::to_string(e.code) + "/" + std::to_string(e.channel));
        } else if (e.code == dj::AUDIO_gain || e.code == dj::AUDIO_samples || e.code == dj::AUDIO_arranger_volume) {
            const std::string marker = std::to_string(e.code) + "/" + std::to_string(e.channel);
            if (markers.empty() || markers.back() != marker)
                markers.push_back(marker);
        }
    }
    EXPECT_EQ(engineSteps, expected);
    // Index of the first matching marker, or markers.size() when it is absent, which the second
    // loop below reports as not sent.
    const auto at = [&](const std::string& marker) {
        return std::find(markers.begin(), markers.end(), marker) - markers.begin();
    };
    const std::string gain = std::to_string(dj::AUDIO_gain) + "/";
    const std::string samples = std::to_string(dj::AUDIO_samples) + "/";
    const std::string sequencer = std::to_string(dj::AUDIO_arranger_volume) + "/";
    const std::string sync = "step " + std::to_string(dj::AUDIO_sync) + "/";
    // Deck 1's report, its sync light, deck 2's report, its light, the
    // sample slots of both decks, the sequencers, then the recording volume.
    const std::vector<std::string> order = {"step " + std::to_string(dj::AUDIO_scratch_mode) + "/0",
                                            gain + "1",
                                            sync + "1",
                                            gain + "2",
                                            sync + "2",
                                            samples + "1",
                                            samples + "2",
                                            sequencer + "10000",
                                            sequencer + "20000",
                                            "step " + std::to_string(dj::AUDIO_recording_volume) + "/0"};
    // Each marker must come before the next one in the list.
    for (std::size_t i = 1; i < order.size(); ++i)
        EXPECT_LT(at(order[i - 1]), at(order[i])) << order[i - 1] << " before " << order[i];
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_LT(at(order[i]), std::ptrdiff_t(markers.size())) << order[i] << " sent";

    // Payloads the state above gives.
    for (const Emission& e : sent) {
        // Payload rules: pitch range 3 from the setting, pfl only on deck 2, loop beats 8 on deck
        // 1 and 0 on deck 2, no mic, and each effect limit names bank channel-1 with 0 for a lower
        // limit and 32766 otherwise.
        if (e.code == dj::AUDIO_pitch_range) {
            EXPECT_EQ(e.value, QVariant(3));
        }
        if (e.code == dj::AUDIO_pfl_select) {
            EXPECT_EQ(e.value, QVariant(e.channel == 2));
        }
        if (e.code == dj::AUDIO_loop_beats) {
            EXPECT_EQ(e.value, QVariant(e.channel == 1 ? 8.0 : 0.0));
        }
        if (e.code == dj::AUDIO_mic) {
            EXPECT_EQ(e.value, QVariant(false)) << "no line input";
        }
        if (e.code == dj::AUDIO_effect_limits) {
            const auto info = e.value.value<dj::AUDIOEffectLimitInfo>();
            EXPECT_EQ(info.bank, e.channel - 1);
            EXPECT_EQ(info.value, info.lower ? 0 : 32766);
        }
    }
    // With open outputs the announcement carries no error.
    EXPECT_TRUE(std::none_of(sent.begin(), sent.end(), [](const Emission& e) { return e.signal == "error"; }))
        << "the outputs are open";

    // Without an output mixer the announcement ends with the missing card.
    inEngine([this] { engine->CloseMixers(); });
    log.take();
    command(dj::ACTION_refresh_ui, 0);
    const std::vector<Emission> closed = log.take();
    ASSERT_FALSE(closed.empty());
    EXPECT_EQ(closed.back().signal, "error");
    EXPECT_EQ(closed.back().code, dj::DJERROR_audio_device);
    EXPECT_EQ(closed.back().value.value<dj::UIDJError>(),
              (dj::UIDJError{1, QStringLiteral("No Sound card detected"), 10, 0}));
    EXPECT_EQ(std::count_if(closed.begin(), closed.end(), [](const Emission& e) { return e.signal == "error"; }), 1);
}


TEST_F(RealDeckCommandsTest, CloseUnloadsBothDecksAndStoresTheEffectBanks)
{
    // Both decks get the same generated tone track.
    const QString track = toneMp3("close.mp3", {{3.0, 441.0}});
    load(1, track);
    load(2, track);
    // Deck 1 plays so the close must also stop it.
    command(dj::ACTION_play_pause, 1, pressedValue(1.0));
    dj::control_value place;
    place.kind = dj::VALUE_set;
    place.value = 2;
    place.extra = 5;
    // Selects on channel 2 with value 2 and extra 5; after the close this appears as effect1 of
    // FX-effect-2.
    command(dj::ACTION_effect_select, 2, place);
    dj::settings_manager* settings = dj::settings_manager::instance();
    // FX-effect-2 is not stored before the close, so a stored value afterwards was written by the
    // close.
    ASSERT_TRUE(settings->get_advanced_property(dj::SETTINGS_audio, QStringLiteral("FX-effect-2")).isEmpty());
    for (int id : {1, 2})
        ASSERT_TRUE(onDeck<bool>(id, [](dj::audio::BassStream& d) { return d.isTrackLoaded(); }));

    log.take();
    // Both decks must be unloaded and stopped, each sending one track-unloaded report.
    command(dj::ACTION_close, 0, pressedValue(-1.0));
    for (int id : {1, 2}) {
        EXPECT_FALSE(onDeck<bool>(id, [](dj::audio::BassStream& d) { return d.isTrackLoaded(); })) << id;
        EXPECT_FALSE(playing(id)) << id;
    }
    EXPECT_EQ(log.take("property", dj::AUDIO_track_unloaded).size(), 2u);
    const QMap<QString, QString> bank1 = settings->get_advanced_property(dj::SETTINGS_audio, QStringLiteral("FX-effect-1"));
    const QMap<QString, QString> bank2 = settings->get_advanced_property(dj::SETTINGS_audio, QStringLiteral("FX-effect-2"));
    // Bank 1 is stored as well, though no effect was selected on it.
    EXPECT_FALSE(bank1.isEmpty());
    EXPECT_EQ(bank2.value(QStringLiteral("effect1")), QStringLiteral("5 0 32766"));
}

} // namespace
} // namespace orvane::test::engine

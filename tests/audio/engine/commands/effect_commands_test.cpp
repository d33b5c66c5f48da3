// The effect commands through the engine's command entry on two real decks
// holding the program's master effect list: slot limits, placing and
// browsing effects, a pad's velocity, the macro sweep, the wetness limits,
// commands on channels that name no bank, slot lists damaged by removed
// masters, the slots stored and restored by a new engine, and the window's
// commands coming back as the bank's report.
#include "engine_commands_fixture.h"

#include "app/base/settings_manager.h"
#include "audio/effects/effect_config.h"
#include "audio/engine/types/audio_effects.h"
#include "audio/engine/types/effect_limit_info.h"
#include "controllers/types/velocity_data.h"
#include "ui/elements/gui_view.h"

#include <QtTest/QTest>

namespace orvane::test::engine {
namespace {

using dj::AUDIOEffectLimitInfo;
using dj::audio::BassStream;

// The top of the UI value scale: 16383 is its half (wetness 0.5), and stored upper limits default
// to it.
constexpr double kUiMax = 32766.0;

// `extra` carries the slot, the effect index, a velocity or a signed limit slot, depending on the
// command.
dj::control_value numbered(double number, QVariant extra = {}, int kind = dj::VALUE_set)
{
    dj::control_value v;
    v.kind = kind;
    v.value = number;
    v.extra = std::move(extra);
    return v;
}

class EffectCommandsTest : public EngineCommandsTest {
protected:
    void SetUp() override
    {
        EngineCommandsTest::SetUp();
        // At least seven masters are needed because the tests place effect indices up to 6. The
        // later log.take() drops the start-up reports.
        masters = onDeck<int>(1, [](BassStream& d) { return d.effectCount(0); });
        ASSERT_GE(masters, 7) << "the program's master list";
        log.take();
    }

    // Entry i is the effect index held in slot i + 1; commands name slots from 1.
    QVector<int> order(int id, int bank)
    {
        return onDeck<QVector<int>>(id, [bank](BassStream& d) { return d.effectOrder[std::size_t(bank)]; });
    }
    // bankEffects is indexed by effect index, not by slot.
    dj::AUDIOEffect effect(int id, int bank, int index)
    {
        return onDeck<dj::AUDIOEffect>(
            id, [bank, index](BassStream& d) { return d.bankEffects[std::size_t(bank)][index].descriptor; });
    }
    AudioProperty parameter(int id, int bank, int index, int p)
    {
        return onDeck<AudioProperty>(
            id, [=](BassStream& d) { return d.bankEffects[std::size_t(bank)][index].params[std::size_t(p)]; });
    }
    // The parameter value that a set of `ui` gives the parameter.
    double valueAt(int bank, int index, int p, double ui)
    {
        AudioProperty property = parameter(1, bank, index, p);
        dj::control_value set = numbered(ui);
        // The expected value is the result of a set of `ui` applied to a copy of deck 1's
        // parameter; the deck's own parameter is left alone.
        return dj::getNewAudioPropertyValue(set, &property, -1.0, false);
    }
    double wetness(int id, int bank)
    {
        return onDeck<double>(id, [bank](BassStream& d) { return d.bankWetness[std::size_t(bank)].value; });
    }
    int currentEffect(int id)
    {
        return onDeck<int>(id, [](BassStream& d) { return d.currentEffect(); });
    }
    void setLimit(int bank, int slot, bool lower, double ui)
    {
        // The channel names the bank (bank + 1). A negative slot in `extra` selects the lower
        // limit and a positive one the upper.
        command(dj::ACTION_set_limits_param1, bank + 1, numbered(ui, lower ? -slot : slot));
    }
    // The effect banks' reports taken from the log (the sample slots report
    // on their own while their waveforms are scanned).
    int effectReports()
    {
        int count = 0;
        // The log is drained, so each call counts only the reports since the previous take.
        for (const Emission& e : log.take()) {
            switch (e.code) {
            case dj::AUDIO_effects:
            case dj::AUDIO_effect_limits:
            case dj::AUDIO_wetness_limits:
            case dj::AUDIO_macro_fx_amount:
            case dj::AUDIO_effect_bank_status:
            case dj::AUDIO_effect_bank_wetness:
                ++count;
                break;
            default:
                break;
            }
        }
        return count;
    }
    std::vector<AUDIOEffectLimitInfo> limitsSent(int code = dj::AUDIO_effect_limits)
    {
        std::vector<AUDIOEffectLimitInfo> infos;
        for (const Emission& e : log.take("property", code))
            infos.push_back(e.value.value<AUDIOEffectLimitInfo>());
        return infos;
    }

    int masters = 0;
};

TEST_F(EffectCommandsTest, ParameterCommandsStayWithinTheSlotLimitsOnBothDecks)
{
    // Bank 0, slot 2 is limited to the range 8000–24000.
    setLimit(0, 2, true, 8000.0);
    setLimit(0, 2, false, 24000.0);
    const int slot2 = order(1, 0)[1];
    ASSERT_GT(parameter(1, 0, slot2, 0).max, parameter(1, 0, slot2, 0).min);
    struct Case {
        double sent;
        double expectedUi;
    };
    // 30000 is clamped down to 24000, 100 is raised to 8000, and 12000 passes unchanged.
    for (const Case& c : {Case{30000.0, 24000.0}, Case{100.0, 8000.0}, Case{12000.0, 12000.0}}) {
        log.take();
        command(dj::ACTION_set_effect_param1, 1, numbered(c.sent, 2));
        for (int id : {1, 2})
            EXPECT_NEAR(parameter(id, 0, slot2, 0).value, valueAt(0, slot2, 0, c.expectedUi), 1e-3)
                << c.sent << " deck " << id;
        const std::vector<Emission> sent = log.take("property", dj::AUDIO_effects);
        // Both decks change, but only one AUDIO_effects report goes out, on the bank's channel.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].channel, 1);
    }
    // The other bank and its effects stay as they were.
    EXPECT_EQ(parameter(1, 1, slot2, 0).value, parameter(1, 1, slot2, 0).default_value);
}

TEST_F(EffectCommandsTest, PlacingEffectsInSlots)
{
    const QVector<int> before = order(1, 0);
    // The effect already in the slot: nothing changes, nothing is sent.
    command(dj::ACTION_effect_select, 1, numbered(1, before[0]));
    // Selecting the effect a slot already holds yields no report of any kind.
    EXPECT_EQ(effectReports(), 0);

    command(dj::ACTION_effect_select, 1, numbered(3, 1));  // effect 1 in slots 2 and 3
    // The newly filled slot reports its limits reset to the full 0–32766 range.
    EXPECT_EQ(limitsSent(), (std::vector<AUDIOEffectLimitInfo>{{0, true, 0, 3}, {0, false, 32766, 3}}));
    command(dj::ACTION_enable_effect, 1, numbered(2));
    ASSERT_TRUE(effect(1, 0, 1).active);
    // Effect 1 stays active because slot 3 still holds it. The selection also becomes the current
    // effect, and the current slot becomes 1 (slot 2, counted from 0).
    command(dj::ACTION_effect_select, 1, numbered(2, 5));  // it also sits in slot 3: it keeps running
    for (int id : {1, 2}) {
        EXPECT_TRUE(effect(id, 0, 1).active) << id;
        EXPECT_EQ(order(id, 0)[1], 5) << id;
        EXPECT_EQ(currentEffect(id), 5);
        EXPECT_EQ(onDeck<int>(id, [](BassStream& d) { return d.currentSlot; }), 1);
    }
    command(dj::ACTION_effect_select, 1, numbered(3, 4));  // now it leaves its last slot
    for (int id : {1, 2})
        EXPECT_FALSE(effect(id, 0, 1).active) << id;
    // Checked on deck 2, which shows the change reached both decks.
    EXPECT_EQ(order(2, 0).mid(0, 3), (QVector<int>{before[0], 5, 4}));
    EXPECT_EQ(order(1, 1), before);  // bank 1 untouched
}

TEST_F(EffectCommandsTest, BrowsingSkipsTheSlotEffectsAndWraps)
{
    // The current effect becomes the last one (browsing without placing).
    command(dj::ACTION_effect_select, 1, numbered(0, masters - 2, dj::VALUE_increment));
    EXPECT_EQ(currentEffect(1), masters - 1);
    EXPECT_EQ(order(1, 0).mid(0, 3), (QVector<int>{0, 1, 2}));

    // From masters - 1 the browse wraps to 0, then skips 0, 1 and 2, which sit in slots.
    command(dj::ACTION_browse_effect_1, 1, numbered(0, {}, dj::VALUE_increment));
    for (int id : {1, 2}) {
        EXPECT_EQ(order(id, 0).mid(0, 3), (QVector<int>{3, 1, 2})) << id;  // past 0, 1 and 2 in the slots
        EXPECT_EQ(currentEffect(id), 3);
    }
    command(dj::ACTION_browse_effect, 1, numbered(0, {}, dj::VALUE_decrement));  // 2 and 1 sit in slots
    // 0 is no longer in a slot after the previous browse, so stepping down from 3 lands on it.
    EXPECT_EQ(order(1, 0).mid(0, 3), (QVector<int>{0, 1, 2}));
    command(dj::ACTION_browse_effect, 1, numbered(0, {}, dj::VALUE_decrement));  // wraps below 0
    EXPECT_EQ(order(1, 0)[0], masters - 1);
}

TEST_F(EffectCommandsTest, PadVelocitySetsTheFirstParameterWithinTheSlotLimits)
{
    // Slot 1's upper limit becomes 20000.
    setLimit(0, 1, false, 20000.0);
    const int first = order(1, 0)[0];
    QVariant hard = QVariant::fromValue(dj::velocity_data{true, 30000});
    // A flagged velocity of 30000 both enables the effect and sets its first parameter, clamped to
    // 20000.
    command(dj::ACTION_toggle_effect, 1, numbered(1, hard));
    for (int id : {1, 2}) {
        EXPECT_TRUE(effect(id, 0, first).active) << id;
        EXPECT_NEAR(parameter(id, 0, first, 0).value, valueAt(0, first, 0, 20000.0), 1e-3);
    }
    command(dj::ACTION_toggle_effect, 1, numbered(1, hard));  // off: the parameter stays
    EXPECT_FALSE(effect(1, 0, first).active);
    EXPECT_NEAR(parameter(1, 0, first, 0).value, valueAt(0, first, 0, 20000.0), 1e-3);
    // A velocity without its flag leaves the parameter alone.
    command(dj::ACTION_toggle_effect, 1, numbered(1, QVariant::fromValue(dj::velocity_data{false, 1000})));
    EXPECT_TRUE(effect(1, 0, first).active);
    EXPECT_NEAR(parameter(1, 0, first, 0).value, valueAt(0, first, 0, 20000.0), 1e-3);
    command(dj::ACTION_toggle_effect, 1, numbered(1));
    // After switching it off, a flagged velocity of 10000 lies inside the limits and is applied
    // unclamped, on deck 2 as well.
    command(dj::ACTION_toggle_effect, 1, numbered(1, QVariant::fromValue(dj::velocity_data{true, 10000})));
    EXPECT_NEAR(parameter(2, 0, first, 0).value, valueAt(0, first, 0, 10000.0), 1e-3);
}

TEST_F(EffectCommandsTest, MacroAmountSweepsTheSlotEffectsAndTheWetness)
{
    for (int slot = 1; slot <= 3; ++slot) {
        // All three slots get the limits 8000–24000, so the macro maps onto that span.
        setLimit(0, slot, true, 8000.0);
        setLimit(0, slot, false, 24000.0);
    }
    const double startWetness = wetness(1, 0);
    // Macro mode starts off, so an amount changes nothing and sends nothing.
    command(dj::ACTION_set_macro_fx_amount, 1, numbered(16383.0));  // macro mode off
    EXPECT_TRUE(log.take("property", dj::AUDIO_macro_fx_amount).empty());
    EXPECT_EQ(wetness(1, 0), startWetness);

    inEngine([this] { engine->setMacroFxMode(0, true); });
    const QVector<int> slotEffects = order(1, 0).mid(0, 3);
    struct Case {
        double amount;
        double ui;
        double wet;
    };
    // The amount scales within each slot's limits. For example, 16383 / 32766 = 0.5 gives 8000 +
    // 0.5 × 16000 = 16000, and the wetness 0.5; the ends give 24000 / 1.0 and 8000 / 0.0.
    for (const Case& c : {Case{16383.0, 16000.0, 0.5}, Case{kUiMax, 24000.0, 1.0}, Case{0.0, 8000.0, 0.0}}) {
        command(dj::ACTION_set_macro_fx_amount, 1, numbered(c.amount));
        for (int id : {1, 2}) {
            for (int effectIndex : slotEffects)
                EXPECT_NEAR(parameter(id, 0, effectIndex, 0).value, valueAt(0, effectIndex, 0, c.ui), 1e-3) << c.amount;
            EXPECT_NEAR(wetness(id, 0), c.wet, 1e-3) << c.amount;
        }
        const std::vector<Emission> amounts = log.take("property", dj::AUDIO_macro_fx_amount);
        ASSERT_EQ(amounts.size(), 1u);
        EXPECT_EQ(amounts[0].channel, 1);
        EXPECT_NEAR(amounts[0].value.toDouble(), c.amount, 1e-3);
    }
    // 0.0 equals the amount of the last case, so nothing is reported.
    command(dj::ACTION_set_macro_fx_amount, 1, numbered(0.0));  // the same amount: nothing
    EXPECT_TRUE(log.take("property", dj::AUDIO_macro_fx_amount).empty());
    EXPECT_EQ(wetness(1, 1), startWetness);  // bank 1 untouched
}

TEST_F(EffectCommandsTest, WetnessLimitsClampBothDecks)
{
    const double bank0 = wetness(1, 0);
    // Channel 2 is bank 1; the full UI value gives a wetness of 1.0 on both decks.
    command(dj::ACTION_bank_wetness, 2, numbered(kUiMax));
    EXPECT_DOUBLE_EQ(wetness(1, 1), 1.0);
    EXPECT_DOUBLE_EQ(wetness(2, 1), 1.0);

    // `extra` 0 sets the upper limit. 16383 is half the scale, so the wetness is clamped from 1.0
    // to 0.5.
    command(dj::ACTION_set_wetness_lmits, 2, numbered(16383.0, 0));
    EXPECT_EQ(limitsSent(dj::AUDIO_wetness_limits), (std::vector<AUDIOEffectLimitInfo>{{1, false, 16383, 0}}));
    EXPECT_DOUBLE_EQ(wetness(1, 1), 0.5);
    EXPECT_DOUBLE_EQ(wetness(2, 1), 0.5);
    command(dj::ACTION_set_wetness_lmits, 2, numbered(16383.0, 0));  // unchanged: nothing
    EXPECT_TRUE(limitsSent(dj::AUDIO_wetness_limits).empty());
    // The lower limit cannot pass the upper one.
    command(dj::ACTION_set_wetness_lmits, 2, numbered(20000.0, -1));
    EXPECT_EQ(limitsSent(dj::AUDIO_wetness_limits), (std::vector<AUDIOEffectLimitInfo>{{1, true, 16383, 0}}));
    // With both limits at 16383, a set to 0 stays at 0.5.
    command(dj::ACTION_bank_wetness, 2, numbered(0.0));
    EXPECT_DOUBLE_EQ(wetness(1, 1), 0.5);
    EXPECT_EQ(wetness(1, 0), bank0);
}

// The lower wetness limit starts at dry, yet a reset, of the wetness or of
// that limit, means full wetness as far as the upper limit lets it.
TEST_F(EffectCommandsTest, AWetnessResetGivesFullWetnessWithinTheUpperLimit)
{
    const dj::control_value reset = numbered(0.0, -1, dj::VALUE_reset);
    command(dj::ACTION_bank_wetness, 1, numbered(0.0));
    EXPECT_DOUBLE_EQ(wetness(1, 0), 0.0) << "the lower limit starts at dry";
    // A reset ignores the lower limit's starting value of dry and goes to 1.0.
    command(dj::ACTION_bank_wetness, 1, reset);
    EXPECT_DOUBLE_EQ(wetness(1, 0), 1.0);
    EXPECT_DOUBLE_EQ(wetness(2, 0), 1.0);

    command(dj::ACTION_set_wetness_lmits, 1, numbered(20000.0, 0));
    command(dj::ACTION_bank_wetness, 1, numbered(0.0));
    command(dj::ACTION_bank_wetness, 1, reset);
    // With the upper limit at 20000, a reset gives 20000 / 32766, about 0.61.
    EXPECT_FLOAT_EQ(wetness(1, 0), 20000.0 / kUiMax);
    log.take();

    // Resetting the lower limit raises it to the upper limit of 20000, as the report shows.
    command(dj::ACTION_set_wetness_lmits, 1, reset);
    EXPECT_EQ(limitsSent(dj::AUDIO_wetness_limits), (std::vector<AUDIOEffectLimitInfo>{{0, true, 20000, 0}}));
    command(dj::ACTION_bank_wetness, 1, numbered(0.0));
    EXPECT_FLOAT_EQ(wetness(2, 0), 20000.0 / kUiMax) << "the lower limit now holds the wetness up";
    command(dj::ACTION_bank_wetness, 2, numbered(0.0));
    // Channel 2's bank keeps a lower limit of dry, so a set to 0 reaches 0.0.
    EXPECT_DOUBLE_EQ(wetness(1, 1), 0.0) << "the other bank keeps its own limits";
}

TEST_F(EffectCommandsTest, ChannelsThatNameNoBank)
{
    const QVector<int> before = order(1, 0);
    // Only channels 1 and 2 name banks, so channels 0 and 3 must be ignored with no report.
    for (int channel : {0, 3}) {
        command(dj::ACTION_effect_select, channel, numbered(1, 5));
        command(dj::ACTION_enable_effect, channel, numbered(1));
        command(dj::ACTION_set_effect_param1, channel, numbered(kUiMax, 1));
    }
    EXPECT_EQ(order(1, 0), before);
    EXPECT_FALSE(effect(1, 0, before[0]).active);
    EXPECT_EQ(effectReports(), 0);

    for (int bank : {0, 1}) {
        command(dj::ACTION_set_effect_param1, bank + 1, numbered(kUiMax, 1));
        command(dj::ACTION_enable_effect, bank + 1, numbered(1));
    }
    // The reset on channel 0 covers both banks on both decks: defaults are restored and every
    // effect is switched off.
    command(dj::ACTION_reset_all_effects, 0);
    for (int id : {1, 2})
        for (int bank : {0, 1}) {
            const AudioProperty p = parameter(id, bank, before[0], 0);
            EXPECT_EQ(p.value, p.default_value) << id << bank;
            EXPECT_FALSE(effect(id, bank, before[0]).active) << id << bank;
        }
    // toggle_effect_bank names a deck: only that deck's bank flips.
    const auto enabled = [this](int id) {
        // The command's value names the bank from 1, so value 1 flips enabled[0].
        return onDeck<bool>(id, [](BassStream& d) { return d.effectBankStatus().enabled[0]; });
    };
    const bool deck1 = enabled(1);
    const bool deck2 = enabled(2);
    command(dj::ACTION_toggle_effect_bank, 2, numbered(1));
    EXPECT_EQ(enabled(2), !deck2);
    EXPECT_EQ(enabled(1), deck1);
    command(dj::ACTION_toggle_effect_bank, 3, numbered(1));  // no deck
    command(dj::ACTION_toggle_effect_bank, 1, numbered(3));  // no bank
    EXPECT_EQ(enabled(1), deck1);
}

TEST_F(EffectCommandsTest, DamagedSlotListsAndUnknownEffectsChangeNothing)
{
    // The editor removes masters until five are left: each removal shortens
    // the slot lists by one.
    inEngine([this] {
        dj::audio::EffectConfig* config = engine->effectConfig();
        // Removing the last master each time keeps the lower indices, and therefore effects 0 to
        // 4, valid.
        while (config->getEffectNames().size() > 5)
            config->removeEffect(config->getEffectNames().size() - 1);
    });
    ASSERT_EQ(onDeck<int>(1, [](BassStream& d) { return d.effectCount(0); }), 5);
    command(dj::ACTION_set_effect_param1, 1, numbered(kUiMax, 1));
    command(dj::ACTION_reset_all_effects, 0);  // effects 0 to 4 only
    EXPECT_EQ(parameter(1, 0, order(1, 0)[0], 0).value, parameter(1, 0, order(1, 0)[0], 0).default_value);

    // A slot entry of -1 and a slot list of two entries on both decks.
    inEngine([this] {
        for (int id : {1, 2}) {
            // Slot 1 holds no effect (-1), slot 2 holds effect 2, and there is no slot 3.
            deck(id)->effectOrder[0] = {-1, 2};
            deck(id)->setCurrentEffect(-1);
        }
    });
    log.take();
    command(dj::ACTION_toggle_effect, 1, numbered(1));
    command(dj::ACTION_set_effect_param1, 1, numbered(kUiMax, 1));
    command(dj::ACTION_browse_effect_1, 1, numbered(0, {}, dj::VALUE_increment));
    // Each command below targets either the empty slot, the missing slot 3 or the unknown effect
    // 99.
    command(dj::ACTION_effect_select, 1, numbered(2, 99));
    command(dj::ACTION_effect_select, 1, numbered(0, 99, dj::VALUE_increment));
    command(dj::ACTION_set_limits_param1, 1, numbered(100.0, 3));  // slot 3 does not exist
    command(dj::ACTION_enable_effect, 1, numbered(1));
    for (int id : {1, 2}) {
        EXPECT_EQ(order(id, 0), (QVector<int>{-1, 2})) << id;
        for (int index = 0; index < 5; ++index)
            EXPECT_FALSE(effect(id, 0, index).active) << id << " effect " << index;
        EXPECT_EQ(currentEffect(id), -1);
    }
    // None of these commands may report.
    EXPECT_TRUE(log.take("property", dj::AUDIO_effects).empty());
}

TEST_F(EffectCommandsTest, StoredSlotsComeBackInANewEngine)
{
    command(dj::ACTION_effect_select, 1, numbered(1, 4));
    command(dj::ACTION_effect_select, 1, numbered(2, 5));
    setLimit(0, 2, true, 100.0);
    setLimit(0, 2, false, 30000.0);
    command(dj::ACTION_effect_select, 2, numbered(3, 6));
    setLimit(1, 3, true, 1234.0);
    // The saved banks go into the advanced audio settings, one map per bank.
    inEngine([this] { engine->saveEffectBanks(); });

    dj::settings_manager* settings = dj::settings_manager::instance();
    const QMap<QString, QString> bank1 =
        settings->get_advanced_property(dj::SETTINGS_audio, QStringLiteral("FX-effect-1"));
    const QMap<QString, QString> bank2 =
        settings->get_advanced_property(dj::SETTINGS_audio, QStringLiteral("FX-effect-2"));
    // One entry per master, not per slot. Each entry is "effect lower upper", and untouched
    // entries keep the full 0–32766 range.
    EXPECT_EQ(bank1.size(), masters);
    EXPECT_EQ(bank1.value(QStringLiteral("effect0")), QStringLiteral("4 0 32766"));
    EXPECT_EQ(bank1.value(QStringLiteral("effect1")), QStringLiteral("5 100 30000"));
    EXPECT_EQ(bank1.value(QStringLiteral("effect3")), QStringLiteral("3 0 32766"));
    EXPECT_EQ(bank2.value(QStringLiteral("effect2")), QStringLiteral("6 1234 32766"));

    // The old engine is destroyed first. The log is reconnected because its connections went with
    // the old engine.
    engine.reset();
    makeRealEngine([](BassStream& d) { d.setGain(0.0f); });
    log.connectTo(engine.get());
    for (int id : {1, 2}) {
        // Slot 3 of bank 0 and slots 1–2 of bank 1 were never changed, so they keep their earlier
        // effects.
        EXPECT_EQ(order(id, 0).mid(0, 3), (QVector<int>{4, 5, 2})) << id;
        EXPECT_EQ(order(id, 1).mid(0, 3), (QVector<int>{0, 1, 6})) << id;
    }
    // Slot 2's restored limits hold its parameters.
    command(dj::ACTION_set_effect_param1, 1, numbered(kUiMax, 2));
    // The full value on slot 2 is clamped to the restored upper limit of 30000.
    EXPECT_NEAR(parameter(2, 0, 5, 0).value, valueAt(0, 5, 0, 30000.0), 1e-3);
    command(dj::ACTION_set_effect_param1, 2, numbered(0.0, 3));
    // A zero on bank 1, slot 3 is raised to the restored lower limit of 1234.
    EXPECT_NEAR(parameter(1, 1, 6, 0).value, valueAt(1, 6, 0, 1234.0), 1e-3);
}

// The main window's view of the engine: the bank reports that come back.
class EffectsView : public dj::view::GUIView {
public:
    // Only AUDIO_effects reports are kept, with their channel, in the order they arrive.
    void received_audio_property_changed(dj::AUDIOEnum property, int channel, QVariant value) override
    {
        if (property == dj::AUDIO_effects)
            reports.push_back({channel, value.value<dj::AUDIOEffects>()});
    }
    std::vector<std::pair<int, dj::AUDIOEffects>> reports;
};

TEST_F(EffectCommandsTest, TheWindowsCommandsComeBackAsTheBanksReport)
{
    const int first = order(1, 0)[0];
    EffectsView view;
    // The view's commands go into the engine, and the engine's reports come back to the view.
    QObject::connect(&view, &dj::view::GUIView::send_ui_action, engine.get(),
                     &dj::audio::BassControl::received_ui_action);
    QObject::connect(engine.get(), &dj::audio::BassControl::send_audio_property_changed, &view,
                     &dj::view::GUIView::received_audio_property_changed);
    emit view.send_ui_action(dj::ACTION_toggle_effect, 1, numbered(1));
    emit view.send_ui_action(dj::ACTION_set_effect_param1, 1, numbered(20000.0, 1));
    // The wait handles events for up to 120 s until three reports have arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.reports.size() >= 3; }, 120000));  // one per deck, then the value
    const auto& [channel, last] = view.reports.back();
    EXPECT_EQ(channel, 1);
    ASSERT_GT(last.effects.size(), first);
    EXPECT_TRUE(last.effects[first].active);
    // The last report carries the UI value as sent, allowing 1 unit of rounding.
    EXPECT_NEAR(last.effects[first].params[0].uiValue, 20000.0, 1.0);
    EXPECT_EQ(last.order, order(1, 0));
}

}  // namespace
}  // namespace orvane::test::engine

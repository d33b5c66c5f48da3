// The level outputs (rings and bars, 0..127) that follow the engine's knob
// and fader positions: every row of the level table, the scaling to the
// output message's range, the effect-parameter rings following the effect
// their binding names, and payloads whose effect entries lie outside the
// effect list.
#include "controllers/level_output_rows.h"
#include "state_output_support.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

using orvane::test::audioProp;
using orvane::test::bind;
using orvane::test::effectBank;
using orvane::test::sampleSlots;
using orvane::test::StateBinding;
using namespace dj;


StateBinding ring(const QString& name, const QString& action)
{
    return {name, action, QStringLiteral("interval")};
}

QVariant wetness(float bank1, float bank2)
{
    AUDIOEffectBankActivationStatus status;
    status.wetness[0] = bank1;
    status.wetness[1] = bank2;
    return QVariant::fromValue(status);
}

struct LevelCase {
    AUDIOEnum property;
    int channel;  // the property's
    QString binding;
    QVariant payload;
    int expected;  // the level written, -1 for nothing
};

QList<LevelCase> levelCases()
{
    QList<LevelCase> cases = {
        // The level scale: u / 32766 x 127 + 0.5, truncated, held to 0..127.
        {AUDIO_pitch, 1, bind(1, "pitch"), audioProp(16383), 64},
        {AUDIO_pitch, 1, bind(1, "pitch"), audioProp(32766), 127},
        {AUDIO_pitch, 1, bind(1, "pitch"), audioProp(0), 0},
        {AUDIO_pitch, 1, bind(1, "pitch"), audioProp(-300), 0},
        {AUDIO_pitch, 1, bind(1, "pitch"), audioProp(40000), 127},
        {AUDIO_pitch, 1, bind(1, "pitch"), audioProp(129), 1},
        {AUDIO_pitch, 1, bind(1, "pitch"), 5, 0},  // another type reads as position 0
        {AUDIO_pitch, 2, bind(1, "pitch"), audioProp(16383), -1},
        {AUDIO_pitch, 1, bind(1, "gain"), audioProp(16383), -1},
        {AUDIO_arranger_volume, 10000, bind(10000, "arranger_volume"), 50, 64},
        {AUDIO_arranger_volume, 10000, bind(10000, "arranger_volume"), 100, 127},
        {AUDIO_effect_bank_wetness, 1, bind(1, "bank_wetness"), wetness(0.5f, 0.0f), 64},
        {AUDIO_effect_bank_wetness, 2, bind(2, "bank_wetness"), wetness(0.0f, 1.0f), 127},
        {AUDIO_effect_bank_wetness, 0, bind(0, "bank_wetness"), wetness(1.0f, 1.0f), -1},
        {AUDIO_macro_fx_amount, 1, bind(1, "set_macro_fx_amount"), 16383, 64},
        {AUDIO_macro_fx_amount, 1, bind(1, "set_macro_fx_amount"), 32766, 127},
        // Sampler volume: deck and slot from the binding's channel.
        {AUDIO_samples, 1, bind(1002, "sample_volume"), sampleSlots({"", "", "", ""}, {0, 16383, 32766, 0}), 64},
        {AUDIO_samples, 2, bind(2003, "sample_volume"), sampleSlots({"", "", "", ""}, {0, 16383, 32766, 0}), 127},
        {AUDIO_samples, 1, bind(1000, "sample_volume"), sampleSlots({"", "", "", ""}, {9000, 9000, 9000, 9000}), -1},
        {AUDIO_samples, 1, bind(1005, "sample_volume"), sampleSlots({"", "", "", ""}, {9000, 9000, 9000, 9000}), -1},
        {AUDIO_samples, 1, bind(2002, "sample_volume"), sampleSlots({"", "", "", ""}, {9000, 9000, 9000, 9000}), -1},
        // Effect parameters: parameter (action - set_effect_param1) of the
        // effect at the binding's order entry, or of the current effect.
        {AUDIO_effects, 1, bind(1, "set_effect_param1", "0"), effectBank({true, true, true}, {0, 1, 2}, 1), 8},
        {AUDIO_effects, 1, bind(1, "set_effect_param2", "1"), effectBank({true, true, true}, {2, 0, 1}, 1), 23},
        {AUDIO_effects, 1, bind(1, "set_effect_param2", "3"), effectBank({true, true, true}, {2, 0, 1}, 0), 16},
        {AUDIO_effects, 1, bind(1, "set_effect_param3", "1"), effectBank({true}, {0}, 0), 0},
        {AUDIO_effects, 1, bind(1, "set_effect_param5", "2"), effectBank({true, true, true}, {2, 0, 1}, 2), 0},
        {AUDIO_effects, 1, bind(1, "set_effect_param4", "4"), effectBank({true, true, true}, {2, 0, 1}, 0), -1},
        {AUDIO_effects, 1, bind(1, "set_effect_param1", "0"), effectBank({}, {}, 0), -1},
        {AUDIO_effects, 2, bind(1, "set_effect_param1", "0"), effectBank({true}, {0}, 0), -1},
    };
    // The rows whose position is the payload's UI position.
    const std::pair<AUDIOEnum, const char*> positionRows[] = {
        {AUDIO_master_volume, "master_volume"},   {AUDIO_level, "level"},
        {AUDIO_crossfader, "crossfader"},         {AUDIO_bassfader, "bassfader"},
        {AUDIO_mediumfader, "mediumfader"},       {AUDIO_highfader, "highfader"},
        {AUDIO_key, "key"},                       {AUDIO_gain, "gain"},
        {AUDIO_bass, "bass"},                     {AUDIO_medium, "medium"},
        {AUDIO_high, "high"},                     {AUDIO_headphone_volume, "headphone_volume"},
        {AUDIO_headphone_mix, "headphone_mix"},   {AUDIO_mic_volume, "mic_volume"},
        {AUDIO_recording_volume, "set_recording_volume"},
        {AUDIO_pass_filter_amount, "set_pass_filter_amount"},
    };
    for (const auto& [property, action] : positionRows) {
        cases.append({property, 1, bind(1, action), audioProp(24575), 95});
        cases.append({property, 1, bind(2, action), audioProp(24575), -1});
    }
    return cases;
}

class LevelOutputs : public orvane::test::StateOutputTest {};

TEST_F(LevelOutputs, EveryRowWritesTheLevelItsRuleGives)
{
    std::set<std::pair<int, int>> covered;  // property, binding action
    for (const LevelCase& c : levelCases()) {
        const orvane::test::EngineSignal signal{c.property, c.channel, c.payload};
        SCOPED_TRACE(orvane::test::caseTrace(signal, c.binding));
        UIActionEnum action = ACTION_nothing;
        const QStringList seen = changesOfOne(ring(QStringLiteral("ring"), c.binding), signal, action);
        covered.insert({int(c.property), int(action)});
        const QStringList expected =
            c.expected >= 0 ? QStringList{QStringLiteral("ring %1").arg(c.expected)} : QStringList{};
        EXPECT_EQ(seen, expected);
    }
    for (const dj::midi::LevelRow& row : dj::midi::levelRows()) {
        for (int action = row.firstAction; action <= row.lastAction; ++action)
            EXPECT_TRUE(covered.count({int(row.property), action}))
                << "no case for property " << int(row.property) << " and action " << action;
    }
}

TEST_F(LevelOutputs, ScalesToTheOutputRangeAndSendsOnlyChanges)
{
    open({{QStringLiteral("ring"), bind(1, "pitch"), QStringLiteral("interval"), QStringLiteral(R"(min="a" max="14")")},
          {QStringLiteral("led"), bind(1, "pitch")}});
    for (double ui : {32766.0, 32766.0, 0.0, 16383.0, 16383.0, 16400.0})
        send({AUDIO_pitch, 1, audioProp(ui)});
    // 127 writes the maximum (20), 0 the minimum (10), 64 gives 15; 16400 is
    // level 64 as well. The LED binding has no level output and gets nothing.
    EXPECT_EQ(changes(), (QStringList{"ring 20", "ring 10", "ring 15"}));
}

// A ring with number n follows the effect at entry n of the order list, not
// the bank's current effect; one with number 0 follows the current effect.
TEST_F(LevelOutputs, EffectParameterRingsFollowTheEffectTheirBindingNames)
{
    open({ring(QStringLiteral("second"), bind(1, "set_effect_param1", "2")),
          ring(QStringLiteral("current"), bind(1, "set_effect_param1", "0"))});
    for (int current : {0, 1, 2})
        send({AUDIO_effects, 1, effectBank({true, true, true}, {2, 0, 1}, current)});
    EXPECT_EQ(changes(), (QStringList{"second 4", "current 4", "current 8", "current 12"}));
    // A new order moves the second entry to effect 1.
    send({AUDIO_effects, 1, effectBank({true, true, true}, {0, 1, 2}, 2)});
    EXPECT_EQ(changes(), QStringList{"second 8"});
}

// Entries and current indexes outside the effect list, and a payload of
// another type (an empty effect list with current index 0), send nothing for
// the bindings concerned and read nothing outside the list.
TEST_F(LevelOutputs, EffectEntriesOutsideTheEffectListSendNothing)
{
    const QList<StateBinding> bindings = {
        {QStringLiteral("selectCurrent"), bind(1, "effect_select", "0")},
        {QStringLiteral("toggleFirst"), bind(1, "toggle_effect", "1")},
        {QStringLiteral("toggleSecond"), bind(1, "toggle_effect", "2")},
        ring(QStringLiteral("ringCurrent"), bind(1, "set_effect_param1", "0")),
        ring(QStringLiteral("ringSecond"), bind(1, "set_effect_param2", "2")),
    };
    struct Case {
        const char* name;
        QVariant payload;
        QStringList expected;
    };
    const Case cases[] = {
        {"another type", QVariant(QStringLiteral("effects")), {}},
        {"an empty bank", effectBank({}, {0, 1}, 0), {}},
        {"the current index and order entry 2 beyond the list",
         effectBank({true, false}, {1, 7}, 5),
         {"toggleFirst off"}},
        {"negative positions", effectBank({true, true}, {-1, -2}, -1), {}},
        {"a whole bank for comparison",
         effectBank({true, false}, {1, 0}, 0),
         {"selectCurrent on", "toggleFirst off", "toggleSecond on", "ringCurrent 4", "ringSecond 8"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(bindings);
        send({AUDIO_effects, 1, c.payload});
        EXPECT_EQ(changes(), c.expected);
    }
}

}  // namespace

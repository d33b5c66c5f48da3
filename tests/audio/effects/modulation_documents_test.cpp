// The modulating filters of the compiled-in "fx.xml" masters ("Flanger",
// "Chorus", "Delay", "LFO Flanger" and the chorus/flanger of "LFO Flanger
// Phaser"): oscillator settings, divisions, values, ranges and mappings.
#include "effect_chain_fixture.h"

#include "audio/effects/effect_config.h"
#include "audio/effects/filter_fixture.h"
#include "audio/effects/fx_filter_lfo_base.h"

#include <gtest/gtest.h>

namespace {

using dj::audio::CAudioEffectChain;
using dj::audio::EffectConfig;
using dj::audio::FxFilterLfoBase;

// One expected modulating filter of a master effect. `filter` is its index in the effect's filter
// list, `type` its filterIDString, and `division` its bpm index. `param` is 0-based, but its saved
// element is named "param<param + 1>". `mappedTo` is compared against the saved "mappings" text as
// a single number.
struct ModulationDocumentRow {
    const char* effect;
    int filter;
    const char* type;
    int lfoType;
    int phase;
    int division;
    int param;       // a parameter to check, 0-based
    float value;
    float min;       // of that parameter's row
    float max;
    int mappedTo;    // its effect parameter, 0 for none
};

TEST(ModulationDocuments, MastersCarryTheDocumentsOscillatorsDivisionsAndValues)
{
    // "Delay" appears twice so that two parameters of the same filter are checked.
    const ModulationDocumentRow rows[] = {
        {"Flanger", 0, "ChorusFlanger", 0, 0, 1, 6, 0.8701f, 0.f, 0.9999f, 0},
        {"Flanger", 1, "ChorusFlanger", 0, 0, 0, 8, 0.998f, 0.f, 0.998f, 0},
        {"Chorus", 0, "ChorusFlanger", 0, 1, 1, 0, 0.02f, 0.01f, 0.03f, 1},
        {"Delay", 0, "Delay", 2, 0, 0, 6, 0.2f, 0.f, 0.9999f, 0},
        {"Delay", 0, "Delay", 2, 0, 0, 4, 0.707107f, 0.f, 1.f, 0},
        {"LFO Flanger", 0, "ChorusFlanger", 0, 1, 10, 0, 0.0499f, 0.f, 0.0499f, 1},
        {"LFO Flanger Phaser", 1, "ChorusFlanger", 0, 1, 0, 3, 0.f, -0.5f, 0.5f, 1},
    };
    EffectConfig config;
    for (const ModulationDocumentRow& row : rows) {
        SCOPED_TRACE(std::string(row.effect) + " " + std::to_string(row.filter));
        // The effect is found by its name in the document. An ASSERT failing here ends the whole
        // test, not just this row.
        CAudioEffectChain* effect = config.getEffect(config.getEffectIndex(QLatin1String(row.effect)));
        ASSERT_NE(effect, nullptr);
        const auto filters = effect->getFilterList();
        // This makes `row.filter` a valid index before `filters` is used below.
        ASSERT_GT(filters.size(), row.filter);
        // The cast gives null for a filter that is not LFO-based, and the next line then stops the
        // test.
        auto* filter = dynamic_cast<FxFilterLfoBase*>(filters[row.filter]);
        ASSERT_NE(filter, nullptr);
        EXPECT_EQ(filter->filterIDString(), QLatin1String(row.type));
        EXPECT_EQ(filter->GetLfoType(), row.lfoType);
        EXPECT_EQ(filter->GetLfoPhaseBetweenChannels(), row.phase);
        EXPECT_TRUE(filter->GetAddDenormalNoise());
        EXPECT_FALSE(filter->GetBypass());
        EXPECT_EQ(filter->getBpmIndex(), row.division);
        EXPECT_FLOAT_EQ(filter->GetParam(row.param), row.value);
        const QString saved = effects_test::savedText(*filter);
        // Ranges are read back from the saved text, not from a getter. For example, param 6 is
        // looked up as the element "param7".
        const QDomElement param = effects_test::parseFilter(saved).element.firstChildElement(
            QStringLiteral("param%1").arg(row.param + 1));
        EXPECT_FLOAT_EQ(param.attribute("min").toFloat(), row.min);
        EXPECT_FLOAT_EQ(param.attribute("max").toFloat(), row.max);
        // attribute() yields an empty string when the attribute is missing, so a mappedTo of 0
        // expects no mapping written.
        EXPECT_EQ(param.attribute("mappings"), row.mappedTo ? QString::number(row.mappedTo) : QString());
    }
}

} // namespace

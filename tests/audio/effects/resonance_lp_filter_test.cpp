// The "Resonance" filter: its start settings, tempo divisions from documents
// and effect positions, the tempo step (also a tempo of 0), the master's
// 90 BPM, rate changes and copies.
#include "audio/effects/fx_filter_resonance_lp.h"
#include "audio/effects/modulation_filter_fixture.h"

#include <gtest/gtest.h>

using dj::audio::FxFilterResonanceLp;
using namespace effects_test;

namespace {

// The "Resonator" filter's settings: triangle, "16 bars" on effect parameter 1.
const QString kResonator = QStringLiteral(
    R"(<filter enabled="1" lfo-type="2" phase="1" noise-addition="1">)"
    R"(<param1 value="17037.9" min="12836.3" max="19980"/><param2 value="%1" mappings="1"/>)"
    R"(<param3 value="1000"/><param4 value="3"/></filter>)");

// Builds the filter through the fixture's makeFilter under the name "Resonance". With the default
// empty XML, the filter keeps its start settings, which the first test checks.
std::unique_ptr<FxFilterResonanceLp> makeResonanceFilter(const QString& xml = QString())
{
    return makeFilter<FxFilterResonanceLp>("Resonance", xml);
}

// Processes one 441-frame noise block in place and expects 0 from it. The tempo step is only seen
// after a block is processed, so the tempo tests call this after each change of tempo, division or
// parameter.
void runResonanceBlock(FxFilterResonanceLp& filter)
{
    StereoBlock block = noiseBlock(441, 51);
    EXPECT_EQ(processPart(filter, block, 0, 441), 0);
}

TEST(ResonanceLpFilter, StartsWithItsStartSettings)
{
    auto filter = makeResonanceFilter();
    EXPECT_EQ(filter->GetLfoType(), 3);
    EXPECT_EQ(filter->GetLfoPhaseBetweenChannels(), 1);
    EXPECT_FLOAT_EQ(filter->GetParam(0), 5000.f);
    EXPECT_FLOAT_EQ(filter->GetParam(1), 0.2f);
    EXPECT_FLOAT_EQ(filter->GetParam(2), 1000.f);
    EXPECT_FLOAT_EQ(filter->GetParam(3), 3.f);
    EXPECT_TRUE(filter->GetAddDenormalNoise());
    EXPECT_FALSE(filter->GetBypass());
}

TEST(ResonanceLpFilter, DocumentValueAndEffectPositionSelectTheDivision)
{
    // Each document value paired with the division it must give: "3" stays 3, "12" is held at the
    // top division 10, "-1" is raised to 0, and "2.9" is cut down to 2.
    const std::pair<const char*, int> documents[] = {{"3", 3}, {"12", 10}, {"-1", 0}, {"2.9", 2}};
    for (const auto& [value, index] : documents) {
        EXPECT_EQ(makeResonanceFilter(kResonator.arg(QLatin1String(value)))->getBpmIndex(), index) << value;
    }
    auto filter = makeResonanceFilter(kResonator.arg(0));
    EXPECT_FLOAT_EQ(filter->GetParam(0), 17037.9f);
    EXPECT_FLOAT_EQ(filter->rangeRowCopy(0).min, 12836.3f);
    // Effect positions run 0..1000 over divisions 0..10 and are cut down, not rounded: 499 gives
    // 4, 500 gives 5, and 1000 gives 10.
    const std::pair<int, int> positions[] = {{0, 0}, {499, 4}, {500, 5}, {1000, 10}};
    for (const auto& [position, index] : positions) {
        filter->SetEffectParam(0, float(position));
        EXPECT_EQ(filter->getBpmIndex(), index) << position;
    }
    // The saved param2 holds the last division, 10 from position 1000. In tempo mode it has no
    // "max" attribute, while the master test below shows one once tempo is off.
    const QDomElement param2 = parseFilter(savedText(*filter)).element.firstChildElement("param2");
    EXPECT_EQ(param2.attribute("value"), "10");
    EXPECT_FALSE(param2.hasAttribute("max"));
}

TEST(ResonanceLpFilter, TempoStepReachesTheEngineOnceAndAZeroTempoStopsTheSweep)
{
    auto filter = makeResonanceFilter(kResonator.arg(0));
    double bpm = 120.0;
    // The filter reads the tempo through this pointer on every block, so assigning to bpm later in
    // the test changes what the next block sees.
    filter->setCurrentDeckBPM(&bpm);
    runResonanceBlock(*filter);
    // With 120 BPM and division 0, the first block writes 0.03125 into parameter 1.
    EXPECT_FLOAT_EQ(filter->GetParam(1), 0.03125f);
    // A hand-set parameter 1 shows whether the next block writes the tempo step again.
    filter->SetParam(1, 7.f);
    runResonanceBlock(*filter); // same tempo and division: not again
    EXPECT_FLOAT_EQ(filter->GetParam(1), 7.f);
    // Moving to division 10 is a change, so the next block writes parameter 1 again: 8 at 120 BPM.
    filter->SetEffectParam(0, 1000.f);
    runResonanceBlock(*filter);
    EXPECT_FLOAT_EQ(filter->GetParam(1), 8.f);
    bpm = 0.0;
    // With a tempo of 0, the block sets parameter 1 to 0, which stops the sweep.
    runResonanceBlock(*filter);
    EXPECT_FLOAT_EQ(filter->GetParam(1), 0.f);
}

TEST(ResonanceLpFilter, MasterConvertsADivisionWithNinetyBpm)
{
    auto master = makeResonanceFilter(kResonator.arg(0));
    // The master has no deck tempo set, so division 4 is converted at 90 BPM into 0.375.
    master->receiveParam2Changed(4.f, 0.f, 10.f, 0);
    EXPECT_FLOAT_EQ(master->GetParam(1), 0.375f);
    // Once tempo is off, the received value 2 goes into parameter 1 as it is, and the received
    // maximum 20 is saved as param2's "max".
    master->receiveUseBPM(false);
    master->receiveParam2Changed(2.f, 0.f, 20.f, 0);
    EXPECT_FLOAT_EQ(master->GetParam(1), 2.f);
    EXPECT_EQ(parseFilter(savedText(*master)).element.firstChildElement("param2").attribute("max"), "20");
}

TEST(ResonanceLpFilter, RateChangeKeepsSettingsAndBypassAndCopiesTakeTheState)
{
    auto filter = makeResonanceFilter(kResonator.arg(3));
    filter->SetBypass(true);
    // A new rate returns true and keeps bypass, the LFO type and the loaded parameter values.
    EXPECT_TRUE(filter->SetSampleRate(48000));
    EXPECT_TRUE(filter->GetBypass());
    EXPECT_EQ(filter->GetLfoType(), 2);
    EXPECT_FLOAT_EQ(filter->GetParam(0), 17037.9f);
    EXPECT_FLOAT_EQ(filter->GetParam(3), 3.f);

    // The duplicate is a new base-class object owned here. The static_cast relies on it being a
    // Resonance filter, like its source.
    std::unique_ptr<dj::audio::FxFilterBase> copy(dj::audio::FxFilterBase::DuplicateFilterInstance(filter.get()));
    ASSERT_NE(copy, nullptr);
    auto* resonanceCopy = static_cast<FxFilterResonanceLp*>(copy.get());
    EXPECT_TRUE(resonanceCopy->GetBypass());
    EXPECT_EQ(resonanceCopy->getBpmIndex(), 3);
    EXPECT_EQ(resonanceCopy->GetLfoType(), 2);
    EXPECT_FLOAT_EQ(resonanceCopy->GetParam(2), 1000.f);
    // The document's mappings="1" on param2 comes across as the effect mapping of filter parameter
    // 1.
    EXPECT_EQ(resonanceCopy->getEffectMapingsForFilterParam(1), QVector<int>{1});
}

} // namespace

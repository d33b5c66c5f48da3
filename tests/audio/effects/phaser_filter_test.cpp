// The "Phaser" filter: the stage count from documents, effect positions and
// its slider, the tempo divisions and step, rate changes and copies.
#include "audio/effects/fx_filter_phaser.h"
#include "audio/effects/modulation_filter_fixture.h"

#include <gtest/gtest.h>

using dj::audio::FxFilterPhaser;
using namespace effects_test;

namespace {

// A "Phaser" filter from the factory at 44100 Hz, loaded from `xml` when it is not empty.
std::unique_ptr<FxFilterPhaser> makePhaserFilter(const QString& xml = QString())
{
    return makeFilter<FxFilterPhaser>("Phaser", xml);
}

// The "Phaser" effect's settings: ten stages, sine, "2 bars" on effect parameter 1.
const QString kPhaserDocument = QStringLiteral(
    R"(<filter enabled="1" lfo-type="0" phase="1" noise-addition="1" number-of-stages="10">)"
    R"(<param1 value="0.8"/><param2 value="3" mappings="1"/><param3 value="0.6"/><param4 value="0.7"/>)"
    R"(<param5 value="0.5"/><param6 value="0.3"/><param7 value="0.4"/><param8 value="1"/>)"
    R"(<param9 value="9" min="1" max="10" mappings="2"/></filter>)");

// The document's number-of-stages of 10 overrides param9's value of 9. The live parameter and the
// saved param9 both become 10, while the row keeps 9.
TEST(PhaserFilter, StageCountFollowsTheAttributeNotTheParameterValue)
{
    auto phaser = makePhaserFilter(kPhaserDocument);
    EXPECT_EQ(phaser->GetNumOfStages(), 10);
    EXPECT_FLOAT_EQ(phaser->GetParam(8), 10.f);
    EXPECT_FLOAT_EQ(phaser->rangeRowCopy(8).value, 9.f);
    const FilterElement saved = parseFilter(savedText(*phaser));
    EXPECT_EQ(saved.element.attribute("number-of-stages"), "10");
    EXPECT_EQ(saved.element.firstChildElement("param9").attribute("value"), "10");
    EXPECT_EQ(saved.element.firstChildElement("param2").attribute("value"), "3");

    // A count of 12 is not taken, and the filter keeps 5 stages.
    auto refused = makePhaserFilter(QStringLiteral(R"(<filter number-of-stages="12"/>)"));
    EXPECT_EQ(refused->GetNumOfStages(), 5);
}

// param9 is mapped to effect parameter 2, that is index 1. Positions 0, 500 and 1000 give 1, 5 and
// 10 stages.
TEST(PhaserFilter, StagesFromEffectPositionsAndTheSlider)
{
    auto phaser = makePhaserFilter(QStringLiteral(R"(<filter><param9 mappings="2"/></filter>)"));
    const std::pair<int, int> positions[] = {{0, 1}, {500, 5}, {1000, 10}};
    for (const auto& [position, stages] : positions) {
        phaser->SetEffectParam(1, float(position));
        EXPECT_EQ(phaser->GetNumOfStages(), stages) << position;
    }
    // A slider value of 7.6 gives 7 stages.
    phaser->receiveParam9Changed(7.6f, 1.f, 10.f, 0);
    EXPECT_EQ(phaser->GetNumOfStages(), 7);
    // Setting the stage count as engine parameter 8 is refused with 2, and the stage count is
    // unchanged.
    EXPECT_EQ(phaser->SetParam(8, 3.f), 2); // not an engine parameter
    EXPECT_EQ(phaser->GetNumOfStages(), 7);
}

// param2's value of 3 is the bpm index. The rate in parameter 1 is recomputed only during Process,
// not when the division changes.
TEST(PhaserFilter, TempoStepAndDivisions)
{
    auto phaser = makePhaserFilter(kPhaserDocument);
    EXPECT_EQ(phaser->getBpmIndex(), 3);
    double bpm = 120.0;
    phaser->setCurrentDeckBPM(&bpm);
    StereoBlock block = noiseBlock(441, 61);
    processPart(*phaser, block, 0, 441);
    // 0.25 matches one cycle per 2 bars at 120 bpm: 8 beats, 4 s. "2/4" gives one cycle per
    // second.
    EXPECT_FLOAT_EQ(phaser->GetParam(1), 0.25f);
    phaser->SetEffectParam(0, 500.f); // "2/4"
    EXPECT_FLOAT_EQ(phaser->GetParam(1), 0.25f);
    processPart(*phaser, block, 0, 441);
    EXPECT_FLOAT_EQ(phaser->GetParam(1), 1.f);
    // With tempo and division unchanged, Process leaves a manually set rate alone. A tempo of 0
    // then drives it to 0.
    phaser->SetParam(1, 1.5f);
    processPart(*phaser, block, 0, 441);
    EXPECT_FLOAT_EQ(phaser->GetParam(1), 1.5f);
    bpm = 0.0;
    processPart(*phaser, block, 0, 441);
    EXPECT_FLOAT_EQ(phaser->GetParam(1), 0.f);
}

// Bypass, stage count and parameters survive the rate change. A copy takes all of them, including
// param9's mapping to effect parameter 2.
TEST(PhaserFilter, RateChangeKeepsStagesAndBypassAndCopiesTakeTheState)
{
    auto phaser = makePhaserFilter(kPhaserDocument);
    phaser->SetBypass(true);
    EXPECT_TRUE(phaser->SetSampleRate(48000));
    EXPECT_EQ(phaser->GetNumOfStages(), 10);
    EXPECT_TRUE(phaser->GetBypass());
    EXPECT_FLOAT_EQ(phaser->GetParam(0), 0.8f);

    std::unique_ptr<dj::audio::FxFilterBase> copy(dj::audio::FxFilterBase::DuplicateFilterInstance(phaser.get()));
    ASSERT_NE(copy, nullptr);
    auto* phaserCopy = static_cast<FxFilterPhaser*>(copy.get());
    EXPECT_EQ(phaserCopy->GetNumOfStages(), 10);
    EXPECT_TRUE(phaserCopy->GetBypass());
    EXPECT_EQ(phaserCopy->getEffectMapingsForFilterParam(8), QVector<int>{2});
    EXPECT_FLOAT_EQ(phaserCopy->GetParam(5), 0.3f);
}

} // namespace

// The "ChorusFlanger" filter: tempo divisions from documents and effect
// positions, the tempo step reaching the engine, presets chosen in the pane,
// the master's 90 BPM, refused values, rate changes and copies.
#include "audio/effects/modulation_filter_fixture.h"

#include <gtest/gtest.h>

using dj::audio::FxFilterChorusFlanger;
using namespace effects_test;

namespace {

// Template for a tempo-mode chorus: %1 becomes param2's value, which here is a division index
// rather than a frequency, and mappings="1" ties param2 to effect position 0, the one the tests
// move with SetEffectParam(0, ...).
const QString kTempoChorus = QStringLiteral(
    R"(<filter enabled="1" lfo-type="0" phase="1" noise-addition="1">)"
    R"(<param1 value="0.002"/><param2 value="%1" mappings="1"/><param3 value="0.002"/><param4 value="0"/>)"
    R"(<param5 value="0.707107"/><param6 value="1"/><param7 value="0"/><param8 value="0"/>)"
    R"(<param9 value="1"/></filter>)");

// One 441-sample block (10 ms at 44.1 kHz) of seeded noise; tempo and division changes reach the
// engine only inside Process, so the tests call this before reading the engine's frequency.
void runChorusBlock(FxFilterChorusFlanger& chorus)
{
    StereoBlock block = noiseBlock(441, 31);
    EXPECT_EQ(processPart(chorus, block, 0, 441), 0);
}

TEST(ChorusFlangerFilter, DocumentValueAndEffectPositionSelectTheDivision)
{
    // Document values are clamped to the indexes 0..10: "12" gives 10, while "-1" and the
    // unparsable "x" give 0.
    const std::pair<const char*, int> documents[] = {{"1", 1}, {"12", 10}, {"-1", 0}, {"x", 0}};
    for (const auto& [value, index] : documents) {
        auto chorus = makeChorusFilter(kTempoChorus.arg(QLatin1String(value)));
        EXPECT_EQ(chorus->getBpmIndex(), index) << value;
    }
    auto chorus = makeChorusFilter(kTempoChorus.arg(0));
    // Positions 0..1000 select the index as position / 100, truncated: 499 gives 4 and 500 gives
    // 5.
    const std::pair<int, int> positions[] = {{0, 0}, {499, 4}, {500, 5}, {1000, 10}};
    for (const auto& [position, index] : positions) {
        chorus->SetEffectParam(0, float(position));
        EXPECT_EQ(chorus->getBpmIndex(), index) << position;
    }
}

TEST(ChorusFlangerFilter, TempoReachesTheEngineAtTheNextBlockOnlyWhenItChanges)
{
    auto chorus = makeChorusFilter(kTempoChorus.arg(0));
    double bpm = 120.0;
    chorus->setCurrentDeckBPM(&bpm);
    // The first block turns index 0 at 120 BPM into a frequency of one cycle per period.
    runChorusBlock(*chorus);
    EXPECT_FLOAT_EQ(chorus->GetParam(1), 0.03125f); // "16 bars": 32 s
    chorus->SetEffectParam(0, 499.f);              // "4/4"
    // The effect position changes only the index; the engine keeps its frequency until the next
    // block.
    EXPECT_FLOAT_EQ(chorus->GetParam(1), 0.03125f);
    runChorusBlock(*chorus);
    // "4/4" at 120 BPM is 4 × 0.5 s = 2 s, so 0.5 Hz.
    EXPECT_FLOAT_EQ(chorus->GetParam(1), 0.5f);
    chorus->SetEffectParam(0, 1000.f); // "1/16"
    runChorusBlock(*chorus);
    // "1/16" is a quarter beat, 0.125 s at 120 BPM, so 8 Hz; tempoPeriod holds that period.
    EXPECT_FLOAT_EQ(chorus->GetParam(1), 8.f);
    EXPECT_FLOAT_EQ(chorus->tempoPeriod(), 0.125f);

    // The same tempo and division leave the engine alone.
    chorus->SetParam(1, 2.5f);
    runChorusBlock(*chorus);
    EXPECT_FLOAT_EQ(chorus->GetParam(1), 2.5f);
    bpm = 60.0;
    runChorusBlock(*chorus);
    EXPECT_FLOAT_EQ(chorus->GetParam(1), 4.f);
}

TEST(ChorusFlangerFilter, PresetKeepsItsFrequencyUntilTempoOrDivisionChanges)
{
    auto chorus = makeChorusFilter(kTempoChorus.arg(4));
    double bpm = 120.0;
    chorus->setCurrentDeckBPM(&bpm);
    chorus->SetLfoType(2);
    runChorusBlock(*chorus);
    // Index 4 ("4/4") at 120 BPM: 2 s, so 0.5 Hz.
    EXPECT_FLOAT_EQ(chorus->GetParam(1), 0.5f);

    // Loading preset 4 overrides the LFO shape, the channel phase and param5 set before it.
    chorus->receiveLoadPreset(4); // "vibrato"
    EXPECT_EQ(chorus->GetPreset(), 4);
    EXPECT_EQ(chorus->GetLfoType(), 0);
    EXPECT_EQ(chorus->GetLfoPhaseBetweenChannels(), 1);
    EXPECT_FLOAT_EQ(chorus->GetParam(5), 0.f);
    // The next block keeps the preset's 3 Hz; only the tempo change to 125 BPM recomputes it: 60 /
    // 125 × 4 = 1.92 s per cycle.
    runChorusBlock(*chorus);
    EXPECT_FLOAT_EQ(chorus->GetParam(1), 3.f);
    bpm = 125.0;
    runChorusBlock(*chorus);
    EXPECT_FLOAT_EQ(chorus->GetParam(1), 1.f / (60.f / 125.f * 4.f * 1.f));

    // Preset numbers 5 and -1 are ignored and preset 4 stays selected.
    chorus->receiveLoadPreset(5); // no such preset
    chorus->receiveLoadPreset(-1);
    EXPECT_EQ(chorus->GetPreset(), 4);
}

TEST(ChorusFlangerFilter, MasterConvertsADivisionWithNinetyBpm)
{
    auto master = makeChorusFilter(kTempoChorus.arg(0));
    // Without a deck the master converts at 90 BPM: "4/4" is 4 × 60 / 90 ≈ 2.667 s, so 0.375 Hz.
    master->receiveParam2Changed(4.f, 0.f, 10.f, 0);
    EXPECT_EQ(master->getBpmIndex(), 4);
    EXPECT_FLOAT_EQ(master->GetParam(1), 0.375f);
    runChorusBlock(*master); // no deck: no tempo step
    EXPECT_FLOAT_EQ(master->GetParam(1), 0.375f);

    // With tempo mode off, param2 is taken as a plain frequency and saved with its range, here max
    // "12".
    master->receiveUseBPM(false);
    master->receiveParam2Changed(1.5f, 0.5f, 12.f, 0);
    EXPECT_FLOAT_EQ(master->GetParam(1), 1.5f);
    const FilterElement saved = parseFilter(savedText(*master));
    EXPECT_EQ(saved.element.firstChildElement("param2").attribute("max"), "12");
}

TEST(ChorusFlangerFilter, RefusedDocumentValueKeepsTheEngineValueAndTakesTheRow)
{
    // 0.1 and -0.5 are accepted; the later 0.2 is refused by the engine, which keeps 0.1, while
    // the range row still records 0.2.
    auto chorus = makeChorusFilter(QStringLiteral(R"(<filter><param3 value="0.1"/><param4 value="-0.5"/></filter>)"));
    EXPECT_FLOAT_EQ(chorus->GetParam(2), 0.1f);
    EXPECT_FLOAT_EQ(chorus->GetParam(3), -0.5f);
    chorus->LoadConfig(parseFilter(R"(<filter><param3 value="0.2"/></filter>)").element);
    EXPECT_FLOAT_EQ(chorus->GetParam(2), 0.1f);
    EXPECT_FLOAT_EQ(chorus->rangeRowCopy(2).value, 0.2f);
    EXPECT_EQ(chorus->SetParam(2, 0.2f), 2);
    EXPECT_EQ(chorus->getLastResult(), 2);
}

TEST(ChorusFlangerFilter, RateChangeKeepsSettingsBypassAndPreset)
{
    auto chorus = makeChorusFilter();
    // After the rebuild at 48 kHz, preset 3, param3's 0.5, param0's 0.005, the LFO shape and
    // bypass must all still be in force.
    chorus->receiveLoadPreset(3);
    chorus->SetParam(3, 0.5f);
    chorus->SetLfoType(1);
    chorus->SetBypass(true);
    EXPECT_TRUE(chorus->SetSampleRate(48000));
    EXPECT_TRUE(chorus->GetBypass());
    EXPECT_EQ(chorus->GetPreset(), 3);
    EXPECT_FLOAT_EQ(chorus->GetParam(3), 0.5f);
    EXPECT_FLOAT_EQ(chorus->GetParam(0), 0.005f);
    EXPECT_EQ(chorus->GetLfoType(), 1);
}

TEST(ChorusFlangerFilter, CopyTakesTheMastersStateAndSavesTheDivisionOnly)
{
    // The duplicate must carry the id, index 7, the cleared noise flag, the channel phase and
    // param5; its saved param2 holds only the index and its mapping, with no range.
    auto master = makeChorusFilter(kTempoChorus.arg(7));
    master->SetAddDenormalNoise(false);
    std::unique_ptr<dj::audio::FxFilterBase> copy(dj::audio::FxFilterBase::DuplicateFilterInstance(master.get()));
    ASSERT_NE(copy, nullptr);
    auto* chorusCopy = static_cast<FxFilterChorusFlanger*>(copy.get());
    EXPECT_EQ(chorusCopy->filterIDString(), "ChorusFlanger");
    EXPECT_EQ(chorusCopy->getBpmIndex(), 7);
    EXPECT_FALSE(chorusCopy->GetAddDenormalNoise());
    EXPECT_EQ(chorusCopy->GetLfoPhaseBetweenChannels(), 1);
    EXPECT_FLOAT_EQ(chorusCopy->GetParam(4), 0.707107f);

    const QDomElement param2 = parseFilter(savedText(*chorusCopy)).element.firstChildElement("param2");
    EXPECT_EQ(param2.attribute("value"), "7");
    EXPECT_FALSE(param2.hasAttribute("min"));
    EXPECT_EQ(param2.attribute("mappings"), "1");
}

} // namespace

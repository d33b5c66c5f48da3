// The "BitCrush" filter: effect positions drive bit depth and factor
// continuously, the threshold row's centre lies outside the engine's range,
// the overflow box, and the sample-rate change that keeps the settings.
#include "audio/effects/filter_fixture.h"
#include "audio/effects/fx_filter_bit_crush.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace effects_test;
using dj::audio::FxFilterBase;
using dj::audio::FxFilterBitCrush;

namespace {

std::unique_ptr<FxFilterBitCrush> makeCrushFilter(float rate = 44100.f)
{
    return std::unique_ptr<FxFilterBitCrush>(
        static_cast<FxFilterBitCrush*>(FxFilterBase::CreateFilterInstance(QStringLiteral("BitCrush"), rate, 2)));
}

TEST(BitCrushFilter, EffectPositionsAreNotRounded)
{
    auto filter = makeCrushFilter();
    EXPECT_EQ(filter->GetParam(0), 16.f); // the engine's creation values
    EXPECT_EQ(filter->GetParam(1), 1.f);
    // Elements without "value": the engine gets the rows' minimums, the
    // centres stay those of the default table (8, 5, 48).
    loadEqFilter(*filter, QStringLiteral(R"(<filter><param1 mappings="1"/><param2 mappings="1"/>)"
                                         R"(<param3 mappings="2"/><param4/></filter>)"));
    EXPECT_EQ(filter->GetParam(2), -96.f);
    filter->SetEffectParam(0, 250.f);
    EXPECT_FLOAT_EQ(filter->GetParam(0), 4.5f);
    EXPECT_FLOAT_EQ(filter->GetParam(1), 3.f);
    // The threshold row's centre 48 is refused: the threshold stays.
    filter->SetEffectParam(1, 500.f);
    EXPECT_EQ(filter->GetParam(2), -96.f);
    EXPECT_EQ(filter->getLastResult(), 2);
    filter->SetEffectParam(1, 250.f);
    EXPECT_FLOAT_EQ(filter->GetParam(2), -24.f);
}

TEST(BitCrushFilter, OverflowBoxLeavesTheThresholdAlone)
{
    auto filter = makeCrushFilter();
    filter->SetParam(2, -6.f);
    filter->receiveParam4Changed(true);
    EXPECT_EQ(filter->GetParam(3), 1.f);
    EXPECT_EQ(filter->GetParam(2), -6.f);
    filter->receiveParam4Changed(false);
    EXPECT_EQ(filter->GetParam(3), 0.f);
}

TEST(BitCrushFilter, SampleRateChangeKeepsParametersCounterAndBypass)
{
    auto filter = makeCrushFilter();
    loadEqFilter(*filter, QStringLiteral(R"(<filter enabled="1"><param1 value="4"/><param2 value="2"/>)"
                                         R"(<param3 value="-3"/><param4 value="1"/></filter>)"));
    const QString before = savedText(*filter);
    EXPECT_TRUE(filter->SetSampleRate(48000));
    EXPECT_EQ(savedText(*filter), before);
    // The factor's copy sets the counter: the first sample is kept.
    std::vector<float> l(4, 0.25f), r(4, 0.25f);
    float* ch[2] = {l.data(), r.data()};
    ASSERT_EQ(filter->Process(ch, ch, 4), 0);
    EXPECT_NE(l[0], 0.f);
    EXPECT_EQ(l[1], 0.f);
    filter->SetBypass(true);
    EXPECT_TRUE(filter->SetSampleRate(44100));
    EXPECT_TRUE(filter->GetBypass());
    // A refused value leaves the next block unaffected.
    EXPECT_EQ(filter->SetParam(1, 200.f), 2);
    EXPECT_EQ(filter->Process(ch, ch, 4), 0);
}

} // namespace

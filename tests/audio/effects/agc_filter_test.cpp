// The "AGC" filter: whole-number engine values, its own bypass that lets the
// engine keep adapting, the nominal engine rate whatever the stream's rate,
// separate channel arrays, and its document.
#include "app/base/app_settings.h"
#include "audio/effects/filter_fixture.h"
#include "audio/effects/fx_filter_agc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace effects_test;
using dj::audio::FxFilterAGC;
using dj::audio::FxFilterBase;

namespace {

std::unique_ptr<FxFilterAGC> makeAgcFilter(float rate = 44100.f)
{
    return std::unique_ptr<FxFilterAGC>(
        static_cast<FxFilterAGC*>(FxFilterBase::CreateFilterInstance(QStringLiteral("AGC"), rate, 2)));
}

// A loud then quiet stereo signal, block `index` of 441 frames.
void agcTestBlock(int index, std::vector<float>& l, std::vector<float>& r)
{
    const float level = index < 200 ? 0.4f : 0.02f;
    for (std::size_t j = 0; j < l.size(); ++j) {
        l[j] = (j % 50 < 25 ? level : -level);
        r[j] = 0.5f * l[j];
    }
}

TEST(AgcFilter, ParametersReachTheEngineAsWholeNumbers)
{
    // Quiet DC keeps the gain at unity: the output shows the input gain.
    auto filter = makeAgcFilter();
    EXPECT_EQ(filter->SetParam(0, 12.7f), 0);
    EXPECT_FLOAT_EQ(filter->GetParam(0), 12.7f);
    std::vector<float> l(441, 0.001f), r(441, 0.001f);
    float* ch[2] = {l.data(), r.data()};
    ASSERT_EQ(filter->Process(ch, ch, 441), 0);
    EXPECT_NEAR(l.back() / 0.001f, std::pow(10.f, 12.f / 20.f), 1e-3f);
    EXPECT_TRUE(savedText(*filter).contains(QStringLiteral("value=\"12.7\"")));
    // No range check, and values beyond the int range stay defined.
    EXPECT_EQ(filter->SetParam(4, 1e20f), 0);
    EXPECT_EQ(filter->SetParam(3, std::nanf("")), 0);
}

TEST(AgcFilter, BypassLeavesTheBlockButTheGainKeepsAdapting)
{
    auto active = makeAgcFilter();
    auto bypassed = makeAgcFilter();
    bypassed->SetBypass(true);
    EXPECT_TRUE(bypassed->GetBypass());
    std::vector<float> l(441), r(441), l2(441), r2(441);
    float* a[2] = {l.data(), r.data()};
    float* b[2] = {l2.data(), r2.data()};
    for (int block = 0; block < 400; ++block) {
        agcTestBlock(block, l, r);
        l2 = l;
        r2 = r;
        if (block == 300) {
            bypassed->SetBypass(false);
        }
        active->Process(a, a, 441);
        bypassed->Process(b, b, 441);
        if (block < 300) {
            std::vector<float> el(441), er(441);
            agcTestBlock(block, el, er);
            ASSERT_EQ(l2, el) << block;
        } else {
            ASSERT_EQ(l2, l) << block; // continues from the adapted gain
            ASSERT_EQ(r2, r) << block;
        }
    }
}

TEST(AgcFilter, EngineCountsAtTheNominalRateWhateverTheStreamRate)
{
    auto at44 = makeAgcFilter(44100.f);
    auto at48 = makeAgcFilter(48000.f);
    EXPECT_EQ(at48->getSampleRate(), 48000.f);
    EXPECT_TRUE(at44->SetSampleRate(96000));
    EXPECT_EQ(at44->getSampleRate(), 44100.f); // nothing changes
    std::vector<float> l(441), r(441), l2(441), r2(441);
    float* a[2] = {l.data(), r.data()};
    float* b[2] = {l2.data(), r2.data()};
    for (int block = 0; block < 400; ++block) {
        agcTestBlock(block, l, r);
        agcTestBlock(block, l2, r2);
        at44->Process(a, a, 441);
        at48->Process(b, b, 441);
    }
    EXPECT_EQ(l, l2);
}

TEST(AgcFilter, SeparateArraysAndBlocksLongerThanTheWorkBuffer)
{
    // Channel c comes from in[c] and goes to out[c]; a block longer than the
    // work buffer is processed in pieces, as one block would be.
    dj::global_settings.sound_params.update([](dj::cfg_sound_params& p) { p.sample_rate = 22050; });
    auto pieces = makeAgcFilter();
    dj::global_settings.sound_params.update([](dj::cfg_sound_params& p) { p.sample_rate = 44100; });
    EXPECT_EQ(pieces->workFrames(), 44100);
    auto whole = makeAgcFilter();
    const int frames = 3 * 44100 + 17;
    const auto length = static_cast<std::size_t>(frames);
    std::vector<float> l(length), r(length), ol(length), orr(length);
    for (std::size_t j = 0; j < l.size(); ++j) {
        l[j] = 0.3f * float(std::sin(double(j) * 0.05));
        r[j] = 0.1f * float(std::cos(double(j) * 0.031));
    }
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {ol.data(), orr.data()};
    ASSERT_EQ(pieces->Process(in, out, frames), 0);
    // The same through 441-frame blocks in place.
    std::vector<float> bl = l, br = r;
    for (int first = 0; first < frames; first += 441) {
        float* ch[2] = {bl.data() + first, br.data() + first};
        whole->Process(ch, ch, std::min(441, frames - first));
    }
    EXPECT_EQ(ol, bl);
    EXPECT_EQ(orr, br);
    EXPECT_NE(ol, l);
}

TEST(AgcFilter, DocumentRowsAndMappings)
{
    auto filter = makeAgcFilter();
    for (int p = 0; p < dj::audio::FxFilterAGC_minmax_count; ++p) {
        EXPECT_EQ(filter->GetParam(p), dj::audio::FxFilterAGC_minmax[p].current) << p;
    }
    loadEqFilter(*filter, QStringLiteral(R"(<filter enabled="0"><param1 value="3" min="-10" max="10"/>)"
                                         R"(<param4 value="2000" mappings="2"/><param5/></filter>)"));
    EXPECT_TRUE(filter->GetBypass());
    EXPECT_EQ(filter->GetParam(0), 3.f);
    EXPECT_EQ(filter->GetParam(1), -96.f); // missing: the static row minimum
    EXPECT_EQ(filter->GetParam(3), 2000.f);
    EXPECT_EQ(filter->GetParam(4), 0.f);
    EXPECT_EQ(filter->rangeRowCopy(0).min, -10.f);
    EXPECT_EQ(filter->SetEffectParam(1, 1000.f), 1);
    EXPECT_EQ(filter->GetParam(3), 9999.f);
    // The pane's attack box (numbered 5) maps filter parameter 4.
    filter->receiveParam5MappingChanged(3);
    EXPECT_EQ(filter->getEffectMapingsForFilterParam(3), QVector<int>{3});
    std::unique_ptr<FxFilterBase> copy(FxFilterBase::DuplicateFilterInstance(filter.get()));
    EXPECT_TRUE(copy->GetBypass());
    EXPECT_EQ(savedText(*copy), savedText(*filter));
}

} // namespace

// The "Dynamics" filter: the application's limiter switch (through the
// settings hub's notice), its document attributes with the ratio left out in
// limiter and gate mode, the row minimum for a missing value, and the
// sample-rate change that keeps the user's settings.
#include "app/base/app_settings.h"
#include "audio/effects/filter_fixture.h"
#include "audio/effects/fx_filter_bit_crush.h"
#include "audio/effects/fx_filter_dynamics.h"
#include "dsp/effects/bitcrush/bit_crush_if.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

using namespace effects_test;
using dj::audio::FxFilterBase;
using dj::audio::FxFilterBitCrush;
using dj::audio::FxFilterDynamics;

namespace {

std::unique_ptr<FxFilterDynamics> makeDynamicsFilter(float rate = 44100.f)
{
    return std::unique_ptr<FxFilterDynamics>(
        static_cast<FxFilterDynamics*>(FxFilterBase::CreateFilterInstance(QStringLiteral("Dynamics"), rate, 2)));
}

void announceLimiterSwitch(bool on)
{
    dj::global_settings.general.update([on](dj::cfg_general& g) { g.limiter_enabled = on; });
    emit dj::global_settings.settings_changed(dj::SETTINGS_limiter_switch);
}

// The "PostFiltering" limiter: threshold -0.1 dB, attack 1 ms, release 1.5 s.
const char* const kLimiterDocument =
    R"(<filter enabled="1" channel-link="1" mode="1"><param1 value="-0.1"/><param2 value="7"/>)"
    R"(<param3 value="0.001"/><param4 value="1.5"/><param5 value="0"/><param6 value="0"/></filter>)";

struct SwitchedChain {
    std::unique_ptr<FxFilterDynamics> limiter = makeDynamicsFilter();
    std::unique_ptr<FxFilterBase> crusher{FxFilterBase::CreateFilterInstance(QStringLiteral("BitCrush"), 44100.f, 2)};
    std::vector<float> l = std::vector<float>(441), r = std::vector<float>(441);
    float* ch[2] = {l.data(), r.data()};

    SwitchedChain()
    {
        loadEqFilter(*limiter, QString::fromLatin1(kLimiterDocument));
        crusher->SetParam(CBitCrushIf::kBitDepth, 3.f);
        limiter->nextFilter = crusher.get();
    }
    ~SwitchedChain() { limiter->nextFilter = nullptr; }

    // One block of a +6 dB sine; its peak after the chain.
    float block(int index)
    {
        for (int j = 0; j < 441; ++j) {
            const double t = double(index * 441 + j) / 44100.0;
            l[std::size_t(j)] = r[std::size_t(j)] = 2.f * float(std::sin(2.0 * std::numbers::pi * 440.0 * t));
        }
        EXPECT_EQ(limiter->Process(ch, ch, 441), 0);
        float peak = 0.f;
        for (float v : l) {
            peak = std::max(peak, std::fabs(v));
        }
        return peak;
    }
};

TEST(DynamicsFilter, LimiterSwitchPassesTheBlockAndTheChainGoesOn)
{
    SwitchedChain chain;
    for (int b = 0; b < 50; ++b) {
        chain.block(b);
    }
    // On: the limiter keeps the sine at full scale; the crusher's 8 levels
    // put it on -1 .. 1 in quarter steps.
    EXPECT_LE(chain.block(50), 1.f);
    announceLimiterSwitch(false);
    // Off: the +6 dB sine reaches the crusher unlimited (and undelayed), and
    // the crusher still runs: it clips the sine at 1 on its level grid.
    for (int b = 51; b < 53; ++b) {
        std::vector<float> expected(441);
        for (int j = 0; j < 441; ++j) {
            const double t = double(b * 441 + j) / 44100.0;
            float x = 2.f * float(std::sin(2.0 * std::numbers::pi * 440.0 * t)) / 2.f;
            ClipSample(x);
            expected[std::size_t(j)] = (std::trunc((x + 0.5f + 1.f / 16.f) * 8.f) / 8.f - 0.5f) * 2.f;
        }
        chain.block(b);
        EXPECT_EQ(chain.l, expected);
    }
    announceLimiterSwitch(true);
    for (int b = 53; b < 60; ++b) {
        chain.block(b);
    }
    EXPECT_LE(chain.block(60), 1.f);
    // The general category's notice carries the switch as well.
    dj::global_settings.general.update([](dj::cfg_general& g) { g.limiter_enabled = false; });
    emit dj::global_settings.settings_changed(dj::SETTINGS_general);
    std::vector<float> before(441);
    for (int j = 0; j < 441; ++j) {
        before[std::size_t(j)] = 0.2f * float(j % 5);
    }
    chain.limiter->nextFilter = nullptr;
    chain.l = before;
    chain.limiter->Process(chain.ch, chain.ch, 441);
    EXPECT_EQ(chain.l, before);
    announceLimiterSwitch(true);
}

TEST(DynamicsFilter, LimiterModeSkipsTheRatioOnReadingAndWriting)
{
    auto filter = makeDynamicsFilter();
    loadEqFilter(*filter, QString::fromLatin1(kLimiterDocument));
    EXPECT_EQ(filter->GetMode(), 1);
    EXPECT_TRUE(filter->GetChannelLink());
    EXPECT_FALSE(filter->GetBypass());
    EXPECT_FLOAT_EQ(filter->GetParam(0), -0.1f);
    EXPECT_EQ(filter->GetParam(1), 2.f); // the engine's creation ratio
    EXPECT_FLOAT_EQ(filter->GetParam(3), 1.5f);
    const QString saved = savedText(*filter);
    EXPECT_FALSE(saved.contains(QStringLiteral("param2"))) << saved.toStdString();
    EXPECT_TRUE(saved.contains(QStringLiteral("mode=\"1\""))) << saved.toStdString();
    EXPECT_TRUE(saved.contains(QStringLiteral("channel-link=\"1\""))) << saved.toStdString();

    // Gate mode also skips it; expander and compressor read it.
    for (int mode : {0, 2, 3}) {
        auto other = makeDynamicsFilter();
        loadEqFilter(*other, QStringLiteral(R"(<filter mode="%1"><param2 value="7"/></filter>)").arg(mode));
        EXPECT_EQ(other->GetParam(1), mode == 3 ? 2.f : 7.f) << mode;
    }
}

TEST(DynamicsFilter, MissingValuesTakeTheRowMinimum)
{
    // Without "mode" the engine keeps compressor mode and all six elements
    // are read; a missing "value" sets the static row's minimum.
    auto filter = makeDynamicsFilter();
    loadEqFilter(*filter, QStringLiteral(R"(<filter><param1 value="-30" min="-10" max="-50" mappings="2"/>)"
                                         R"(<param2 value="4"/><param5 min="-20"/></filter>)"));
    EXPECT_EQ(filter->GetMode(), 0);
    EXPECT_EQ(filter->GetParam(0), -30.f);
    EXPECT_EQ(filter->GetParam(1), 4.f);
    EXPECT_EQ(filter->GetParam(4), -80.f);
    EXPECT_EQ(filter->GetParam(2), 1e-05f); // attack: its row minimum
    const auto row = filter->rangeRowCopy(0);
    EXPECT_EQ(row.min, -10.f);
    EXPECT_EQ(row.max, -50.f);
    EXPECT_EQ(filter->getEffectMapingsForFilterParam(0), QVector<int>{2});
    // Reversed threshold row: a higher effect position, a lower threshold.
    EXPECT_EQ(filter->SetEffectParam(1, 1000.f), 1);
    EXPECT_EQ(filter->GetParam(0), -50.f);
    // A value outside the engine's range is refused (2) and the row keeps it.
    loadEqFilter(*filter, QStringLiteral(R"(<filter><param2 value="500"/></filter>)"));
    EXPECT_EQ(filter->GetParam(1), 4.f);
    EXPECT_EQ(filter->rangeRowCopy(1).value, 500.f);
}

TEST(DynamicsFilter, SampleRateChangeKeepsModeLinkParametersAndBypass)
{
    auto filter = makeDynamicsFilter();
    loadEqFilter(*filter, QString::fromLatin1(kLimiterDocument));
    filter->SetParam(5, 0.005f);
    filter->SetBypass(true);
    const QString before = savedText(*filter);
    EXPECT_TRUE(filter->SetSampleRate(44100));
    EXPECT_TRUE(filter->SetSampleRate(48000));
    EXPECT_EQ(filter->getSampleRate(), 48000.f);
    EXPECT_EQ(savedText(*filter), before);
    EXPECT_TRUE(filter->GetBypass());

    // The new engine delays by the look-ahead at its own rate (240 at 48 kHz).
    std::vector<float> l(512, 0.f), r(512, 0.f);
    l[0] = 0.5f;
    float* ch[2] = {l.data(), r.data()};
    filter->Process(ch, ch, 512);
    EXPECT_EQ(l[240], 0.5f);
}

TEST(DynamicsFilter, PaneSlotsMoveTheWholeRow)
{
    auto filter = makeDynamicsFilter();
    filter->receiveParam1Changed(-12.f, -3.f, -90.f, 0);
    const auto row = filter->rangeRowCopy(0);
    EXPECT_EQ(filter->GetParam(0), -12.f);
    EXPECT_EQ(row.value, -12.f);
    EXPECT_EQ(row.min, -3.f);
    EXPECT_EQ(row.max, -90.f);
    filter->receiveOperationModeChanged(-1);
    EXPECT_EQ(filter->GetMode(), 0);
    filter->receiveOperationModeChanged(3);
    EXPECT_EQ(filter->GetMode(), 3);
    filter->receiveChannelLinkChanged(true);
    EXPECT_TRUE(filter->GetChannelLink());
    filter->receiveEnableFilter(false);
    EXPECT_TRUE(filter->GetBypass());
}

} // namespace

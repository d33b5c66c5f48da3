// A chain of dynamics, AGC and bit crusher filters on the audio thread
// (effect parameters, then the block) allocates and frees nothing, also
// while the parameters move and the limiter switch is turned.
#include "app/base/app_settings.h"
#include "audio/effects/filter_fixture.h"
#include "support/allocation_watch.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace effects_test;
using dj::audio::FxFilterBase;

namespace {

TEST(DynamicsFiltersRealTime, ChainAllocatesNothing)
{
    std::unique_ptr<FxFilterBase> dynamics(FxFilterBase::CreateFilterInstance(QStringLiteral("Dynamics"), 44100.f, 2));
    std::unique_ptr<FxFilterBase> agc(FxFilterBase::CreateFilterInstance(QStringLiteral("AGC"), 44100.f, 2));
    std::unique_ptr<FxFilterBase> crusher(FxFilterBase::CreateFilterInstance(QStringLiteral("BitCrush"), 44100.f, 2));
    loadEqFilter(*dynamics, QStringLiteral(R"(<filter mode="0"><param1 value="-20" mappings="1"/><param2 value="4"/>)"
                                           R"(<param3 value="0.001"/><param4 value="0.2"/><param5 value="0"/>)"
                                           R"(<param6 value="0.005" mappings="2"/></filter>)"));
    loadEqFilter(*agc, QStringLiteral(R"(<filter><param1 value="6" mappings="1"/><param2 value="-42"/>)"
                                      R"(<param3 value="-12"/><param4 value="5000" mappings="2"/><param5 value="35000"/></filter>)"));
    loadEqFilter(*crusher, QStringLiteral(R"(<filter><param1 value="8" mappings="1"/><param2 value="2" mappings="2"/>)"
                                          R"(<param3 value="0"/><param4 value="0"/></filter>)"));
    dynamics->nextFilter = agc.get();
    agc->nextFilter = crusher.get();
    std::vector<float> l(441, 0.3f), r(441, -0.2f);
    float* channels[2] = {l.data(), r.data()};
    dynamics->Process(channels, channels, 441); // the limiter switch copy is in place

    const orvane::test::AllocationWatch watch;
    for (int block = 0; block < 200; ++block) {
        dynamics->SetEffectParam(0, float(block * 5));
        dynamics->SetEffectParam(1, 1000.f - float(block * 5));
        dynamics->Process(channels, channels, 441);
    }
    const orvane::test::AllocationCounts counts = watch.counts(); // before a failure report allocates
    EXPECT_EQ(counts, orvane::test::AllocationCounts{});
    EXPECT_EQ(dynamics->getLastResult(), 0);
    dynamics->nextFilter = nullptr;
    agc->nextFilter = nullptr;
}

} // namespace

// A chain of ParamEQ filters on the audio thread (effect parameters, then the
// block) allocates and frees nothing, also while the parameters move.
#include "audio/effects/filter_fixture.h"
#include "support/allocation_watch.h"

#include <gtest/gtest.h>

#include <vector>

using namespace effects_test;

namespace {

TEST(ParamEqRealTime, ChainAllocatesNothing)
{
    auto low = makeEqFilter();
    auto low2 = makeEqFilter();
    loadEqFilter(*low, R"(<filter eq-type="6"><paramFC value="260"/><paramQ value="1"/>)"
                       R"(<paramGain value="0" min="-24" max="12" mappings="1"/></filter>)");
    loadEqFilter(*low2, R"(<filter eq-type="6"><paramFC value="260" mappings="2"/><paramQ value="1"/>)"
                        R"(<paramGain value="0" min="-12" max="0" mappings="1"/></filter>)");
    low->nextFilter = low2.get();
    std::vector<float> l(441, 0.1f), r(441, -0.1f);
    float* channels[2] = {l.data(), r.data()};

    const orvane::test::AllocationWatch watch;
    for (int block = 0; block < 200; ++block) {
        low->SetEffectParam(0, float(block * 5));
        low->SetEffectParam(1, 1000.f - float(block * 5));
        low->SetEffectParam(5, 500.f); // mapped nowhere
        low->Process(channels, channels, 441);
    }
    const orvane::test::AllocationCounts counts = watch.counts(); // before a failure report allocates
    EXPECT_EQ(counts, orvane::test::AllocationCounts{});
    EXPECT_EQ(low->getLastResult(), 0);
    low->nextFilter = nullptr;
}

} // namespace

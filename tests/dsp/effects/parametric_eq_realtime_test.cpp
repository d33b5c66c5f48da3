// The equaliser engine's per-block calls allocate and free nothing, also
// while type and parameters change between blocks.
#include "dsp/base/dsp_allocator.h"
#include "dsp/base/dsp_instance.h"
#include "dsp/effects/parametric_eq/parametric_eq_if.h"
#include "support/allocation_watch.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The engine is created before the watch starts, so only the calls inside the loop are counted,
// both by the allocator's byte total and by the watch.
TEST(ParametricEqRealTime, ProcessingAllocatesNothing)
{
    DspInstance<CParametricEqIf> eq;
    ASSERT_EQ(dspCreateInstance(eq, 44100.f, 2), 0);
    std::vector<float> l(441, 0.25f), r(441, -0.25f);
    float* channels[2] = {l.data(), r.data()};

    const int64_t before = dspAllocator::getNumOfBytesAllocated();
    const orvane::test::AllocationWatch watch;
    for (int block = 0; block < 200; ++block) {
        // The type cycles through every shape, one per block. Frequency rises 90 Hz per block from
        // 50 Hz to 17960 Hz at block 199, and gain sweeps -24 .. 23 dB. The magnitude query runs
        // inside the watched loop too.
        eq->SetType(CParametricEqIf::EqType_t(block % CParametricEqIf::kNumOfTypes));
        eq->SetParam(CParametricEqIf::kFrequency, 50.f + 90.f * float(block));
        eq->SetParam(CParametricEqIf::kGain, float(block % 48) - 24.f);
        eq->SetBypass(block % 17 == 0);
        eq->Process(channels, channels, 441);
        (void)eq->GetMagnitudeInDb(1000.f);
    }
    const orvane::test::AllocationCounts counts = watch.counts(); // before a failure report allocates
    EXPECT_EQ(counts, orvane::test::AllocationCounts{});
    EXPECT_EQ(dspAllocator::getNumOfBytesAllocated(), before);
}

} // namespace

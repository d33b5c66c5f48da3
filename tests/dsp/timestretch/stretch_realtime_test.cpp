// The stretch engine's per-block calls (factor setting, frames needed,
// ProcessData) allocate and free nothing, also while the factors move.
#include "stretch_driver.h"

#include "dsp/base/dsp_allocator.h"
#include "support/allocation_watch.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(StretchRealTime, ProcessingAllocatesNothing)
{
    orvane::test::timestretch::StretchDriver driver(44100.f, 2);
    ASSERT_EQ(driver.result(), kDspOk);
    CStretchIf& engine = *driver.engine();
    const int capacity = engine.GetMaxFramesNeeded(0.1f, 1.0f);
    ASSERT_GT(capacity, 0);
    std::vector<std::vector<float>> in(2, orvane::test::timestretch::noise(size_t(capacity), 7, 0.3f));
    std::vector<std::vector<float>> out(2, std::vector<float>(orvane::test::timestretch::kBlock));
    float* inPtr[2] = {in[0].data(), in[1].data()};
    float* outPtr[2] = {out[0].data(), out[1].data()};

    const int64_t before = dspAllocator::getNumOfBytesAllocated();
    const orvane::test::AllocationWatch watch;
    int delivered = 0;
    for (int block = 0; block < 600; ++block) {
        // A tempo ramp with pitch changes, as a deck's pitch fader and key lock make.
        const float stretch = 0.7f + 0.6f * float(block % 100) / 100.0f;
        float pitch = block < 300 ? 1.0f : 1.12f;
        engine.SetStretchPitchQFactor(stretch, pitch, false);
        const int needed = engine.GetFramesNeeded();
        if (engine.ProcessData(inPtr, needed, outPtr) == 0)
            ++delivered;
        (void)engine.GetTimePos();
    }
    engine.ProcessData(nullptr, 0, outPtr);  // the flush of the tail
    const orvane::test::AllocationCounts counts = watch.counts();  // before a failure report allocates
    EXPECT_EQ(counts, orvane::test::AllocationCounts{});
    EXPECT_EQ(dspAllocator::getNumOfBytesAllocated(), before);
    EXPECT_GT(delivered, 500);
}

}  // namespace

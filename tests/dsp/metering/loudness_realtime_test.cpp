// The loudness meters' per-block calls allocate and free nothing: neither
// through operator new (the allocation watch) nor through the engines'
// allocator. (The loudness range is a result read at the end: it sorts a
// copy of the gating blocks and is not a per-block call.)
#include "dsp/base/dsp_allocator.h"
#include "dsp/base/dsp_instance.h"
#include "dsp/base/dsp_result.h"
#include "dsp/metering/loudness_atsca85.h"
#include "dsp/metering/loudness_if.h"
#include "dsp/metering/loudness_signals.h"
#include "support/allocation_watch.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using dspMetering::CLoudnessATSCA85;

TEST(LoudnessRealTime, BlocksAllocateNothing)
{
    // 5 s of programme in blocks of 1000 frames (not the meters' block size),
    // with a pause and the readings a display takes per block.
    const orvane::test::metering::Planar p = orvane::test::metering::sine(48000, 2, 1000.0, -20.0, 5.0);
    DspInstance<CLoudnessIf> ebu;
    ASSERT_EQ(dspCreateInstance(ebu, 48000, 2, p.frames(), 4096), kDspOk);
    DspInstance<CLoudnessATSCA85> atsc;
    ASSERT_EQ(dspCreateInstance(atsc, 48000, 2, 4096), kDspOk);
    atsc->Start();
    std::vector<std::vector<const float*>> blocks;
    for (size_t from = 0; from + 1000 <= p.frames(); from += 1000)
        blocks.push_back(p.pointers(from));
    const int64_t before = dspAllocator::getNumOfBytesAllocated();
    const orvane::test::AllocationWatch watch;
    float sink = 0.0f;
    for (size_t i = 0; i < blocks.size(); ++i) {
        const size_t from = i * 1000;
        const std::vector<const float*>& ptrs = blocks[i];
        if (from == 96000)
            ebu->Pause();
        if (from == 144000)
            ebu->Start();
        ASSERT_EQ(ebu->Process(ptrs.data(), 1000), kDspOk);
        ASSERT_EQ(atsc->Process(ptrs.data(), 1000), kDspOk);
        sink += ebu->GetMomentaryLoudness() + ebu->GetShortTermLoudness() + atsc->GetShortTermLoudness();
    }
    sink += ebu->GetProgrammeLoudness();
    const orvane::test::AllocationCounts counts = watch.counts();  // before a failure report allocates
    EXPECT_EQ(counts, orvane::test::AllocationCounts{});
    EXPECT_EQ(dspAllocator::getNumOfBytesAllocated(), before);
    EXPECT_NE(sink, 0.0f);
}

}  // namespace

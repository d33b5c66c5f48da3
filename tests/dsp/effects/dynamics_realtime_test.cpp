// The per-block calls of the dynamics, gain-riding and bit crusher engines
// allocate and free nothing, also while their settings change between blocks.
#include "dsp/base/dsp_allocator.h"
#include "dsp/base/dsp_instance.h"
#include "dsp/effects/agc/effect_dynamics.h"
#include "dsp/effects/bitcrush/bit_crush_if.h"
#include "dsp/effects/dynamics/dynamics_if.h"
#include "support/allocation_watch.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(DynamicsEnginesRealTime, ProcessingAllocatesNothing)
{
    DspInstance<CDynamicsIf> dynamics;
    DspInstance<CBitCrushIf> crusher;
    ASSERT_EQ(dspCreateInstance(dynamics, 44100.f, 2), 0);
    ASSERT_EQ(dspCreateInstance(crusher, 44100.f, 2), 0);
    CEffectDynamics agc(nullptr, 44100.f);
    agc.start();
    std::vector<float> l(441), r(441), interleaved(2 * 441);
    float* channels[2] = {l.data(), r.data()};

    // The byte count and the watch start after the engines, the buffers and agc.start() are set
    // up, so only the loop's calls are measured.
    const int64_t before = dspAllocator::getNumOfBytesAllocated();
    const orvane::test::AllocationWatch watch;
    for (int block = 0; block < 200; ++block) {
        for (std::size_t j = 0; j < l.size(); ++j) {
            // Each block gets one constant level, from -0.9 to 0.9 in steps of 0.3, with the right
            // channel negated.
            l[j] = float(block % 7) * 0.3f - 0.9f;
            r[j] = -l[j];
        }
        // Settings change every block: all four modes, link on every third block, look-ahead from
        // 0 to 9.9 ms, thresholds from 0 to -59 dB and bypass on every eleventh block.
        dynamics->SetMode(CDynamicsIf::DynMode_t(block % 4));
        dynamics->SetChannelLink(block % 3 == 0);
        dynamics->SetParam(CDynamicsIf::kLookAhead, 0.0001f * float(block % 100));
        dynamics->SetParam(CDynamicsIf::kThreshold, -float(block % 60));
        dynamics->SetBypass(block % 11 == 0);
        dynamics->Process(channels, nullptr, channels, 441);
        // Bit depths from 1 to 32, downsample factors from 1 to 9, and both overflow settings.
        crusher->SetParam(CBitCrushIf::kBitDepth, float(1 + block % 32));
        crusher->SetParam(CBitCrushIf::kDownsample, float(1 + block % 9));
        crusher->SetParam(CBitCrushIf::kOverflow, float(block % 2));
        crusher->Process(channels, channels, 441);
        for (std::size_t j = 0; j < l.size(); ++j) {
            interleaved[2 * j] = l[j];
            interleaved[2 * j + 1] = r[j];
        }
        agc.setparam(CEffectDynamics::kPreset, block % 3);
        agc.setparam(CEffectDynamics::kAttackMs, block % 10);
        // The gain rider works on interleaved frames, so the planar channels are packed into pairs
        // first.
        agc.process(reinterpret_cast<float(*)[2]>(interleaved.data()), 441, 0.f);
    }
    const orvane::test::AllocationCounts counts = watch.counts(); // before a failure report allocates
    EXPECT_EQ(counts, orvane::test::AllocationCounts{});
    // The allocator's byte count must be back where it started.
    EXPECT_EQ(dspAllocator::getNumOfBytesAllocated(), before);
}

} // namespace

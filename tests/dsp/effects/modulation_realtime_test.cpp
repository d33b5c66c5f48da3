// The delay, chorus/flanger, resonant low-pass and phaser engines' per-block calls allocate and free
// nothing, also while parameters move between blocks.
#include "dsp/base/dsp_allocator.h"
#include "dsp/base/dsp_instance.h"
#include "dsp/effects/chorus_flanger/chorus_flanger_if.h"
#include "dsp/effects/delay/delay_if.h"
#include "dsp/effects/phaser/phaser_if.h"
#include "dsp/effects/resonance_lp/resonance_lp_if.h"
#include "support/allocation_watch.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// All four engines are created and their oscillator shapes set before the byte count and the watch
// start, so only the loop's calls are counted. Each of the 200 blocks runs delay, chorus, resonant
// low-pass and phaser in turn on the same two 441-frame buffers, in place.
TEST(ModulationRealTime, EnginesAllocateNothingPerBlock)
{
    DspInstance<CDelayIf> delay;
    DspInstance<CChorusFlangerIf> chorus;
    DspInstance<CResonanceLpIf> resonance;
    DspInstance<CPhaserIf> phaser;
    ASSERT_EQ(dspCreateInstance(resonance, 44100.f, 2), 0);
    ASSERT_EQ(dspCreateInstance(phaser, 44100.f, 2), 0);
    resonance->SetLfoType(kFxLfoSine);
    ASSERT_EQ(dspCreateInstance(delay, 44100.f, 2, 8.f, 0.f), 0);
    ASSERT_EQ(dspCreateInstance(chorus, 44100.f, 2), 0);
    delay->SetLfoType(kFxLfoTriangle);
    std::vector<float> l(441, 0.25f), r(441, -0.25f);
    float* channels[2] = {l.data(), r.data()};

    // Two separate checks: the allocator's running byte total, read here and compared after the
    // loop, and the watch's counts of allocations and frees made during the loop.
    const int64_t before = dspAllocator::getNumOfBytesAllocated();
    const orvane::test::AllocationWatch watch;
    // Settings move every block. Bypass turns on every 13th, 11th and 7th block for delay, chorus
    // and phaser, so each engine enters and leaves bypass while its parameters change. The
    // phaser's stage count cycles 0 .. 10, and the cut-off climbs by 100 Hz per block up to 20000
    // Hz.
    for (int block = 0; block < 200; ++block) {
        delay->SetParam(CDelayIf::kMeanDelay, 0.01f * float(block));
        delay->SetParam(CDelayIf::kFeedback, 0.004f * float(block));
        delay->SetBypass(block % 13 == 0);
        delay->Process(channels, channels, 441);
        chorus->SetParam(CChorusFlangerIf::kModulationFreq, 0.1f * float(block % 50));
        chorus->SetParam(CChorusFlangerIf::kDelay, 0.0005f * float(block % 100));
        chorus->SetBypass(block % 11 == 0);
        chorus->Process(channels, channels, 441);
        resonance->SetParam(CResonanceLpIf::kCutOff, 100.f * float(1 + block));
        resonance->SetParam(CResonanceLpIf::kModulationFreq, 0.1f * float(block % 50));
        resonance->Process(channels, channels, 441);
        phaser->SetNumOfStages(block % 11);
        phaser->SetParam(CPhaserIf::kModulationRange, 0.005f * float(block));
        phaser->SetBypass(block % 7 == 0);
        phaser->Process(channels, channels, 441);
    }
    const orvane::test::AllocationCounts counts = watch.counts(); // before a failure report allocates
    EXPECT_EQ(counts, orvane::test::AllocationCounts{});
    EXPECT_EQ(dspAllocator::getNumOfBytesAllocated(), before);
}

} // namespace

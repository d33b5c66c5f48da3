// The reverb blocks' per-sample calls allocate nothing: the allocation watch
// counts operator new and delete on this thread, the engine allocator's byte
// counter what the blocks would take from it.
#include "dsp/base/dsp_allocator.h"
#include "dsp/base/dsp_instance.h"
#include "dsp/effects/reverb/all_pass.h"
#include "dsp/effects/reverb/bass_boost.h"
#include "dsp/effects/reverb/early_refl.h"
#include "dsp/effects/reverb/lfo.h"
#include "dsp/effects/reverb/low_pass.h"
#include "dsp/effects/reverb/tank.h"
#include "dsp/effects/reverb/tank_param.h"
#include "support/allocation_watch.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using namespace fxreverb;

TEST(ReverbRealTime, PerSampleCallsAllocateNothing)
{
    // Every block is built and configured before the watch starts, so their own allocations are
    // not counted.
    const TankParam first = TankParam::FirstHalf(44100);
    const TankParam second = TankParam::SecondHalf(44100);
    CTank a(&first);
    CTank b(&second);
    CEarlyRefl er(44100.f, 1.f);
    CBassBoost shelf(44100.f);
    DspInstance<CLowPass> lp;
    DspInstance<CAllPass> diffuser;
    // Each creation result must be 0 before the loop runs.
    ASSERT_EQ(a.GetCreateResult(), 0);
    ASSERT_EQ(b.GetCreateResult(), 0);
    ASSERT_EQ(er.GetCreateResult(), 0);
    ASSERT_EQ(dspCreateInstance(lp, 44100, 1), 0);
    ASSERT_EQ(dspCreateInstance(diffuser, 44100, 0.0047713448f, 0.f, 0.f, 0.75f, false), 0);
    ASSERT_EQ(lp->SetLFOType(CLFO::kLFONoise), 0);
    lp->SetResonance(1.f);
    lp->SetCutOff(8000.f);

    {
        // Baseline of the engine allocator's byte counter.
        const int64_t bytesBefore = dspAllocator::getNumOfBytesAllocated();
        const orvane::test::AllocationWatch watch;
        float fa = 0.f;
        float fb = 0.f;
        for (int n = 0; n < 20000; ++n) {
            // A unit impulse every 441 samples, with silence between.
            float x = (n % 441 == 0) ? 1.f : 0.f;
            float pair[2];
            er.ProcessSample(x, pair, CEarlyRefl::kChannel0);
            lp->Process(&x, &x, 1);
            // Coefficients are recomputed only when flagged as due, as after the gain change at
            // sample 10000.
            if (shelf.m_iCoeffsDue) {
                shelf.CalcCoeff();
            }
            x = diffuser->ProcessSample(shelf.ProcessSample(x));
            // The two halves feed each other crosswise, each taking the other's previous output
            // saved in fa and fb. The order of the two calls therefore does not change the result.
            const float ra = a.ProcessSample(fb + x);
            const float rb = b.ProcessSample(fa + x);
            fa = ra;
            fb = rb;
            // The coefficient, excursion, cut-off and delay-scale changes mid-run must not
            // allocate either.
            if (n == 10000) { // parameter moves between samples
                shelf.m_fGain = -6.f;
                shelf.m_iCoeffsDue = 1;
                lp->SetCutOff(5000.f);
                a.m_pAllPass1->SetCoeff(-0.5f);
                a.m_pAllPass1->SetExcursion(0.0002f);
                er.ScaleDelays(4.f);
            }
        }
        // The resets happen inside the watched scope, so they are counted too.
        a.Reset();
        er.Reset();
        lp->Reset();
        const int64_t allocations = watch.allocations(); // read before a failure report allocates
        const int64_t releases = watch.releases();
        const int64_t bytes = dspAllocator::getNumOfBytesAllocated() - bytesBefore;
        EXPECT_EQ(allocations, 0);
        EXPECT_EQ(releases, 0);
        EXPECT_EQ(bytes, 0);
    }
}

} // namespace

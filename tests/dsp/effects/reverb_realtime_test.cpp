// The reverb blocks' per-sample calls allocate nothing. A minimal operator-new
// counter watches this thread (the engine objects themselves come from the
// engine allocator, whose byte counter is checked as well).
#include "dsp/base/dsp_allocator.h"
#include "dsp/effects/reverb/all_pass.h"
#include "dsp/effects/reverb/bass_boost.h"
#include "dsp/effects/reverb/early_refl.h"
#include "dsp/effects/reverb/lfo.h"
#include "dsp/effects/reverb/low_pass.h"
#include "dsp/effects/reverb/tank.h"
#include "dsp/effects/reverb/tank_param.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
thread_local bool t_watched = false;
std::atomic<int> g_allocations{0};
} // namespace

void* operator new(std::size_t size)
{
    if (t_watched) {
        ++g_allocations;
    }
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return ::operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (t_watched) {
        ++g_allocations;
    }
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return ::operator new(size, tag);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

namespace {

using namespace fxreverb;

// Counts the allocations of this thread between construction and count().
class AllocationWatch {
public:
    AllocationWatch()
        : m_bytes(dspAllocator::getNumOfBytesAllocated())
        , m_news(g_allocations.load())
    {
        t_watched = true;
    }
    ~AllocationWatch() { t_watched = false; }
    int news() const { return g_allocations.load() - m_news; }
    int64_t bytes() const { return dspAllocator::getNumOfBytesAllocated() - m_bytes; }

private:
    int64_t m_bytes;
    int m_news;
};

TEST(ReverbRealTime, TheWatchSeesAnAllocation)
{
    AllocationWatch watch;
    auto* p = new int(3);
    EXPECT_EQ(watch.news(), 1);
    delete p;
}

TEST(ReverbRealTime, PerSampleCallsAllocateNothing)
{
    const TankParam first = TankParam::FirstHalf(44100);
    const TankParam second = TankParam::SecondHalf(44100);
    CTank a(&first);
    CTank b(&second);
    CEarlyRefl er(44100.f, 1.f);
    CBassBoost shelf(44100.f);
    CLowPass* lp = nullptr;
    CAllPass* diffuser = nullptr;
    ASSERT_EQ(a.GetCreateResult(), 0);
    ASSERT_EQ(b.GetCreateResult(), 0);
    ASSERT_EQ(er.GetCreateResult(), 0);
    ASSERT_EQ(CLowPass::CreateInstance(lp, 44100, 1), 0);
    ASSERT_EQ(CAllPass::CreateInstance(diffuser, 44100, 0.0047713448f, 0.f, 0.f, 0.75f, false), 0);
    ASSERT_EQ(lp->SetLFOType(CLFO::kLFONoise), 0);
    lp->SetResonance(1.f);
    lp->SetCutOff(8000.f);

    {
        AllocationWatch watch;
        float fa = 0.f;
        float fb = 0.f;
        for (int n = 0; n < 20000; ++n) {
            float x = (n % 441 == 0) ? 1.f : 0.f;
            float pair[2];
            er.ProcessSample(x, pair, CEarlyRefl::kChannel0);
            lp->Process(&x, &x, 1);
            if (shelf.m_iCoeffsDue) {
                shelf.CalcCoeff();
            }
            x = diffuser->ProcessSample(shelf.ProcessSample(x));
            const float ra = a.ProcessSample(fb + x);
            const float rb = b.ProcessSample(fa + x);
            fa = ra;
            fb = rb;
            if (n == 10000) { // parameter moves between samples
                shelf.m_fGain = -6.f;
                shelf.m_iCoeffsDue = 1;
                lp->SetCutOff(5000.f);
                a.m_pAllPass1->SetCoeff(-0.5f);
                a.m_pAllPass1->SetExcursion(0.0002f);
                er.ScaleDelays(4.f);
            }
        }
        a.Reset();
        er.Reset();
        lp->Reset();
        EXPECT_EQ(watch.news(), 0);
        EXPECT_EQ(watch.bytes(), 0);
    }
    CLowPass::DestroyInstance(lp);
    CAllPass::DestroyInstance(diffuser);
}

} // namespace

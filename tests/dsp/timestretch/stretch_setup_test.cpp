// Creation, factor checks and quantisation, and the pull bookkeeping of the
// stretch engine (frames requested, blocks delivered).
#include "stretch_driver.h"

#include "dsp/base/dsp_result.h"
#include "dsp/timestretch/stretch_mc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <vector>

using orvane::test::timestretch::kBlock;

namespace {

using EnginePtr = DspInstance<CStretchIf>;

// Creation goes through dspCreateInstance with the shared 128-frame block. The mode arrives as an
// int so callers can write either enum value, and it is cast back for the call. A failed creation
// only records a non-fatal expectation and returns the empty holder, so callers that go on to
// dereference check it first, as the FFT table loop does with ASSERT_TRUE.
EnginePtr create(float rate, int channels, int mode = CStretchIf::kProcModeStandard)
{
    EnginePtr e;
    const int r = dspCreateInstance(e, kBlock, channels, rate, static_cast<CStretchIf::_stretch_proc_mode>(mode));
    EXPECT_EQ(r, kDspOk);
    return e;
}

// The engine as the decks leave it after creation.
EnginePtr createReset(float rate, int channels)
{
    // The sequence is Reset, then stretch and pitch of 1.0 through SetStretchQPitchFactor, the
    // same as StretchDriver::restart. At 44100 Hz this leaves the engine with 2048 frames buffered
    // negatively and a time position of 0.
    EnginePtr e = create(rate, channels);
    e->Reset();
    float stretch = 1.0f;
    EXPECT_EQ(e->SetStretchQPitchFactor(stretch, 1.0f, false), kDspOk);
    return e;
}

// FFT size and current hop sizes are read through the concrete CStretchMC type because the engine
// is held by its interface; dynamic_cast gives null if the object is of another type.
CStretchMC* impl(const EnginePtr& e)
{
    return dynamic_cast<CStretchMC*>(e.get());
}

} // namespace

TEST(StretchCreate, RefusesUnusableArgumentsAndPicksFftSizeByRate)
{
    // out starts as a non-null marker that is never dereferenced. The next check shows that
    // refusing three channels leaves it untouched, while the sample-rate refusal after it sets out
    // to null.
    CStretchIf* sentinel = reinterpret_cast<CStretchIf*>(0x10);
    CStretchIf* out = sentinel;
    EXPECT_EQ(CStretchIf::CreateInstance(out, kBlock, 3, 44100.f, CStretchIf::kProcModeStandard), kDspErrInvalidArgument);
    EXPECT_EQ(out, sentinel);
    EXPECT_EQ(CStretchIf::CreateInstance(out, kBlock, 0, 44100.f, CStretchIf::kProcModeStandard), kDspErrInvalidArgument);
    EXPECT_EQ(CStretchIf::CreateInstance(out, kBlock, 2, 0.f, CStretchIf::kProcModeStandard), kDspErrSampleRate);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(CStretchIf::CreateInstance(out, kBlock, 2, std::nanf(""), CStretchIf::kProcModeStandard), kDspErrSampleRate);
    EXPECT_EQ(CStretchIf::CreateInstance(out, 0, 2, 44100.f, CStretchIf::kProcModeStandard), kDspErrInvalidArgument);
    EXPECT_EQ(out, nullptr);

    // The FFT size steps with the rate: 22050 and 31999 Hz get 2048, 44100 and 48000 get 4096,
    // 96000 gets 8192 and 192000 gets 16384. A fresh standard-mode engine uses a quarter of it as
    // input hop, for example 4096 / 4 = 1024.
    const struct {
        float rate;
        int fft;
    } table[] = {{22050.f, 2048}, {31999.f, 2048}, {44100.f, 4096}, {48000.f, 4096}, {96000.f, 8192}, {192000.f, 16384}};
    for (const auto& row : table) {
        EnginePtr e = create(row.rate, 2);
        ASSERT_TRUE(e) << row.rate;
        EXPECT_EQ(impl(e)->GetFFTSize(), row.fft) << row.rate;
        EXPECT_EQ(impl(e)->GetCurrentInHopSize(), row.fft / 4) << row.rate;
    }
    EXPECT_EQ(CStretchIf::DestroyInstance(nullptr), kDspOk);
}

TEST(StretchCreate, StereoInputModeOnlyForTwoChannels)
{
    EnginePtr mono = create(44100.f, 1);
    EXPECT_EQ(mono->SetStereoInputMode(CStretchMCIf::kStereoSumDifference), kDspErrNotApplicable);
    EnginePtr stereo = create(44100.f, 2);
    EXPECT_EQ(stereo->SetStereoInputMode(CStretchMCIf::kStereoIndependent), kDspOk);
    EXPECT_EQ(stereo->SetStereoInputMode(CStretchMCIf::kStereoSumDifference), kDspOk);
}

// ---- factor quantisation and hop choice

struct HopCase {
    // A requested rate and factor pair, with the input and output hops that engine is expected to
    // choose for it.
    float rate;
    float stretch;
    float pitch;
    int inHop;
    int outHop;
};

// GoogleTest calls this to print a parameter in failure messages instead of dumping its bytes.
void PrintTo(const HopCase& c, std::ostream* os)
{
    *os << c.rate << " Hz, stretch " << c.stretch << ", pitch " << c.pitch << ": hops " << c.inHop << "/" << c.outHop;
}

class StretchHops : public ::testing::TestWithParam<HopCase> {};

TEST_P(StretchHops, ChoosesHopsByProductAndWritesQuantisedFactorsBack)
{
    const HopCase& tc = GetParam();
    EnginePtr e = createReset(tc.rate, 2);
    float stretch = tc.stretch;
    ASSERT_EQ(e->SetStretchQPitchFactor(stretch, tc.pitch, false), kDspOk);
    EXPECT_EQ(impl(e)->GetCurrentInHopSize(), tc.inHop);
    EXPECT_EQ(impl(e)->GetCurrentOutHopSize(), tc.outHop);
    // The only ratio the engine can realise is outHop / inHop. SetStretchQPitchFactor therefore
    // writes stretch back as that ratio over pitch, and SetStretchPitchQFactor writes pitch back
    // as that ratio over stretch.
    const float quantised = static_cast<float>(tc.outHop) / static_cast<float>(tc.inHop);
    EXPECT_FLOAT_EQ(stretch, quantised / tc.pitch);

    float pitch = tc.pitch;
    ASSERT_EQ(e->SetStretchPitchQFactor(tc.stretch, pitch, false), kDspOk);
    EXPECT_EQ(impl(e)->GetCurrentInHopSize(), tc.inHop);
    EXPECT_EQ(impl(e)->GetCurrentOutHopSize(), tc.outHop);
    EXPECT_FLOAT_EQ(pitch, quantised / tc.stretch);
}

// The input hop shrinks as stretch times pitch grows: 1024 up to 1.5, 512 at 2, 256 at 2.2, 128 at
// 3.2 and 64 at 5 and 10. Every expected output hop is inHop times the product, truncated and made
// even. For example 1024 × 1.06 = 1085.44 gives 1084, and 512 × 0.92 = 471.04 gives 470.
INSTANTIATE_TEST_SUITE_P(
    Products, StretchHops,
    ::testing::Values(HopCase{44100.f, 1.06f, 1.0f, 1024, 1084},   // written back as 1.05859375
                      HopCase{44100.f, 1.0f, 1.06f, 1024, 1084},
                      HopCase{44100.f, 2.0f, 1.0f, 512, 1024},
                      HopCase{44100.f, 1.5f, 1.0f, 1024, 1536},    // 1.5 still N/4
                      HopCase{44100.f, 1.1f, 2.0f, 256, 563 & ~1}, // 2.2f lies above 2.2: N/16
                      HopCase{44100.f, 3.2f, 1.0f, 128, 409 & ~1}, // 3.2f lies above 3.2: N/32
                      HopCase{44100.f, 5.0f, 1.0f, 64, 320},
                      HopCase{44100.f, 5.0f, 2.0f, 64, 640},
                      HopCase{44100.f, 0.1f, 1.0f, 1024, 102},
                      HopCase{22050.f, 0.92f, 1.0f, 512, 470},
                      HopCase{96000.f, 1.08f, 1.0f, 2048, 2210}));

// The comparison is exact: 1084 / 1024 is representable in float, and both setters must return
// exactly that.
TEST(StretchFactors, Writes106BackAs1Point05859375BothWays)
{
    EnginePtr e = createReset(44100.f, 2);
    float stretch = 1.06f;
    ASSERT_EQ(e->SetStretchQPitchFactor(stretch, 1.0f, false), kDspOk);
    EXPECT_EQ(stretch, 1.05859375f);
    float pitch = 1.06f;
    ASSERT_EQ(e->SetStretchPitchQFactor(1.0f, pitch, false), kDspOk);
    EXPECT_EQ(pitch, 1.05859375f);
}

TEST(StretchFactors, FineModeUsesTheEighthHopForModerateProducts)
{
    // In fine mode a new 44100 Hz engine already uses 512 (N/8) as input hop, and the products 1.5
    // and 1.6 keep it there.
    EnginePtr e = create(44100.f, 2, CStretchIf::kProcModeFine);
    EXPECT_EQ(impl(e)->GetCurrentInHopSize(), 512);
    float stretch = 1.5f;
    ASSERT_EQ(e->SetStretchQPitchFactor(stretch, 1.0f, false), kDspOk);
    EXPECT_EQ(impl(e)->GetCurrentInHopSize(), 512);
    stretch = 1.6f;
    ASSERT_EQ(e->SetStretchQPitchFactor(stretch, 1.0f, false), kDspOk);
    EXPECT_EQ(impl(e)->GetCurrentInHopSize(), 512);
}

// ---- accepted and refused pairs

struct PairCase {
    float stretch;
    float pitch;
    bool accepted;
};

void PrintTo(const PairCase& c, std::ostream* os)
{
    *os << "stretch " << c.stretch << ", pitch " << c.pitch << (c.accepted ? " (accepted)" : " (refused)");
}

class StretchPairs : public ::testing::TestWithParam<PairCase> {};

TEST_P(StretchPairs, RefusedPairsChangeNothing)
{
    const PairCase& tc = GetParam();
    EnginePtr e = createReset(44100.f, 2);
    // Setting 1.06 first moves the engine off its reset state, so a refused pair that reset or
    // recomputed anything would show in the recorded hops, buffered frames, position or request.
    float stretch = 1.06f;
    ASSERT_EQ(e->SetStretchQPitchFactor(stretch, 1.0f, false), kDspOk);
    const int inHop = impl(e)->GetCurrentInHopSize();
    const int outHop = impl(e)->GetCurrentOutHopSize();
    const int buffered = e->GetFramesBuffered();
    const int64_t pos = e->GetTimePos();
    const int needed = e->GetFramesNeeded();

    float s = tc.stretch;
    float p = tc.pitch;
    const int expected = tc.accepted ? kDspOk : kDspErrInvalidArgument;
    EXPECT_EQ(e->SetStretchQPitchFactor(s, tc.pitch, false), expected);
    EXPECT_EQ(e->SetStretchPitchQFactor(tc.stretch, p, false), expected);
    // GetMaxFramesNeeded signals a refused pair with a negative result instead of an error code.
    EXPECT_EQ(e->GetMaxFramesNeeded(tc.stretch, tc.pitch) < 0, !tc.accepted);
    if (!tc.accepted) {
        // NaN never compares equal to itself, so a NaN argument counts as left alone when it is
        // still NaN.
        EXPECT_TRUE(s == tc.stretch || (std::isnan(s) && std::isnan(tc.stretch)));
        EXPECT_TRUE(p == tc.pitch || (std::isnan(p) && std::isnan(tc.pitch)));
        EXPECT_EQ(impl(e)->GetCurrentInHopSize(), inHop);
        EXPECT_EQ(impl(e)->GetCurrentOutHopSize(), outHop);
        EXPECT_EQ(e->GetFramesBuffered(), buffered);
        EXPECT_EQ(e->GetTimePos(), pos);
        EXPECT_EQ(e->GetFramesNeeded(), needed);
    }
}

constexpr float kInf = std::numeric_limits<float>::infinity();

// The accepted pairs sit at the edges of what these cases probe: stretch 0.1 and 10, products 10
// (5 × 2, 2.5 × 4) and 0.1 (0.4 × 0.25), and pitch 4 and 0.25. Just past them, 0.05, 5.5 × 2,
// pitch 4.5 and pitch 0.2 are refused, as are NaN, infinity, zero and negative values.
INSTANTIATE_TEST_SUITE_P(
    Table, StretchPairs,
    ::testing::Values(PairCase{0.05f, 1.0f, false}, PairCase{0.1f, 1.0f, true}, PairCase{5.0f, 2.0f, true},
                      PairCase{5.5f, 2.0f, false}, PairCase{10.0f, 1.0f, true}, PairCase{2.5f, 4.0f, true},
                      PairCase{0.4f, 0.25f, true}, PairCase{1.0f, 4.5f, false}, PairCase{2.0f, 0.2f, false},
                      PairCase{std::nanf(""), 1.0f, false}, PairCase{1.0f, std::nanf(""), false},
                      PairCase{kInf, 0.5f, false}, PairCase{-1.0f, -1.0f, false}, PairCase{-2.0f, 1.0f, false},
                      PairCase{0.0f, 1.0f, false}, PairCase{1.0f, 0.0f, false}));

// ---- the pull bookkeeping

TEST(StretchRequests, FirstRequestPrimesThenOneHopEveryEightBlocks)
{
    EnginePtr e = createReset(44100.f, 2);
    // At 44100 Hz the FFT size is 4096, so buffering starts at minus half of it.
    EXPECT_EQ(e->GetFramesBuffered(), -2048);
    EXPECT_EQ(e->GetTimePos(), 0);

    std::vector<float> l(8192, 0.25f);
    std::vector<float> r(8192, -0.25f);
    std::vector<float> ol(kBlock);
    std::vector<float> orr(kBlock);
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {ol.data(), orr.data()};

    // 5120 first (one priming hop, three hops, one hop spare), then a hop of
    // 1024 whenever the spare hop is used and the output is down to one block.
    std::vector<int> requests;
    for (int b = 0; b < 40; ++b) {
        float pitch = 1.0f;
        ASSERT_EQ(e->SetStretchPitchQFactor(1.0f, pitch, false), kDspOk);
        const int n = e->GetFramesNeeded();
        requests.push_back(n);
        ASSERT_EQ(e->ProcessData(in, n, out), 0) << "block " << b;
        EXPECT_EQ(e->GetTimePos(), (b + 1) * kBlock);
    }
    std::vector<int> expected(40, 0);
    expected[0] = 5120;
    // At stretch 1 each 1024-frame hop yields 1024 output frames, which is 1024 / 128 = 8 blocks.
    // After the first top-up at block 15, the requests therefore recur at 23, 31 and 39.
    for (int b = 15; b < 40; b += 8) {
        expected[b] = 1024;
    }
    EXPECT_EQ(requests, expected);
    // A larger block asks for one more hop (the spare input hop covers the first).
    EXPECT_EQ(e->GetFramesNeeded(1100), 1024);
}

TEST(StretchRequests, TooFewFramesGiveMinusOneAndTheRestTheBlock)
{
    EnginePtr e = createReset(44100.f, 2);
    const int n = e->GetFramesNeeded();
    ASSERT_EQ(n, 5120);
    std::vector<float> l = orvane::test::timestretch::noise(n, 1, 0.5f);
    std::vector<float> r = orvane::test::timestretch::noise(n, 2, 0.5f);
    std::vector<float> ol(kBlock, 7.0f);
    std::vector<float> orr(kBlock, 7.0f);
    float* out[2] = {ol.data(), orr.data()};

    // Splits inside the priming hops and inside the later hops.
    for (int first : {100, 1500, 3000, 4000}) {
        std::fill(ol.begin(), ol.end(), 7.0f);
        e->Reset();
        float stretch = 1.0f;
        e->SetStretchQPitchFactor(stretch, 1.0f, false);
        float* in[2] = {l.data(), r.data()};
        // Too few frames give -1 and leave the output buffer alone, which the 7.0 fill shows. The
        // frames given are still kept, since the next request only covers the rest.
        ASSERT_EQ(e->ProcessData(in, first, out), -1) << first;
        EXPECT_EQ(ol[0], 7.0f);
        const int rest = e->GetFramesNeeded();
        // The remaining request may differ from n - first by up to one hop in either direction,
        // because the engine asks in whole hops of 1024.
        EXPECT_GE(rest, n - first - 1024) << first;
        EXPECT_LE(rest, n - first + 1023) << first;
        float* in2[2] = {l.data() + first, r.data() + first};
        ASSERT_EQ(e->ProcessData(in2, n - first, out), 0) << first;
        EXPECT_EQ(e->GetTimePos(), kBlock);
    }
}

TEST(StretchRequests, MaxFramesNeededSizesForTheSlowestStretchAndRestoresTheFactors)
{
    EnginePtr e = createReset(44100.f, 2);
    float pitch = 1.06f;
    ASSERT_EQ(e->SetStretchPitchQFactor(1.0f, pitch, false), kDspOk);
    const int buffered = e->GetFramesBuffered();
    // 0.1 x 1.0: hops 1024 / 102, 22 hops to fill the block from -2048, plus priming.
    EXPECT_EQ(e->GetMaxFramesNeeded(0.1f, 1.0f), 24576);
    EXPECT_EQ(impl(e)->GetCurrentInHopSize(), 1024);
    EXPECT_EQ(impl(e)->GetCurrentOutHopSize(), 1084);
    EXPECT_EQ(e->GetFramesBuffered(), buffered);
    EXPECT_EQ(e->GetMaxFramesNeeded(0.05f, 1.0f), -1);
}

TEST(StretchRequests, FramesBufferedIsTheStartUpOffsetWhilePriming)
{
    for (float rate : {22050.f, 44100.f, 96000.f}) {
        EnginePtr e = createReset(rate, 1);
        const int half = impl(e)->GetFFTSize() / 2;
        EXPECT_EQ(e->GetFramesBuffered(), -half);
        float pitch = 1.06f;
        ASSERT_EQ(e->SetStretchPitchQFactor(1.0f, pitch, false), kDspOk);
        // Here pitch holds the written-back value 1.05859375, so the offset becomes -2048 /
        // 1.05859375 ≈ -1934.6, truncated to -1934 at 44100 Hz.
        EXPECT_EQ(e->GetFramesBuffered(), static_cast<int>(-half / pitch));
        float stretch = 1.0f;
        // Returning to 1.0 with true as last argument brings the offset back to exactly minus half
        // the FFT size.
        ASSERT_EQ(e->SetStretchQPitchFactor(stretch, 1.0f, true), kDspOk);
        EXPECT_EQ(e->GetFramesBuffered(), -half);
    }
}

TEST(StretchRequests, InputBeyondTheBufferIsNotTaken)
{
    EnginePtr e = createReset(44100.f, 2);
    // The buffer holds 16 N = 65536 frames; the rest of an oversized input is dropped.
    const size_t frames = 100000;
    std::vector<float> l = orvane::test::timestretch::sine(frames, 0.01, 0.5);
    std::vector<float> r = orvane::test::timestretch::sine(frames, 0.02, 0.5);
    std::vector<float> ol(kBlock);
    std::vector<float> orr(kBlock);
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {ol.data(), orr.data()};
    // A single oversized call still succeeds. After it, empty calls keep producing blocks from the
    // buffered input until they stop returning 0.
    ASSERT_EQ(e->ProcessData(in, static_cast<int>(frames), out), 0);
    int blocks = 1;
    while (e->ProcessData(in, 0, out) == 0) {
        ++blocks;
    }
    // Everything buffered was used: 65536 frames less the priming hop, plus
    // the start-up offset, give (65536 - 1024 - 2048) / 128 blocks.
    EXPECT_EQ(blocks, (65536 - 1024 - 2048) / kBlock);
}

// The EBU R128 meter against libebur128, an independent implementation of
// ITU-R BS.1770 and EBU R128 (mode I and LRA), on the same buffers.
// The loudness range is compared on loud material only: below about -50
// LUFS our range gate and libebur128's differ on purpose.
#include "dsp/base/dsp_result.h"
#include "dsp/metering/loudness_if.h"
#include "dsp/metering/loudness_signals.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#if ORVANE_HAVE_LIBEBUR128
#include <ebur128.h>
#endif

namespace {

using orvane::test::metering::Planar;

#if ORVANE_HAVE_LIBEBUR128
struct Reading {
    double programme = 0.0;
    double range = 0.0;
};

Reading ours(const Planar& p)
{
    CLoudnessIf* meter = nullptr;
    EXPECT_EQ(CLoudnessIf::CreateInstance(meter, p.rate, p.numChannels(), p.frames(), 4096), kDspOk);
    if (!meter) {
        return {};
    }
    orvane::test::metering::feed(*meter, p);
    Reading r{meter->GetProgrammeLoudness(), meter->GetLoudnessRange()};
    CLoudnessIf::DestroyInstance(meter);
    return r;
}

Reading reference(const Planar& p)
{
    ebur128_state* st = ebur128_init(static_cast<unsigned>(p.numChannels()), static_cast<unsigned long>(p.rate),
                                     EBUR128_MODE_I | EBUR128_MODE_LRA);
    EXPECT_NE(st, nullptr);
    if (!st) {
        return {};
    }
    const std::vector<float> interleaved = p.interleaved();
    EXPECT_EQ(ebur128_add_frames_float(st, interleaved.data(), p.frames()), EBUR128_SUCCESS);
    Reading r;
    ebur128_loudness_global(st, &r.programme);
    ebur128_loudness_range(st, &r.range);
    ebur128_destroy(&st);
    return r;
}

struct OracleCase {
    std::string name;
    std::function<Planar(int rate)> make;
    bool compareRange;
    double rangeTolerance;
};
#endif

class LoudnessOracle : public ::testing::TestWithParam<int> {};

TEST_P(LoudnessOracle, AgreesWithLibebur128)
{
#if !ORVANE_HAVE_LIBEBUR128
    GTEST_SKIP() << "libebur128 is not installed";
#else
    // Range tolerances: 0.1 to 0.2 LU on steady and stepped material; 1 LU
    // (the tolerance of EBU Tech 3342) on material whose level varies
    // throughout, where the two differ in how often they take a short-term
    // block and in their percentile rule.
    const std::vector<OracleCase> cases = {
        {"stereo sine -23 dBFS", [](int r) { return orvane::test::metering::sine(r, 2, 1000.0, -23.0, 10.0); }, true, 0.1},
        {"stereo sine 100 Hz -12 dBFS", [](int r) { return orvane::test::metering::sine(r, 2, 100.0, -12.0, 6.0); }, true,
         0.1},
        {"mono sine 5 kHz -18 dBFS", [](int r) { return orvane::test::metering::sine(r, 1, 5000.0, -18.0, 6.0); }, true, 0.1},
        {"5.0 sine", [](int r) { return orvane::test::metering::steppedSine(r, 1000.0, {{8, {-28, -28, -24, -30, -30}}}); },
         true, 0.1},
        {"white noise -20 dBFS", [](int r) { return orvane::test::metering::whiteNoise(r, 2, -20.0, 8.0); }, true, 0.2},
        {"white noise -45 dBFS", [](int r) { return orvane::test::metering::whiteNoise(r, 2, -45.0, 8.0, 3); }, true, 0.2},
        {"two levels -20/-30 dBFS", [](int r) { return orvane::test::metering::stereoSteps(r, {{15, -20}, {15, -30}}); },
         true, 0.2},
        {"music-like", [](int r) { return orvane::test::metering::musicLike(r, 8.0); }, true, 1.0},
        {"music-like, 30 s", [](int r) { return orvane::test::metering::musicLike(r, 30.0, -6.0, 5); }, true, 1.0},
        {"quiet music-like", [](int r) { return orvane::test::metering::musicLike(r, 8.0, -40.0); }, false, 0.0},
    };
    for (const OracleCase& c : cases) {
        const Planar p = c.make(GetParam());
        const Reading got = ours(p);
        const Reading want = reference(p);
        EXPECT_NEAR(got.programme, want.programme, 0.1) << c.name << " at " << GetParam() << " Hz";
        if (c.compareRange) {
            EXPECT_NEAR(got.range, want.range, c.rangeTolerance) << c.name << " at " << GetParam() << " Hz";
        }
    }
#endif
}

INSTANTIATE_TEST_SUITE_P(Rates, LoudnessOracle, ::testing::Values(44100, 48000));

} // namespace

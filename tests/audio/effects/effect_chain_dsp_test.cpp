// The effect's DSP callback on a stereo stream: fades, dry paths, order,
// detaching, parameter smoothing and the absence of allocation.
#include "effect_chain_fixture.h"

#include "support/allocation_watch.h"

#include <algorithm>
#include <memory>

namespace effect_chain_test {
namespace {

using dj::audio::CAudioEffectChain;

// The fixture is reused as it stands, so each test reads a stereo stream of constant level, and
// the output rate it changes is put back afterwards.
class EffectDspTest : public ChainStreamTest {};

// The mix of each frame as the callback computes it: n steps per frame.
std::vector<double> expectedMix(float step, std::size_t frames, bool in, double start)
{
    // Models the mix the callback should reach at each frame: every frame moves the level by 2 *
    // step toward 1 (fade in) or 0 (fade out). With step = 1/44100, a fade in from 0 reaches 1.0
    // after 22050 frames.
    std::vector<double> mix(frames);
    double level = start;
    for (std::size_t f = 0; f < frames; ++f) {
        // The level moves only while its end is not yet reached, and the clamp stops the last step
        // from overshooting; for example, 0.99999 + 2/44100 lands on exactly 1.0.
        if (in ? level < 1.0 : level > 0.0)
            level = std::clamp(level + (in ? 2.0 * step : -2.0 * step), 0.0, 1.0);
        mix[f] = level;
    }
    return mix;
}

TEST_F(EffectDspTest, FadeInRampsBothChannelsAlikeAndReachesFullMixOnTime)
{
    struct Case {
        int rate;
        double stepRate;   // the rate the step is computed from
        std::size_t fullAt;  // frames until fully wet
    };
    // At a rate of 22050 the step is still taken from 44100, so the ramp lasts 22050 frames. At
    // 48000 it is taken from 48000, and 2 * 24000 / 48000 = 1 gives 24000 frames.
    for (const Case c : {Case{22050, 44100, 22050}, Case{44100, 44100, 22050}, Case{48000, 48000, 24000}}) {
        setOutputRate(c.rate);
        CAudioEffectChain effect(0);
        auto* zero = new TestFilter(TestFilter::Mode::Zero);
        ASSERT_TRUE(effect.addFilter(zero));
        const snd::Handle h = makeStream();
        effect.SetChannel(h);
        std::vector<float> out(2 * (c.fullAt + 100));
        read(h, out);
        const float step = float(1.0 / c.stepRate);
        const auto mix = expectedMix(step, c.fullAt + 100, true, 0.0);
        std::size_t firstFull = 0;
        for (std::size_t f = 0; f < mix.size(); ++f) {
            ASSERT_EQ(out[2 * f], out[2 * f + 1]) << "rate " << c.rate << " frame " << f;
            // The stream is a constant 1.0 and the filter writes silence, so each sample equals 1
            // - mix, the dry share left at that frame.
            ASSERT_EQ(out[2 * f], 1.f - float(mix[f])) << "rate " << c.rate << " frame " << f;
            // firstFull is 1-based so that 0 can mean the output has not yet become fully wet.
            if (!firstFull && out[2 * f] == 0.f)
                firstFull = f + 1;
        }
        // One frame of slack absorbs float rounding in the accumulated steps.
        EXPECT_NEAR(double(firstFull), double(c.fullAt), 1.0) << "rate " << c.rate;
    }
}

TEST_F(EffectDspTest, ZeroOnTimeIsWetFromTheFirstFrame)
{
    CAudioEffectChain effect(0);
    // With no on-transition the silent filter takes every sample from the first frame on.
    effect.setOnTransitionTime(0);
    effect.addFilter(new TestFilter(TestFilter::Mode::Zero));
    const snd::Handle h = makeStream();
    effect.SetChannel(h);
    std::vector<float> out(64);
    read(h, out);
    EXPECT_EQ(out, std::vector<float>(64, 0.f));
}

TEST_F(EffectDspTest, ReversalMidFadeRampsBackAndTellsTheChainOnceWhenOff)
{
    CAudioEffectChain effect(0);
    // An effect that is not always enabled can be switched off, and its filters are then told so.
    effect.setAllwayEnabled(false);
    effect.ActivateEffect(true, 1000);
    auto* zero = new TestFilter(TestFilter::Mode::Zero);
    effect.addFilter(zero);
    const snd::Handle h = makeStream();
    effect.SetChannel(h);
    std::vector<float> first(2 * 1000);
    read(h, first);
    const float step = float(1.0 / 44100.0);
    // After 1000 frames at 2/44100 per frame the mix is about 0.0454, and the fade out starts from
    // there rather than from 1.
    const double reached = expectedMix(step, 1000, true, 0.0).back();
    ASSERT_EQ(effect.getMix(), float(reached));
    effect.ActivateEffect(false, 1000);
    std::vector<float> second(2 * 1200);
    read(h, second);
    // Falling by 2/44100 per frame, the mix reaches 0 after about 1000 of the 1200 frames, so the
    // tail of the buffer is dry.
    const auto mix = expectedMix(step, 1200, false, reached);
    for (std::size_t f = 0; f < mix.size(); ++f) {
        ASSERT_EQ(second[2 * f], second[2 * f + 1]) << f;
        ASSERT_EQ(second[2 * f], 1.f - float(mix[f])) << f;
    }
    EXPECT_EQ(effect.getMix(), 0.f);
    EXPECT_EQ(zero->turnedOff.load(), 1);
    // A further read stays fully dry and does not tell the filter a second time.
    read(h, second);
    EXPECT_EQ(second, std::vector<float>(second.size(), 1.f));
    EXPECT_EQ(zero->turnedOff.load(), 1);
}

TEST_F(EffectDspTest, OffEffectAndEffectWithoutFiltersLeaveTheStreamUntouched)
{
    CAudioEffectChain off(0);
    // This effect is never activated and is not always enabled, so its filter must leave the
    // stream alone.
    off.setAllwayEnabled(false);
    off.addFilter(new TestFilter(TestFilter::Mode::Zero));
    CAudioEffectChain empty(1);
    // This effect is activated but has no filters; its mix stays 0 and the stream passes through.
    empty.ActivateEffect(true, 1000);
    // The stream callback reads level through its pointer on every call, so the value must be set
    // before the read.
    level = 0.25f;
    const snd::Handle h = makeStream();
    off.SetChannel(h);
    empty.SetChannel(h);
    std::vector<float> out(2 * 3000);
    read(h, out);
    EXPECT_EQ(out, std::vector<float>(out.size(), 0.25f));
    EXPECT_EQ(empty.getMix(), 0.f);
}

TEST_F(EffectDspTest, TwoEffectsRunInPriorityOrderAndChannelZeroDetaches)
{
    // zero (priority 10) then add-half (0) gives 0.5; the other order 0.
    for (const bool zeroFirst : {true, false}) {
        CAudioEffectChain zero(zeroFirst ? 10 : 0);
        CAudioEffectChain add(zeroFirst ? 0 : 10);
        for (CAudioEffectChain* e : {&zero, &add})
            e->setOnTransitionTime(0);
        zero.addFilter(new TestFilter(TestFilter::Mode::Zero));
        add.addFilter(new TestFilter(TestFilter::Mode::AddHalf));
        const snd::Handle h = makeStream();
        zero.SetChannel(h);
        add.SetChannel(h);
        std::vector<float> out(16);
        read(h, out);
        // The chain with the higher priority runs first: 1 becomes 0 and then 0.5 when the zero
        // chain leads, and 1 becomes 1.5 and then 0 when the add-half chain leads.
        EXPECT_EQ(out, std::vector<float>(16, zeroFirst ? 0.5f : 0.f));
        // Channel 0 detaches both effects, after which the stream reads back its unprocessed 1.0.
        zero.SetChannel(0);
        add.SetChannel(0);
        read(h, out);
        EXPECT_EQ(out, std::vector<float>(16, 1.f));
    }
}

TEST_F(EffectDspTest, SmoothingMovesOneStepPerFrameAndWithoutFactorJumps)
{
    {
        CAudioEffectChain effect(0);
        effect.setSmoothFactor(0.5f);
        auto* rec = new TestFilter(TestFilter::Mode::AddHalf);
        effect.addFilter(rec);
        const snd::Handle h = makeStream();
        effect.SetChannel(h);
        // With smoothing at factor 0.5, the parameter moves from its starting 500 toward 1000 over
        // the following frames instead of jumping.
        effect.ModifyParam(0, 1000.f);
        std::vector<float> out(2 * 999);
        read(h, out);
        // The parameter is still short of 1000 after 999 frames.
        EXPECT_LT(rec->values[0], 1000.f);
        std::vector<float> one(2);
        read(h, one);
        // It lands on 1000 at frame 1000, while parameter 1 keeps its starting 500.
        EXPECT_EQ(rec->values[0], 1000.f);
        EXPECT_EQ(rec->values[1], 500.f);
    }
    {
        CAudioEffectChain effect(0);
        QDomDocument document;
        // A bare effect element loads with smoothing off.
        effect.LoadConfig(parseElement(document, QStringLiteral("<effect name=\"e\"/>")), false);
        ASSERT_FALSE(effect.getSmoothingEnabled());
        auto* rec = new TestFilter(TestFilter::Mode::AddHalf);
        effect.addFilter(rec);
        const snd::Handle h = makeStream();
        effect.SetChannel(h);
        effect.ModifyParam(2, 1000.f);
        std::vector<float> out(2 * 8);
        read(h, out);
        EXPECT_EQ(rec->values[2], 1000.f);
        // Without smoothing, the value arrives in a single set call however many frames are read.
        EXPECT_EQ(rec->setCalls.load(), 1);
    }
}

TEST_F(EffectDspTest, CallbackAllocatesNothingInFadesAndSmoothing)
{
    CAudioEffectChain effect(0);
    effect.setSmoothFactor(0.5f);
    effect.setAllwayEnabled(false);
    effect.ActivateEffect(true, 0);
    effect.addFilter(new TestFilter(TestFilter::Mode::Zero));
    const snd::Handle h = makeStream();
    effect.SetChannel(h);
    std::vector<float> out(2 * 4096);
    read(h, out);  // warms the stream up
    effect.ModifyParam(0, 1000.f);
    // Both parameter changes are requested before the watch starts, so the watch sees only the
    // reads that carry them out.
    effect.ModifyParam(5, 0.f);
    std::int64_t allocations = 0;
    {
        // The watch counts allocations and releases while it is in scope. Both must stay zero over
        // 4 smoothing reads, the deactivation and 30 fade-out reads of 8192 floats each.
        orvane::test::AllocationWatch watch;
        for (int i = 0; i < 4; ++i)
            snd::channelGetData(h, out.data(), std::uint32_t(out.size() * 4));
        effect.ActivateEffect(false, 0);
        for (int i = 0; i < 30; ++i)
            snd::channelGetData(h, out.data(), std::uint32_t(out.size() * 4));
        allocations = watch.counts().allocations + watch.counts().releases;
    }
    EXPECT_EQ(allocations, 0);
    // By the end of the 30 reads the effect has faded fully out.
    EXPECT_EQ(effect.getMix(), 0.f);
}

} // namespace
} // namespace effect_chain_test

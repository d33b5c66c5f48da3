// Output mixers rendered offline: where a route lands on the card, the master
// volume stage, the DSP order, the card's own rate and mixers sharing a card.
#include "audio/effects/c_audio_effect_chain.h"
#include "audio/engine/io/splitter_manager.h"
#include "output_test_support.h"
#include "support/allocation_watch.h"

#include <climits>
#include <mutex>

namespace orvane::test::audio {
namespace {

using dj::audio::AudioElement_DeckA;
using dj::audio::AudioElement_Headphones;
using dj::audio::AudioElement_Master;
using dj::audio::AudioMixer;
using dj::audio::SplitterManager;

// The master mixer's gain at full volume: every expected master sample below is the input times
// the ramp gain times this factor.
constexpr float kGain = AudioMixer::kPlusThreeDb;

// Adds to OutputTest a way to feed one source into a set of mixers and start it, so each test then
// reads the mixers' output with render.
class MixerRenderTest : public OutputTest {
protected:
    // Fans the source into the mixers and starts it; the capture then begins
    // with the source's first frame.
    void start(SplitterManager& fan, snd::Handle src, const QVector<AudioMixer*>& targets)
    {
        // Whenever the splitter manager waits, the fixture renders 441 frames of the offline
        // device instead, so the wait makes progress without real time passing.
        fan.setWaiter([this](std::chrono::milliseconds) { render(441); });
        fan.CreateSplitters(src, targets, AudioElement_DeckA);
        capture();
        ASSERT_TRUE(fan.PlaySplitters());
        // The returned capture is dropped. FullVolumeIsPlusThreeDecibels checks that the first
        // render after start begins at source frame 0.
        snd::deviceCaptureTake(snd::kNullOutputDevice);
    }
};

// One parameter row: the route given to the mixer, and the device columns on which each side of
// the stereo source must land.
struct Placement {
    const char* name;
    bool mono;
    int monoType;
    // The route's first device channel. Rows use values past the 4-channel device, negative values
    // and INT_MAX to test the fallback.
    int channel;
    int leftColumn;   // where the left side lands (-1: nowhere)
    int rightColumn;  // where the right side lands (-1: nowhere)
    int sumColumn;    // where left + right lands (-1: nowhere)
};

// gtest calls this overload to print a parameter in failure messages, so a failing row shows its
// name instead of raw bytes.
void PrintTo(const Placement& p, std::ostream* os)
{
    *os << p.name;
}

class MixerPlacementTest : public MixerRenderTest, public ::testing::WithParamInterface<Placement> {};

TEST_P(MixerPlacementTest, RouteLandsOnItsDeviceColumns)
{
    const Placement& p = GetParam();
    // Headphones: no volume stage and no limiter, so the values pass unchanged.
    AudioMixer* m = open(route(AudioElement_Headphones, p.channel, p.mono, p.monoType));
    ASSERT_NE(m, nullptr);
    // The source is interleaved stereo, split below into its left and right sides.
    const std::vector<float> in = distinctFrames(400);
    SplitterManager fan;
    start(fan, source(in), {m});
    const std::vector<float> out = render(400);
    ASSERT_EQ(out.size(), 400u * kNullChannels);
    const std::vector<float> left = channelOf(in, 2, 0);
    const std::vector<float> right = channelOf(in, 2, 1);
    // Every column of the device is checked, so a column that the row names in none of its fields
    // must stay silent.
    for (int c = 0; c < kNullChannels; ++c) {
        const std::vector<float> got = channelOf(out, kNullChannels, c);
        for (std::size_t f = 0; f < got.size(); ++f) {
            float want = 0.0f;
            if (c == p.leftColumn)
                want = left[f];
            else if (c == p.rightColumn)
                want = right[f];
            else if (c == p.sumColumn)
                want = left[f] + right[f];
            // A tight tolerance, because the headphone path has no volume stage or limiter to
            // change the values.
            ASSERT_NEAR(got[f], want, 1e-6f) << "column " << c << " frame " << f;
        }
    }
}

// The rows show the fallback. StereoOnChannel2 lands on columns 2 and 3. A stereo pair that does
// not fit the device lands on columns 0 and 1; this covers channel 3, 6, -1 and INT_MAX. MonoSum
// writes left plus right into one column, and MonoBeyondDevice on channel 4 lands on column 0.
INSTANTIATE_TEST_SUITE_P(
    Routes, MixerPlacementTest,
    ::testing::Values(Placement{"StereoOnChannel2", false, 0, 2, 2, 3, -1},
                      Placement{"MonoLeft", true, dj::audio::MonoType_left, 1, 1, -1, -1},
                      Placement{"MonoRight", true, dj::audio::MonoType_right, 3, -1, 3, -1},
                      Placement{"MonoSum", true, dj::audio::MonoType_mono, 2, -1, -1, 2},
                      Placement{"StereoOnLastChannel", false, 0, 3, 0, 1, -1},
                      Placement{"StereoBeyondDevice", false, 0, 6, 0, 1, -1},
                      Placement{"StereoNegative", false, 0, -1, 0, 1, -1},
                      Placement{"StereoAtIntMax", false, 0, INT_MAX, 0, 1, -1},
                      Placement{"MonoBeyondDevice", true, dj::audio::MonoType_right, 4, -1, 0, -1}),
    [](const ::testing::TestParamInfo<Placement>& info) { return std::string(info.param.name); });

// The volume stage as the rule gives it, sample by sample over the card's
// channels, for blocks of `blockSamples`.
std::vector<float> volumeOracle(float from, float to, std::size_t samples, std::size_t blockSamples)
{
    // One gain per device sample. The ramp counts samples, not frames, so 100 samples cover 25
    // frames of the 4-channel card.
    std::vector<float> gains(samples);
    float current = from;
    for (std::size_t start = 0; start < samples; start += blockSamples) {
        std::size_t i = 0;
        const std::size_t n = std::min(blockSamples, samples - start);
        // A gap of 0.001 or less is applied at once. For example, 1.0 to 1.0005 jumps straight to
        // the target.
        if (std::fabs(to - current) > 0.001f) {
            // The step comes from the gap at the start of the block. For 1.0 to 0.5 it is -0.005,
            // so sample 0 gets 0.995 and sample 99 gets 0.5.
            const float step = (to - current) / 100.0f;
            for (; i < std::min<std::size_t>(100, n); ++i) {
                current += step;
                gains[start + i] = current;
            }
            // A block shorter than 100 samples leaves current partway along the ramp, and the next
            // block computes a new step from there. With 64-sample blocks from 1.0 to 0.5, the
            // first block ends at 0.68 and the second at about 0.565, each block closing about 64%
            // of the remaining gap.
            if (i == 100)
                current = to;
        } else {
            current = to;
        }
        // The samples after the ramp, or the whole block when there was no ramp, sit at the
        // target.
        for (; i < n; ++i)
            gains[start + i] = to;
    }
    return gains;
}

// Plays a stereo source through a master mixer on device channel 0, so the source lands on columns
// 0 and 1 and columns 2 and 3 stay silent.
class MasterVolumeTest : public MixerRenderTest {
protected:
    void SetUp() override
    {
        MixerRenderTest::SetUp();
        m = open(route(AudioElement_Master, 0));
        ASSERT_NE(m, nullptr);
        // A master route must come with a volume stage, unlike the headphone route tested below.
        ASSERT_NE(m->volumeStage(), 0u);
        start(fan, source(in), {m});
    }
    // Checks the two source columns of `out` (frames from source frame `first`)
    // against the input times the gain of each device sample.
    void expectGains(const std::vector<float>& out, int first, const std::vector<float>& gains)
    {
        ASSERT_EQ(out.size(), gains.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            // Maps a device sample to its source frame. For example, i = 5 with first = 441 is
            // frame 442, column 1.
            const std::size_t frame = i / kNullChannels + std::size_t(first);
            const std::size_t c = i % kNullChannels;
            // The columns that the route does not use must be zero.
            const float x = c < 2 ? in[frame * 2 + c] : 0.0f;
            ASSERT_FLOAT_EQ(out[i], x * gains[i] * kGain) << "sample " << i;
        }
    }

    AudioMixer* m = nullptr;
    // 4000 frames is more than the longest run of renders here, which is three blocks of 441
    // frames.
    const std::vector<float> in = distinctFrames(4000, 0.2f);
    SplitterManager fan;
};

TEST_F(MasterVolumeTest, FullVolumeIsPlusThreeDecibels)
{
    const std::vector<float> out = render(441);
    expectGains(out, 0, std::vector<float>(out.size(), 1.0f));
}

TEST_F(MasterVolumeTest, SmallChangeAppliesAtOnceLargeOneRampsOverHundredSamples)
{
    render(441);
    // The change is under the 0.001 threshold, so the whole next block plays at 1.0005 with no
    // ramp.
    masterVolume = 1.0005f;
    expectGains(render(441), 441, std::vector<float>(441 * kNullChannels, 1.0005f));
    masterVolume = 0.5f;
    // One 1764-sample block: the step is about -0.005005, so the first 100 samples ramp and the
    // rest sit at 0.5.
    const std::vector<float> gains = volumeOracle(1.0005f, 0.5f, 441 * kNullChannels, 441 * kNullChannels);
    EXPECT_NEAR(gains[99], 0.5f, 1e-5f);
    // At mid-ramp the oracle gives 1.0005 - 51 × 0.005005 ≈ 0.745, which shows the ramp is linear
    // and not a jump.
    EXPECT_LT(gains[50], 0.76f);
    // The expected frames start at 882 because two 441-frame blocks have already been rendered.
    expectGains(render(441), 882, gains);
}

TEST_F(MasterVolumeTest, ShortBlocksGoOnFromWhereTheRampStopped)
{
    render(441);
    masterVolume = 0.5f;
    // 16 frames of 4 channels: 64 samples per block, shorter than the ramp.
    std::vector<float> out;
    // Ten blocks of 64 samples, each cutting the 100-sample ramp short.
    for (int b = 0; b < 10; ++b) {
        const std::vector<float> block = render(16);
        ASSERT_EQ(block.size(), 64u);
        out.insert(out.end(), block.begin(), block.end());
    }
    // The oracle starts from 1.0 because the first block played at full volume.
    const std::vector<float> gains = volumeOracle(1.0f, 0.5f, out.size(), 64);
    expectGains(out, 441, gains);
    // Partial ramps only approach the target, so a tolerance is needed: the gap shrinks to about
    // 0.36 of itself per block.
    EXPECT_NEAR(gains.back(), 0.5f, 0.002f);
}

// Records what the stream carries at its priority.
struct StageProbe {
    // The DSP callback can run on the rendering thread, so appends to samples are locked.
    std::mutex mutex;
    std::vector<float> samples;
    static void dsp(snd::Handle, snd::Handle, float* s, std::uint32_t bytes, void* user)
    {
        auto* p = static_cast<StageProbe*>(user);
        std::lock_guard lock(p->mutex);
        // bytes counts 4-byte floats, so bytes / 4 is the number of samples in the block.
        p->samples.insert(p->samples.end(), s, s + bytes / 4);
    }
};

TEST_F(MasterVolumeTest, RecorderTapSeesTheMixBeforeVolumeAndLimiter)
{
    ASSERT_NE(m->limiter(), nullptr);
    EXPECT_EQ(m->limiter()->getPriority(), AudioMixer::kLimiterPriority);
    // Read from the compiled-in limiter document: one filter, the limiter.
    EXPECT_EQ(m->limiter()->GetName(), QStringLiteral("PostFiltering"));
    EXPECT_EQ(m->limiter()->getFilterList().size(), 1);
    StageProbe tap;
    // The tap is registered at priority -1000. The checks below require it to see the mix before
    // the volume stage and the limiter.
    const snd::Handle dsp = snd::channelSetDSP(m->stream(), &StageProbe::dsp, &tap, -1000);
    ASSERT_NE(dsp, 0u);
    masterVolume = 0.25f;
    // This first block holds the ramp from 1.0 to 0.25 and is dropped, so the compared block plays
    // at a steady 0.25.
    render(441);
    const std::vector<float> out = render(441);
    ASSERT_TRUE(snd::channelRemoveDSP(m->stream(), dsp));
    // The tap saw both rendered blocks: 882 frames on all four columns.
    ASSERT_EQ(tap.samples.size(), 882u * kNullChannels);
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Skips the tap's first block, so each tapped sample lines up with the same sample of out.
        const float before = tap.samples[441 * kNullChannels + i];
        // The master output is exactly the tapped mix times the volume and the +3 dB gain, which
        // shows the limiter leaves these levels as they are.
        ASSERT_FLOAT_EQ(out[i], before * 0.25f * kGain) << i;
    }
}

TEST_F(MixerRenderTest, HeadphonesGetNeitherVolumeStageNorLimiter)
{
    AudioMixer* h = open(route(AudioElement_Headphones, 2));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->volumeStage(), 0u);
    EXPECT_EQ(h->limiter(), nullptr);
    AudioMixer* master = open(route(AudioElement_Master, 0));
    ASSERT_NE(master, nullptr);
    // Same placement on the same device: the stream is shared, and so are its stages.
    AudioMixer* deck = open(route(AudioElement_DeckA, 0), nullptr, master->stream());
    ASSERT_NE(deck, nullptr);
    EXPECT_EQ(deck->stream(), master->stream());
    // The deck mixer does not own the shared stream, and it adds no second volume stage or limiter
    // to it.
    EXPECT_FALSE(deck->ownsStream());
    EXPECT_EQ(deck->volumeStage(), 0u);
    EXPECT_EQ(deck->limiter(), nullptr);
}

TEST(MasterVolumeStage, AllocatesNothing)
{
    std::atomic<float> volume{1.0f};
    // The state points at the atomic volume, which the loop changes between calls as the GUI
    // thread would.
    dj::audio::MasterVolumeState state{&volume, 1.0f};
    std::vector<float> block(1024 * 2, 0.1f);
    AllocationWatch watch;
    // The sequence covers a new target, an unchanged one and two further ramps.
    for (float v : {0.5f, 0.5f, 0.2f, 1.0f}) {
        volume = v;
        dj::audio::MasterVolumeDSP(0, 0, block.data(), std::uint32_t(block.size() * 4), &state);
    }
    // A 3-sample block, shorter than the ramp and not a whole number of stereo frames.
    dj::audio::MasterVolumeDSP(0, 0, block.data(), 3 * 4, &state);
    // An all-zero count means no allocation of any kind happened while the stage was processing.
    EXPECT_EQ(watch.counts(), AllocationCounts{});
}

class MixerCardTest : public OutputTest {
protected:
    void addCard(const std::string& id, int rate, int channels = 2)
    {
        // An output-only card whose id is also its name.
        snd::hw::DeviceDesc d = orvane::test::sound::card(id, id, channels, 0);
        d.rate = rate;
        fake->add(d);
    }
    QSharedPointer<dj::audio::AudioDevice> cardDevice(const std::string& id)
    {
        return device(QString::fromStdString(id), QString::fromStdString(id), false);
    }
    // Sign changes in mono[from, from + count).
    static int zeroCrossings(const std::vector<float>& mono, std::size_t from, std::size_t count)
    {
        // Sign changes between neighbouring samples. Zero counts as non-negative, so a run of
        // zeros adds no crossings.
        int n = 0;
        for (std::size_t i = from + 1; i < from + count; ++i)
            if ((mono[i - 1] < 0.0f) != (mono[i] < 0.0f))
                ++n;
        return n;
    }
};

TEST_F(MixerCardTest, MixerRunsAtTheCardsRateAndConvertsItsSources)
{
    addCard("card48", 48000);
    list();
    AudioMixer* m = open(route(AudioElement_Headphones, 0, false, 0, cardDevice("card48")));
    ASSERT_NE(m, nullptr);
    snd::ChannelInfo info;
    ASSERT_TRUE(snd::channelGetInfo(m->stream(), info));
    EXPECT_EQ(info.rate, 48000);
    SplitterManager fan;
    // Each wait advances the card by 480 frames, which is 10 ms at 48 kHz.
    fan.setWaiter([this](std::chrono::milliseconds) { fake->pump("card48", 480); });
    // One second of a 1 kHz sine at kOutputRate, which differs from the card's rate.
    fan.CreateSplitters(source(sineFrames(44100, 1000.0, kOutputRate, 0.5f)), {m}, AudioElement_DeckA);
    ASSERT_TRUE(fan.PlaySplitters());
    // Drops what the card rendered while the source was starting.
    fake->takeRendered("card48");
    // Half a second at 48 kHz, which is 24000 frames.
    ASSERT_TRUE(fake->pump("card48", 48000 / 2));
    const std::vector<float> left = channelOf(fake->takeRendered("card48"), 2, 0);
    ASSERT_EQ(left.size(), 24000u);
    // 0.4 s of 1 kHz after the converter has settled: 800 crossings; played
    // unconverted it would be 871.
    EXPECT_NEAR(zeroCrossings(left, 1000, 19200), 800, 2);
}

TEST_F(MixerCardTest, FailingSecondMixerLeavesTheFirstPlaying)
{
    addCard("cardA", 44100);
    list();
    const QSharedPointer<dj::audio::AudioDevice> card = cardDevice("cardA");
    AudioMixer* first = open(route(AudioElement_Headphones, 0, false, 0, card));
    ASSERT_NE(first, nullptr);
    SplitterManager fan;
    fan.setWaiter([this](std::chrono::milliseconds) { fake->pump("cardA", 441); });
    fan.CreateSplitters(source(distinctFrames(4000)), {first}, AudioElement_DeckA);
    ASSERT_TRUE(fan.PlaySplitters());
    fake->takeRendered("cardA");

    // The card now reports a rate no stream can have: the second mixer's
    // stream cannot be made, and deleting that mixer must not close the card.
    fake->changeRateExternally("cardA", 1000000);
    {
        AudioMixer second(route(AudioElement_Master, 0, true, 0, card));
        // The mixer lives on the stack, so its destructor runs at the end of this block, right
        // after the failed init.
        EXPECT_FALSE(second.init(kOutputRate, 0, &masterVolume));
    }
    ASSERT_TRUE(fake->pump("cardA", 441));
    const std::vector<float> out = fake->takeRendered("cardA");
    // 441 stereo frames rendered after the failure, so the card kept running.
    ASSERT_EQ(out.size(), 882u);
    float peak = 0.0f;
    for (float v : out)
        peak = std::max(peak, std::fabs(v));
    // Audio is still coming through, not just silence.
    EXPECT_GT(peak, 0.1f);
    EXPECT_EQ(snd::channelIsActive(first->stream()), snd::ActiveState::Playing);
}

TEST_F(MixerCardTest, StereoRouteOnAOneChannelCardKeepsItsLeftSide)
{
    addCard("mono", 44100, 1);
    list();
    AudioMixer* m = open(route(AudioElement_Master, 0, false, 0, cardDevice("mono")));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->route().channel, 0);
    // The left side goes to the card's single channel and the right side is dropped.
    EXPECT_EQ(m->matrix(), (std::vector<float>{1.0f, 0.0f}));
}

} // namespace
} // namespace orvane::test::audio

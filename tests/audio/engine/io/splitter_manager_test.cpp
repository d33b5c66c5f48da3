// Splitters: which mixers a source reaches, their volumes, the level meter
// and its read on an injected clock, and the start of all outputs in step.
#include "audio/engine/io/splitter_manager.h"
#include "app/base/sys_clock.h"
#include "dsp/metering/metering_if.h"
#include "output_test_support.h"
#include "support/allocation_watch.h"

#include <thread>

namespace orvane::test::audio {
namespace {

using dj::audio::AudioElement_DeckA;
using dj::audio::AudioElement_DeckB;
using dj::audio::AudioElement_Headphones;
using dj::audio::AudioElement_Master;
using dj::audio::AudioMixer;
using dj::audio::SplitterManager;

// A manager whose prelisten stream the test sets, as the deck does.
struct Manager : SplitterManager {
    using SplitterManager::prelistenStream;
};

// Fixture with three mixers: master on placement 0, headphones on placement 2, and deck A opened
// on the master's stream. Its clock and waiter are replaced, so tests control both the time the
// manager reads and how far the mixers get while it waits.
class SplitterTest : public OutputTest {
protected:
    void SetUp() override
    {
        // The base fixture's setup runs before any route is opened here.
        OutputTest::SetUp();
        master = open(route(AudioElement_Master, 0));
        headphones = open(route(AudioElement_Headphones, 2));
        ASSERT_NE(master, nullptr);
        ASSERT_NE(headphones, nullptr);
        // Deck A on the master's placement shares the master's stream.
        deckA = open(route(AudioElement_DeckA, 0), nullptr, master->stream());
        ASSERT_NE(deckA, nullptr);
        all = {master, headphones, deckA};
        // The manager reads time only through this lambda, so the level tests move `now` by hand
        // to choose which metered frame is read.
        manager.setClock([this] { return now; });
        // The requested wait is ignored; each wait renders 441 frames instead, so PlaySplitters
        // can see the mixers advance without sleeping.
        manager.setWaiter([this](std::chrono::milliseconds) { render(441); });
    }
    // Returns -1 when the attribute cannot be read, and the EXPECT records that failure.
    static float volumeOf(snd::Handle split)
    {
        float v = -1.0f;
        EXPECT_TRUE(snd::channelGetAttribute(split, snd::Attribute::Volume, v));
        return v;
    }

    AudioMixer* master = nullptr;
    AudioMixer* headphones = nullptr;
    AudioMixer* deckA = nullptr;
    QVector<AudioMixer*> all;
    // Seconds on the injected clock. Tests add to it or subtract from it between meter runs and
    // reads.
    double now = 100.0;
    Manager manager;
};

// Deck A also reaches its own deck route (three splitters); Deck B and the master reach only the
// master and the headphones. Each split sits paused on the stream of its target mixer, in the
// order the targets are listed.
TEST_F(SplitterTest, SourceReachesMasterHeadphonesAndItsOwnDeckRoute)
{
    const snd::Handle src = source(distinctFrames(100));
    struct Case {
        dj::audio::AudioElementType type;
        std::vector<AudioMixer*> targets;
    };
    for (const Case& c : {Case{AudioElement_DeckA, {master, headphones, deckA}},
                          Case{AudioElement_DeckB, {master, headphones}},
                          Case{AudioElement_Master, {master, headphones}}}) {
        // CreateSplitters is called again without DestroySplitters, so the size check each round
        // shows that the earlier set is replaced, not added to.
        manager.CreateSplitters(src, all, c.type);
        ASSERT_EQ(manager.splitters().size(), c.targets.size()) << c.type;
        for (std::size_t i = 0; i < c.targets.size(); ++i) {
            const dj::audio::AudioSplitter& s = *manager.splitters()[i];
            EXPECT_EQ(s.mixer, c.targets[i]);
            EXPECT_EQ(snd::mixerOf(s.split), c.targets[i]->stream());
            EXPECT_NE(snd::mixerGetSourceFlags(s.split) & snd::kMixerPaused, 0);
        }
        EXPECT_EQ(manager.GetFirstSplitterHandle(), manager.splitters()[0]->split);
        EXPECT_FALSE(manager.SplitterArePlaying());
    }
    // After destruction the old handle belongs to no mixer, and the first-handle accessor falls
    // back to 0.
    const snd::Handle old = manager.GetFirstSplitterHandle();
    manager.DestroySplitters();
    EXPECT_TRUE(manager.splitters().empty());
    EXPECT_EQ(manager.GetFirstSplitterHandle(), 0u);
    EXPECT_EQ(snd::mixerOf(old), 0u);
}

// Splitter 1 is the headphones. With `true`, only it takes the volume and the other two stay at
// 1.0. With `false`, the deck volume changes and the headphone volume is left alone.
TEST_F(SplitterTest, VolumesReachOnlyTheirSideOfTheOutputs)
{
    manager.CreateSplitters(source(distinctFrames(100)), all, AudioElement_DeckA);
    ASSERT_TRUE(manager.SetVolumeSplitters(0.5f, true));
    EXPECT_EQ(volumeOf(manager.splitters()[0]->split), 1.0f);
    EXPECT_EQ(volumeOf(manager.splitters()[1]->split), 0.5f);
    EXPECT_EQ(volumeOf(manager.splitters()[2]->split), 1.0f);
    ASSERT_TRUE(manager.SetVolumeSplitters(0.7f, false));
    EXPECT_FLOAT_EQ(manager.GetDeckRealVolume(), 0.7f);
    EXPECT_EQ(volumeOf(manager.splitters()[1]->split), 0.5f);

    // With the headphones as the only target, the deck volume reads 0.5: the headphone volume set
    // earlier, not the 0.7 deck volume.
    manager.CreateSplitters(source(distinctFrames(100)), {headphones}, AudioElement_DeckA);
    EXPECT_EQ(manager.GetDeckRealVolume(), 0.5f);
}

// The prelisten stream is placed on the headphone mixer's stream with that mixer's channel matrix,
// and unplugging detaches it again.
TEST_F(SplitterTest, PrelistenStreamPlaysOnTheHeadphonesOnly)
{
    manager.CreateSplitters(source(distinctFrames(100)), all, AudioElement_DeckA);
    manager.prelistenStream = source(distinctFrames(100));
    manager.PlugStreamToHeadphones(0);
    EXPECT_EQ(snd::mixerOf(manager.prelistenStream), headphones->stream());
    // The matrix is read as kNullChannels rows by 2 columns, the same shape the headphone mixer
    // reports.
    std::vector<float> matrix(kNullChannels * 2);
    ASSERT_TRUE(snd::mixerGetMatrix(manager.prelistenStream, matrix.data(), kNullChannels, 2));
    EXPECT_EQ(matrix, headphones->matrix());
    EXPECT_TRUE(manager.setPrelistenVolume(0.6f));
    EXPECT_FLOAT_EQ(volumeOf(manager.prelistenStream), 0.6f);
    manager.UnplugStreamFromHeadphones(manager.prelistenStream);
    EXPECT_EQ(snd::mixerOf(manager.prelistenStream), 0u);
}

// The clock never moves here, so every wait fails to bring the mixer to its latency. After
// kStartTries waits of 10 ms each, the start goes ahead anyway and still reports success.
TEST_F(SplitterTest, StartGivesUpWaitingForAStillMixerAfterFiftyTries)
{
    manager.CreateSplitters(source(distinctFrames(100)), {master}, AudioElement_DeckA);
    int waits = 0;
    manager.setWaiter([&](std::chrono::milliseconds ms) {
        EXPECT_EQ(ms.count(), 10);
        ++waits;  // the clock stands still: the mixer never reaches its latency
    });
    EXPECT_TRUE(manager.PlaySplitters());
    EXPECT_EQ(waits, SplitterManager::kStartTries);
    EXPECT_TRUE(manager.SplitterArePlaying());
    EXPECT_TRUE(manager.PauseSplitters());
    EXPECT_FALSE(manager.SplitterArePlaying());
}

// The level read against a meter of the same kind run over the same block.
class LevelTest : public SplitterTest {
protected:
    // Runs a new stereo PPM meter over a copy of the block, with linear output and denormal noise
    // on. It returns one reading per sample, interleaved like the block, so frame f sits at
    // indices 2f and 2f+1.
    std::vector<float> expectedReadings(const std::vector<float>& block, int rate)
    {
        CMeteringIf* meter = nullptr;
        EXPECT_EQ(CMeteringIf::CreateInstance(meter, rate, 2, CMeteringIf::kMeterPPM), kDspOk);
        meter->Reset(true);
        meter->SetAddDenormalNoise(true);
        meter->SetOutputInDB(false);
        std::vector<float> in = block;
        std::vector<float> out(block.size());
        meter->Process(in.data(), out.data(), int(block.size() / 2));
        CMeteringIf::DestroyInstance(meter);
        return out;
    }
    // Meters one block as the first split stream's stage does.
    void meter(std::vector<float>& block)
    {
        // The length is passed in bytes (4 per float), and the manager itself is the user pointer.
        SplitterManager::VUMeterDspCallback(0, 0, block.data(), std::uint32_t(block.size() * 4), &manager);
    }
    // The manager's level is the meter reading at `frame` times the global VU scale, compared
    // within 1e-6.
    void expectLevelAtFrame(const std::vector<float>& readings, std::size_t frame)
    {
        float left = -1.0f;
        float right = -1.0f;
        manager.GetCurrentOutputLevel(left, right);
        const auto scale = float(dj::audio::g_vumeterscale.load());
        EXPECT_NEAR(left, readings[frame * 2] * scale, 1e-6f) << "frame " << frame;
        EXPECT_NEAR(right, readings[frame * 2 + 1] * scale, 1e-6f) << "frame " << frame;
    }
};

// Before any block is metered the level is 0. After one 512-frame block, 10 ms in reads frame 441
// (0.010 s × 441 frames per 10 ms). At 20 ms the frame would be 882, so the read stops at the last
// frame, 511. It holds there hours later, and a clock earlier than the block reads frame 0.
TEST_F(LevelTest, LevelFollowsTheLastBlockInRealTimeAndThenHolds)
{
    // The splits stay paused: nothing but the test runs the meter stage.
    manager.CreateSplitters(source(distinctFrames(100)), all, AudioElement_DeckA);
    float left = -1.0f;
    float right = -1.0f;
    manager.GetCurrentOutputLevel(left, right);
    EXPECT_EQ(left, 0.0f);
    EXPECT_EQ(right, 0.0f);

    std::vector<float> block = distinctFrames(512, 0.8f);
    const std::vector<float> readings = expectedReadings(block, kOutputRate);
    // The readings rise between frames 10 and 441, so reading the wrong frame would show up.
    ASSERT_GT(readings[441 * 2], readings[10 * 2]);
    meter(block);
    now += 0.010;
    expectLevelAtFrame(readings, 441);
    now += 0.010;
    expectLevelAtFrame(readings, 511);
    now += 5 * 3600.0;
    expectLevelAtFrame(readings, 511);
    now -= 7 * 3600.0;  // a clock behind the block reads its first frame
    expectLevelAtFrame(readings, 0);
}

// At 192000 Hz, four hours is 14400 s, and 192000 × 14400 = 2,764,800,000, more than
// 2,147,483,647. The frame index must still stop at 511.
TEST_F(LevelTest, HoursOfHeldLevelAtHighRateStayOnTheLastFrame)
{
    manager.CreateSplitters(source(distinctFrames(100), 192000), all, AudioElement_DeckA);
    std::vector<float> block = distinctFrames(512, 0.8f);
    const std::vector<float> readings = expectedReadings(block, 192000);
    meter(block);
    now += 4 * 3600.0;  // 192000 x 14400 s is beyond the int range
    expectLevelAtFrame(readings, 511);
}

// Five loud blocks leave state in the meter. The level holds its last frame after
// DestroySplitters, but new splitters reset it to 0. A quiet 64-frame block then reads at its
// frame 63 (10 ms would be frame 441) exactly as a fresh meter gives it.
TEST_F(LevelTest, NewSplittersBringANewMeter)
{
    const snd::Handle src = source(distinctFrames(100));
    manager.CreateSplitters(src, all, AudioElement_DeckA);
    std::vector<float> loud = distinctFrames(512, 0.9f);
    for (int i = 0; i < 5; ++i)
        meter(loud);
    now += 1.0;
    std::vector<float> quiet = distinctFrames(64, 0.05f);
    const std::vector<float> fresh = expectedReadings(quiet, kOutputRate);
    manager.DestroySplitters();
    // The level holds the last metered frame until a new meter runs.
    float heldLeft = 0.0f;
    float heldRight = 0.0f;
    manager.GetCurrentOutputLevel(heldLeft, heldRight);
    EXPECT_GT(heldLeft, 0.0f);

    manager.CreateSplitters(src, all, AudioElement_DeckA);
    float left = -1.0f;
    float right = -1.0f;
    manager.GetCurrentOutputLevel(left, right);
    EXPECT_EQ(left, 0.0f);
    EXPECT_EQ(right, 0.0f);
    meter(quiet);
    now += 0.010;
    // A fresh meter: no decay left over from the loud blocks.
    expectLevelAtFrame(fresh, 63);
}

// Four blocks of 512 frames and one block of kMeterBufferEntries floats run under the allocation
// watch, which must count nothing. The last check shows the 0.9 block never reached the meter,
// since the level stays below 0.9 × scale × 0.9.
TEST_F(LevelTest, MeterStageAllocatesNothingAndSkipsOversizedBlocks)
{
    manager.CreateSplitters(source(distinctFrames(100)), all, AudioElement_DeckA);
    std::vector<float> block = distinctFrames(1024, 0.5f);
    std::vector<float> huge(SplitterManager::kMeterBufferEntries, 0.9f);
    {
        AllocationWatch watch;
        for (int i = 0; i < 4; ++i)
            meter(block);
        SplitterManager::VUMeterDspCallback(0, 0, huge.data(), std::uint32_t(huge.size() * 4), &manager);
        EXPECT_EQ(watch.counts(), AllocationCounts{});
    }
    now += 1.0;
    float left = 0.0f;
    float right = 0.0f;
    manager.GetCurrentOutputLevel(left, right);
    EXPECT_LT(left, 0.9f * float(dj::audio::g_vumeterscale.load()) * 0.9f);
}

// Uses the system clock and playing splits. A thread renders 30 blocks of 147 frames while this
// thread keeps reading the level. The peak check only requires that the reads complete; the last
// render, with no reader, must leave a positive level on both sides.
TEST_F(SplitterTest, LevelsMoveWhileTheMixerRendersAndAreReadMeanwhile)
{
    manager.setClock(&Sys::GetSeconds);
    manager.CreateSplitters(source(sineFrames(20000, 440.0, kOutputRate, 0.5f)), all, AudioElement_DeckA);
    ASSERT_TRUE(manager.PlaySplitters());
    std::atomic<bool> done{false};
    std::thread renderer([&] {
        for (int i = 0; i < 30; ++i)
            render(147);
        done = true;
    });
    float peak = 0.0f;
    while (!done) {
        // Blocks that find the level read under way are skipped, not waited for.
        float left = 0.0f;
        float right = 0.0f;
        manager.GetCurrentOutputLevel(left, right);
        peak = std::max(peak, left);
        std::this_thread::yield();
    }
    renderer.join();
    EXPECT_GE(peak, 0.0f);
    render(147);  // metered: nobody reads now
    float left = 0.0f;
    float right = 0.0f;
    manager.GetCurrentOutputLevel(left, right);
    EXPECT_GT(left, 0.0f);
    EXPECT_GT(right, 0.0f);
}

// Plain output fixture with no preset mixers: each test opens its own cards.
class LockstepTest : public OutputTest {};

// Card A has run 1000 frames and card B 37 before the start, and during the start the waiter pumps
// them by different amounts. After the start the outputs are discarded, and the next 200 and 700
// frames (400 and 1400 floats) must both begin at source frame 0. Card A carries the master's
// kPlusThreeDb gain.
TEST_F(LockstepTest, CardsPumpedApartStartOnTheSameSourceFrame)
{
    fake->add(orvane::test::sound::card("cardA", "cardA", 2, 0));
    fake->add(orvane::test::sound::card("cardB", "cardB", 2, 0));
    list();
    AudioMixer* a = open(route(AudioElement_Master, 0, false, 0,
                               device(QStringLiteral("cardA"), QStringLiteral("cardA"), false)));
    AudioMixer* b = open(route(AudioElement_Headphones, 0, false, 0,
                               device(QStringLiteral("cardB"), QStringLiteral("cardB"), false)));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const std::vector<float> in = distinctFrames(3000, 0.2f);
    Manager fan;
    fan.setWaiter([this](std::chrono::milliseconds) {
        fake->pump("cardA", 441);
        fake->pump("cardB", 300);
    });
    fan.CreateSplitters(source(in), {a, b}, AudioElement_DeckA);
    // The cards run apart before the start.
    ASSERT_TRUE(fake->pump("cardA", 1000));
    ASSERT_TRUE(fake->pump("cardB", 37));
    ASSERT_TRUE(fan.PlaySplitters());
    fake->takeRendered("cardA");
    fake->takeRendered("cardB");
    ASSERT_TRUE(fake->pump("cardA", 200));
    ASSERT_TRUE(fake->pump("cardB", 700));
    const std::vector<float> outA = fake->takeRendered("cardA");
    const std::vector<float> outB = fake->takeRendered("cardB");
    ASSERT_EQ(outA.size(), 400u);
    ASSERT_EQ(outB.size(), 1400u);
    for (std::size_t i = 0; i < outA.size(); ++i)
        ASSERT_FLOAT_EQ(outA[i], in[i] * AudioMixer::kPlusThreeDb) << "card A sample " << i;
    for (std::size_t i = 0; i < outB.size(); ++i)
        ASSERT_FLOAT_EQ(outB[i], in[i]) << "card B sample " << i;
}

} // namespace
} // namespace orvane::test::audio

// The monitor ticks, driven in the engine thread with the timer stopped:
// song-end alert, beat sync, positions, meters and the processor load.
#include "audio/engine/frame/engine_test_support.h"

#include "app/base/app_settings.h"

namespace orvane::test::engine {
namespace {

using dj::audio::CpuTicks;

class EngineMonitorTest : public EngineTest {
protected:
    void TearDown() override
    {
        // These settings are global and outlive the engine, so each test restores smooth animation
        // and an alert time of 0.
        dj::global_settings.smooth_animation = true;
        dj::global_settings.general.update([](dj::cfg_general& g) { g.song_end_alert = 0; });
        EngineTest::TearDown();
    }
    static void setAlertTime(int seconds)
    {
        dj::global_settings.general.update([seconds](dj::cfg_general& g) { g.song_end_alert = seconds; });
    }
    // The song-end values sent in one tick, by channel.
    std::vector<std::pair<int, bool>> songEndSent()
    {
        // log.take() removes what it returns, so each call sees only this tick's song-end values.
        tick();
        std::vector<std::pair<int, bool>> sent;
        for (const Emission& e : log.take("property", dj::AUDIO_song_end_alert))
            sent.emplace_back(e.channel, e.value.toBool());
        return sent;
    }
    std::vector<std::pair<int, bool>> syncSent()
    {
        // It works like songEndSent(), but for the sync indicator.
        tick();
        std::vector<std::pair<int, bool>> sent;
        for (const Emission& e : log.take("property", dj::AUDIO_sync))
            sent.emplace_back(e.channel, e.value.toBool());
        return sent;
    }
    // Setting bpm and gridBpm to the same value keeps the grid and the tempo in step. The length
    // of 300 s keeps every test position inside the track.
    void play(ScriptedDeck* deck, double bpm, double firstBeat, double position)
    {
        deck->trackLoaded = true;
        deck->playing = true;
        deck->bpm = bpm;
        deck->gridBpm = bpm;
        deck->firstBeat = firstBeat;
        deck->position = position;
        deck->length = 300.0;
    }
};

using Sent = std::vector<std::pair<int, bool>>;

TEST_F(EngineMonitorTest, SongEndAlertAtTheAlertTimeBeforeTheEnd)
{
    struct Case {
        const char* what;
        int storedAlert;
        double length;
        double onAt;   // the alert is on from here
        double offAt;  // a position before it (the alert goes off again)
    };
    // Traces. 200 - 30 = 170. A stored 150 behaves as 30, while 120 gives 200 - 120 = 80. With a
    // length of 200.5 the alert is still on at 170.0, half a second before 200.5 - 30.
    const Case cases[] = {
        {"alert time 0: only at the end", 0, 200.0, 200.0, 199.99},
        {"30 s", 30, 200.0, 170.0, 169.9},
        {"a stored 150 acts as 30", 150, 200.0, 170.0, 169.9},
        {"120 is kept", 120, 200.0, 80.0, 79.9},
        {"the fraction of the length widens the threshold", 30, 200.5, 170.0, 169.9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setAlertTime(c.storedAlert);
        dj::global_settings.smooth_animation = false;
        makeEngine();
        decks[0]->trackLoaded = true;
        decks[0]->length = c.length;
        decks[0]->position = c.offAt;
        // Only changes are sent: nothing before the threshold, true once on crossing it, and false
        // once on dropping back.
        EXPECT_EQ(songEndSent(), Sent{});
        decks[0]->position = c.onAt;
        EXPECT_EQ(songEndSent(), (Sent{{1, true}}));
        EXPECT_EQ(songEndSent(), Sent{}) << "sent once";
        decks[0]->position = c.offAt;
        EXPECT_EQ(songEndSent(), (Sent{{1, false}}));
        engine.reset();
    }
}

TEST_F(EngineMonitorTest, NoTrackMeansNoPositionAndNoAlert)
{
    dj::global_settings.smooth_animation = false;
    makeEngine();
    decks[1]->position = 500.0;  // no track: the position is not read
    decks[1]->length = 0.0;
    tick();
    const auto positions = log.take("position", dj::AUDIO_song_position);
    ASSERT_EQ(positions.size(), 1u);
    const auto pos = positions[0].value.value<dj::AudioSongPos>();
    // -1 marks a deck without a position.
    EXPECT_EQ(pos.decks[0], -1.0);
    EXPECT_EQ(pos.decks[1], -1.0);
    // The call counter shows that the position getter was never called, not merely that its result
    // was ignored.
    EXPECT_EQ(decks[1]->calls["getOriginalSecPosition"], 0);
    EXPECT_TRUE(log.take("property", dj::AUDIO_song_end_alert).empty());

    decks[1]->directRecording = true;  // live input recorded: it has a position
    decks[1]->length = 1000.0;
    tick();
    const auto live = log.take("position", dj::AUDIO_song_position);
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0].value.value<dj::AudioSongPos>().decks[1], 500.0);
}

TEST_F(EngineMonitorTest, BothSyncIndicatorsFollowTempoRatioAndBeatAlignment)
{
    dj::global_settings.smooth_animation = false;
    makeEngine();
    // Deck 1 is at beat 128 of 128 BPM, and deck 2 at beat 32 of 64 BPM. A 2:1 tempo ratio with
    // both on a beat counts as in sync.
    play(decks[0], 128.0, 0.0, 60.0);  // the active deck, on a beat
    play(decks[1], 64.0, 0.0, 30.0);   // half tempo, on a beat
    // Both indicators are sent in one tick, channel 2 before channel 1.
    EXPECT_EQ(syncSent(), (Sent{{2, true}, {1, true}})) << "128 / 64 aligned";
    // Nothing has changed, so nothing is sent.
    EXPECT_EQ(syncSent(), Sent{});

    // At 64 BPM a beat lasts 0.9375 s, so 30.2 s lies 0.2 s past beat 32.
    decks[1]->position = 30.2;  // off the beat by 0.2 s
    EXPECT_EQ(syncSent(), (Sent{{2, false}, {1, false}})) << "both go out in one tick";

    play(decks[1], 127.5, 0.0, 60.0 * 127.5 / 127.5);
    // Traced: deck 2 at 10 × 60/127.5 ≈ 4.706 s is on its beat 10, and deck 1 at 20 × 0.46875 =
    // 9.375 s is on its beat 20. A 0.5 BPM difference still counts as in sync.
    decks[1]->position = 60.0 / 127.5 * 10.0;  // on beat 10 of its own grid
    decks[0]->position = 60.0 / 128.0 * 20.0;
    EXPECT_EQ(syncSent(), (Sent{{2, true}, {1, true}})) << "128 / 127.5 aligned";

    for (double position : {0.0, 60.0 / 125.0 * 7.0, 10.0}) {
        play(decks[1], 125.0, 0.0, position);
        decks[0]->position = 0.0;
        const Sent sent = syncSent();
        // The first position can switch the indicators off. After that nothing changes, so an
        // empty result is also accepted.
        EXPECT_TRUE(sent == (Sent{{2, false}, {1, false}}) || sent.empty()) << "128 / 125 never";
        inEngine([&] {});
    }

    play(decks[1], 64.0, 0.0, 30.0);
    decks[0]->position = 60.0;
    EXPECT_EQ(syncSent(), (Sent{{2, true}, {1, true}}));
    // Stopping deck 2 alone switches off both indicators.
    decks[1]->playing = false;
    EXPECT_EQ(syncSent(), (Sent{{2, false}, {1, false}})) << "a stopped deck is never in sync";
}

TEST_F(EngineMonitorTest, SmoothAnimationSendsPositionsEveryFourthTickAndVisualsEveryTick)
{
    for (bool smooth : {true, false}) {
        SCOPED_TRACE(smooth ? "smooth" : "not smooth");
        dj::global_settings.smooth_animation = smooth;
        makeEngine();
        decks[0]->trackLoaded = true;
        decks[0]->length = 100.0;
        std::vector<int> positionTicks;
        // Over ten ticks the position equals the tick number, so each position sent shows which
        // tick produced it.
        for (int t = 0; t < 10; ++t) {
            decks[0]->position = t;
            tick();
            const auto sent = log.take();
            int visuals = 0;
            for (const Emission& e : sent) {
                if (e.signal == "position") {
                    EXPECT_EQ(e.code, dj::AUDIO_song_position);
                    EXPECT_EQ(e.channel, 1);
                    const auto pos = e.value.value<dj::AudioSongPos>();
                    EXPECT_EQ(pos.decks[0], double(t));
                    // Values come from the scripted decks. Deck 2's slot 4 sits at index 7, so
                    // each deck has four slots in the array.
                    EXPECT_EQ(pos.samples[0], 11.0) << "deck 1 slot 1";
                    EXPECT_EQ(pos.samples[7], 24.0) << "deck 2 slot 4";
                    // -1 marks the absence of a sequencer position.
                    EXPECT_EQ(pos.sequencers[0], -1.0);
                    positionTicks.push_back(t);
                }
                if (e.signal == "visuals") {
                    EXPECT_EQ(e.code, dj::AUDIO_visuals);
                    EXPECT_EQ(e.channel, 1);
                    ++visuals;
                }
            }
            EXPECT_EQ(visuals, 1) << "tick " << t;
        }
        const std::vector<int> everyTick = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        const std::vector<int> everyFourth = {0, 4, 8};
        // With smooth animation, positions go out on ticks 0, 4 and 8 only. Without it they go out
        // on every tick, and visuals go out on every tick either way.
        EXPECT_EQ(positionTicks, smooth ? everyFourth : everyTick);
        // Both decks are asked for their beat id on every one of the ten ticks.
        EXPECT_EQ(decks[0]->calls["sendCurrentBeatId"], 10);
        EXPECT_EQ(decks[1]->calls["sendCurrentBeatId"], 10);
        engine.reset();
    }
}

TEST_F(EngineMonitorTest, ProcessorLoadEverySixteenthTick)
{
    // Two processors; the second sample is measured against the first.
    std::vector<std::vector<CpuTicks>> samples = {
        {{50, 100}, {30, 100}},   // absolute: 0.5 and 0.3 -> 0.4
        {{80, 200}, {30, 200}},   // differences: 30/100 and 0/100 -> 0.15
        {{80, 300}, {30, 300}},   // no use at all: 0 keeps 0.15
        {{80, 300}},              // one processor less: absolute 80/300
    };
    auto source = std::make_unique<ScriptedCpuLoad>(samples);
    ScriptedCpuLoad* cpu = source.get();
    makeEngine(std::move(source));
    std::vector<float> loads;
    // 80 ticks are five groups of 16, so five readings.
    for (int t = 0; t < 16 * 5; ++t) {
        tick();
        const auto visuals = log.take("visuals", dj::AUDIO_visuals);
        ASSERT_EQ(visuals.size(), 1u);
        const auto v = visuals[0].value.value<dj::VisualsSource>();
        loads.push_back(v.cpuLoad);
        // With idle decks the level meters stay 0, and the battery value stays within [0,1].
        EXPECT_GE(v.battery, 0.0f);
        EXPECT_LE(v.battery, 1.0f);
        EXPECT_EQ(v.leftLevels[0], 0.0f);
        EXPECT_EQ(v.rightLevels[1], 0.0f);
    }
    EXPECT_EQ(cpu->readings, 5);
    // Traced: (80-50)/(200-100) = 0.3 and 0/100 = 0 average to 0.15. The third reading has zero
    // used delta, so 0.15 is kept. The fourth has a changed processor count and is absolute,
    // 80/300. The fifth reading shows the same load as the fourth.
    const float expected[] = {0.4f, 0.15f, 0.15f, 80.0f / 300.0f, 80.0f / 300.0f};
    for (int t = 0; t < 16 * 5; ++t) {
        // The reading falls on the 16th tick of each group. Tick 14 gives 0 readings and shows 0,
        // while tick 15 gives 1 and shows 0.4.
        const int sampled = (t + 1) / 16;  // readings made up to this tick
        const float want = sampled == 0 ? 0.0f : expected[sampled - 1];
        EXPECT_FLOAT_EQ(loads[std::size_t(t)], want) << "tick " << t;
    }
}

TEST_F(EngineMonitorTest, EachEngineStartsAtTickZero)
{
    // With smooth animation, positions go out only on every fourth tick, counted from the engine's
    // first tick.
    dj::global_settings.smooth_animation = true;
    for (int round = 0; round < 2; ++round) {
        makeEngine();
        tick(3);  // 0 sends, 1..2 do not
        // Each fresh engine sends a position on its own first tick.
        EXPECT_EQ(log.take("position", dj::AUDIO_song_position).size(), 1u) << "round " << round;
        engine.reset();
    }
}

} // namespace
} // namespace orvane::test::engine

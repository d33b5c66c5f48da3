// The engine's outputs: OpenMixers against routes stored in the test's
// settings file on scripted cards and on the no-sound output, CloseMixers,
// the headphone (cue mix) levels, and a tone from deck 1 through the Master
// route end to end.
#include "engine_outputs_fixture.h"
#include "support/allocation_watch.h"
#include "support/debug_lines.h"

namespace orvane::test::engine {
namespace {

// A device message counts as the clearing one only when it has no error kind, no text and priority
// 10; a successful open is expected to send exactly one, and the failing-card test expects none.
bool isClearingMessage(const dj::UIDJError& m)
{
    return m.kind == dj::DJERROR_none && m.text.isEmpty() && m.priority == 10;
}

// Only the priority is compared, so any message with priority 15 counts whatever its kind or text;
// the headphones-only test checks the full text of the one it finds.
bool isNoMasterMessage(const dj::UIDJError& m)
{
    return m.priority == 15;
}

TEST_F(EngineOutputsTest, MasterAndHeadphonesOnAFourChannelCardAndTheirClose)
{
    // With four channels, Master takes the pair at 0 and Headphones the pair at 2, so each route
    // has its own placement and, as checked below, its own stream.
    cardWithRoutes(4, {{AudioElement_Master, 0}, {AudioElement_Headphones, 2}});
    makeEngine();
    openOutputs();
    const std::vector<dj::UIDJError> sent = deviceMessages();
    EXPECT_EQ(countOf(sent, isNoMasterMessage), 0);
    EXPECT_EQ(countOf(sent, isClearingMessage), 1);
    inEngine([&] {
        const QVector<AudioMixer*>& mixers = engine->outputMixers();
        ASSERT_EQ(mixers.size(), 2);
        EXPECT_EQ(mixers[0]->route().type, AudioElement_Master);
        EXPECT_EQ(mixers[1]->route().type, AudioElement_Headphones);
        EXPECT_NE(mixers[0]->stream(), 0u);
        EXPECT_NE(mixers[1]->stream(), 0u);
        EXPECT_NE(mixers[0]->stream(), mixers[1]->stream());
        // The recorder is attached to the first mixer, which is the Master one.
        EXPECT_EQ(engine->recorder().mixer(), mixers[0]);
        for (ScriptedDeck* deck : decks) {
            // Each deck gets one splitter for each open output route, so two routes give two
            // splitters.
            EXPECT_EQ(deck->splitters().size(), 2u) << "Master and Headphones";
            EXPECT_NE(deck->deckMixerStream(), 0u);
        }
    });
    // The fake card counts the streams open on this device id; zero after CloseMixers means every
    // stream opened for the mixers was released.
    EXPECT_GT(fake->openStreams("alsa:a:0", false), 0);

    inEngine([this] { engine->CloseMixers(); });
    EXPECT_EQ(fake->openStreams("alsa:a:0", false), 0);
    inEngine([&] {
        EXPECT_TRUE(engine->outputMixers().isEmpty());
        // CloseMixers also unplugs the decks: their splitter lists must be empty afterwards.
        for (ScriptedDeck* deck : decks)
            EXPECT_TRUE(deck->splitters().empty());
    });
}

TEST_F(EngineOutputsTest, MasterAndDeckAOnOnePlacementShareOneStreamWithOneVolumeStage)
{
    // Both routes sit on placement 0 of a two-channel card, so DeckA reuses Master's stream; only
    // the first mixer owns it, and only the owner has a volume stage, while the second has stage 0
    // and no limiter.
    cardWithRoutes(2, {{AudioElement_Master, 0}, {AudioElement_DeckA, 0}});
    makeEngine();
    openOutputs();
    inEngine([&] {
        const QVector<AudioMixer*>& mixers = engine->outputMixers();
        ASSERT_EQ(mixers.size(), 2);
        EXPECT_EQ(mixers[1]->stream(), mixers[0]->stream());
        EXPECT_TRUE(mixers[0]->ownsStream());
        EXPECT_FALSE(mixers[1]->ownsStream());
        EXPECT_NE(mixers[0]->volumeStage(), 0u);
        EXPECT_EQ(mixers[1]->volumeStage(), 0u);
        EXPECT_EQ(mixers[1]->limiter(), nullptr);
    });
}

TEST_F(EngineOutputsTest, HeadphonesAloneLeaveTheRecorderWithoutAMixer)
{
    // Without a Master route the Headphones mixer still opens, but the priority-15 warning is sent
    // and the recorder is left with no mixer.
    cardWithRoutes(2, {{AudioElement_Headphones, 0}});
    makeEngine();
    openOutputs();
    const std::vector<dj::UIDJError> sent = deviceMessages();
    ASSERT_EQ(countOf(sent, isNoMasterMessage), 1);
    // The ASSERT above guarantees a match, so dereferencing the found iterator is valid here.
    const auto it = std::find_if(sent.begin(), sent.end(), isNoMasterMessage);
    EXPECT_EQ(*it, (dj::UIDJError{dj::DJERROR_audio_device,
                                  QStringLiteral("No master channel present in audio settings. Master recording will "
                                                 "not be available."),
                                  15, 0}));
    inEngine([&] {
        EXPECT_EQ(engine->outputMixers().size(), 1);
        EXPECT_EQ(engine->recorder().mixer(), nullptr);
    });
}

TEST_F(EngineOutputsTest, ACardThatFailsGetsOneRetryWithTheDefaultsAndTheDecksStayUnplugged)
{
    cardWithRoutes(2, {{AudioElement_Master, 0}});
    // Every open on this device fails, so both the stored Master route and the default retry fail;
    // the count below pins exactly two attempts, with no clearing message.
    fake->setOpenFails("alsa:a:0", true);
    makeEngine();
    openOutputs();
    const std::vector<dj::UIDJError> sent = deviceMessages();
    EXPECT_EQ(countOf(sent, [](const dj::UIDJError& m) { return m.text == "Cannot init device: Card A"; }), 2)
        << "the stored Master route, then the default one; no third pass";
    EXPECT_EQ(countOf(sent, isClearingMessage), 0);
    inEngine([&] {
        EXPECT_TRUE(engine->outputMixers().isEmpty());
        for (ScriptedDeck* deck : decks) {
            // The decks' own mixer and live-input streams are still created when no output opens;
            // only plugging them into splitters is skipped.
            EXPECT_NE(deck->deckMixerStream(), 0u) << "initialised";
            EXPECT_NE(deck->liveInputMixerStream(), 0u);
            EXPECT_TRUE(deck->splitters().empty()) << "not plugged";
        }
    });
}

// Each report of the render thread, a stall (0) or a resume (1), gets its
// line at the next tick, however many came between two ticks.
TEST_F(EngineOutputsTest, MonitorTickWritesALineForEachStallOrResumeOfAMixer)
{
    cardWithRoutes(2, {{AudioElement_Master, 0}});
    makeEngine();
    openOutputs();
    // Stall (0) and resume (1) reports in different runs; each report must give one "stalled..."
    // line at the next tick, so {0, 1, 0} gives three lines.
    const std::vector<std::vector<std::uint32_t>> sequences{{0}, {1}, {0, 1}, {0, 1, 0}};
    inEngine([&] {
        ASSERT_EQ(engine->outputMixers().size(), 1);
        AudioMixer* mixer = engine->outputMixers()[0];
        for (const std::vector<std::uint32_t>& reports : sequences) {
            SCOPED_TRACE(::testing::PrintToString(reports));
            // Created anew for each sequence and limited to this thread, so the line count below
            // covers only this sequence's reports.
            orvane::test::DebugLines debug(orvane::test::DebugLines::Threads::ThisOne);
            AllocationCounts counts;
            {
                // The watch counts heap allocations while it is in scope; the calls made as the
                // render thread would make them must leave the counts at zero.
                AllocationWatch watch;
                for (std::uint32_t data : reports)
                    dj::audio::StallSyncProc(0, mixer->stream(), data, mixer);  // as the render thread reports it
                counts = watch.counts();
            }
            EXPECT_EQ(counts, AllocationCounts{}) << "the render thread allocates nothing";
            engine->onMonitorTimer();
            EXPECT_EQ(orvane::test::DebugLines::lines().filter(QStringLiteral("stalled...")).size(),
                      qsizetype(reports.size()));
            // reportStall reads 0 after the tick, so onMonitorTimer has consumed every pending
            // report.
            EXPECT_EQ(mixer->reportStall(), 0) << "the tick has written the lines already";
        }
    });
}

TEST_F(EngineOutputsTest, HeadphoneLevelsFollowMixVolumeAndPfl)
{
    cardWithRoutes(4, {{AudioElement_Master, 0}, {AudioElement_Headphones, 2}});
    makeEngine();
    openOutputs();
    inEngine([&] {
        snd::deviceSet(snd::kNoSoundDevice);
        const snd::Handle prelisten = snd::streamCreatePush(kOutputRate, 2, snd::kFloat | snd::kDecode);
        ASSERT_NE(prelisten, 0u);
        sources.push_back(prelisten);
        decks[1]->setPrelisten(prelisten);
        // Deck 0 has PFL on and deck 1 has it off; deck 1 also owns the prelisten stream whose
        // volume is checked below.
        decks[0]->pflSelected = true;
        decks[1]->pflSelected = false;
        for (ScriptedDeck* deck : decks) {
            deck->setVolume(100.0f);
            deck->applyFade(1.0f);
        }
        engine->setHeadphoneVolume(0.8f);
        engine->setHeadphoneMix(0.25f);

        // Worked numbers: headphone volume 0.8 and mix 0.25 give a PFL deck 0.8 on its headphone
        // splitter, a deck without PFL 0.8 × 0.25 = 0.2, and the prelisten stream 0.8 × (1 − 0.25)
        // = 0.6.
        const std::vector<float> pfl = splitterVolumes(*decks[0], true);
        const std::vector<float> noPfl = splitterVolumes(*decks[1], true);
        ASSERT_EQ(pfl.size(), 1u);
        ASSERT_EQ(noPfl.size(), 1u);
        EXPECT_FLOAT_EQ(pfl[0], 0.8f);
        EXPECT_FLOAT_EQ(noPfl[0], 0.2f);
        float prelistenVolume = -1.0f;
        ASSERT_TRUE(snd::channelGetAttribute(prelisten, snd::Attribute::Volume, prelistenVolume));
        EXPECT_FLOAT_EQ(prelistenVolume, 0.6f);
        EXPECT_EQ(splitterVolumes(*decks[0], false), std::vector<float>{1.0f}) << "the Master side keeps the fader";
        decks[1]->setPrelisten(0);
    });
}

TEST_F(EngineOutputsTest, StartUpRequestPlaysDeckOneOnTheNoSoundMasterAndAgainAfterReopening)
{
    list();  // no card: the no-sound output, 4 channels: Master on 0-1, Headphones on 2-3
    ASSERT_TRUE(snd::deviceSetClock(snd::kNullOutputDevice, clock));  // the listing set the system clock again
    makeEngine();
    inEngine([this] {
        engine->setMasterVolume(0.5f);
        // receivePerformRealInit opens the outputs itself, so no openOutputs call is made in this
        // test.
        engine->receivePerformRealInit();
    });
    inEngine([&] {
        ASSERT_EQ(engine->outputMixers().size(), 2);
        EXPECT_EQ(engine->outputMixers()[0]->route().type, AudioElement_Master);
    });
    // deck volume 50 (its start value), master volume 0.5, +3 dB
    const float expected = 0.4f * 0.5f * 0.5f * AudioMixer::kPlusThreeDb;
    // Round 1 closes and reopens the mixers on the same engine; capture and the tone are set up
    // again each round, and the same expected level must come out.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "at start-up" : "after CloseMixers and OpenMixers");
        if (round == 1)
            inEngine([this] {
                engine->CloseMixers();
                engine->OpenMixers(kOutputRate);
            });
        capture();
        toneIntoDeckOne(0.4f);
        const auto peaks = peaksAfter(8820);
        // A 2% tolerance around the expected level on both Master channels.
        EXPECT_NEAR(peaks[0], expected, expected * 0.02f);
        EXPECT_NEAR(peaks[1], expected, expected * 0.02f);
        // Channels 2 and 3 are the Headphones pair of the no-sound output.
        EXPECT_LT(peaks[2], 1e-6f) << "headphone mix 0 and no PFL: nothing on the headphones";
        EXPECT_LT(peaks[3], 1e-6f);
    }
}

} // namespace
} // namespace orvane::test::engine

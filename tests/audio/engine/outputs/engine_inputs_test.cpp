// The engine's line inputs: input routes stored for the recording device of
// the scripted card, opened with the outputs; a sine delivered by the fake
// recording device heard on the Master output through deck 2 in
// external-source mode and not otherwise; routes without a target; the
// microphone volume; the inputs taken down with the outputs.
#include "engine_outputs_fixture.h"

#include "audio/engine/io/input_stream.h"
#include "audio/engine/types/audio_prop.h"


#include <cmath>

namespace orvane::test::engine {
namespace {

using dj::audio::AudioElement_DeckB;
using dj::audio::BassMicStream;
using dj::audio::g_gain_ratio;
using orvane::test::audio::waitUntil;

// Four recorded channels on the fake recording device; the DeckB routes below read from channel 2,
// so channels 0 and 1 are never routed.
constexpr int kMicChannels = 4;
// In external-source mode the test waits until exactly this many frames are queued on the input
// before it renders.
constexpr std::uint32_t kDelivered = 8820;  // 200 ms
// The two sine amplitudes differ so that the card's left and right peaks can each be checked
// against their own channel.
constexpr float kLeftAmplitude = 0.04f;     // device channel 2
constexpr float kRightAmplitude = 0.02f;    // device channel 3

// Four recorded channels: loud noise on 0 and 1, which no route here
// takes, and a 441 Hz sine on 2 and 3.
std::vector<float> recordedSine(std::uint32_t frames)
{
    // Interleaved: frame f starts at index f * kMicChannels.
    std::vector<float> v(std::size_t(frames) * kMicChannels);
    for (std::uint32_t f = 0; f < frames; ++f) {
        const auto s = float(std::sin(2.0 * M_PI * 441.0 * f / orvane::test::audio::kOutputRate));
        float* frame = v.data() + std::size_t(f) * kMicChannels;
        // The loud patterns on channels 0 and 1 (for example, frame[1] is -0.5 at f = 0, 3, 6 and
        // +0.5 otherwise) would push the Master far past the expected peaks if either channel
        // leaked into a route.
        frame[0] = (f % 2 ? 0.5f : -0.5f);
        frame[1] = (f % 3 ? 0.5f : -0.5f);
        frame[2] = kLeftAmplitude * s;
        frame[3] = kRightAmplitude * s;
    }
    return v;
}

class EngineInputsTest : public EngineOutputsTest {
protected:
    // The one input stream, engine thread.
    BassMicStream* onlyInput()
    {
        // This returns nullptr unless exactly one input stream exists, so asserting non-null also
        // checks that no other route opened.
        const QVector<BassMicStream*>& inputs = engine->inputStreams();
        return inputs.size() == 1 ? inputs[0] : nullptr;
    }
    // The AUDIO_mic values sent so far.
    std::vector<bool> micReports()
    {
        std::vector<bool> out;
        // take removes the matching emissions, so each call reports only what was sent since the
        // last take; every AUDIO_mic value is expected on channel 0.
        for (const Emission& e : log.take("property", dj::AUDIO_mic)) {
            EXPECT_EQ(e.channel, 0);
            out.push_back(e.value.toBool());
        }
        return out;
    }
    // Peak of each of the card's two columns over the second half of `frames` rendered now.
    std::array<float, 2> cardPeaks(std::uint32_t frames)
    {
        // This first take discards earlier renders, so `out` holds only this pump.
        fake->takeRendered(pumpedCard);
        EXPECT_TRUE(fake->pump(pumpedCard, frames));
        const std::vector<float> out = fake->takeRendered(pumpedCard);
        EXPECT_EQ(out.size(), std::size_t(frames) * 2);
        std::array<float, 2> peaks{};
        // Only the second half of the interleaved samples counts. With 4410 frames, `out` has 8820
        // samples and the loop covers 4410..8819; the start index is even, so i % 2 still maps
        // even indices to column 0 and odd ones to column 1.
        for (std::size_t i = out.size() / 2; i < out.size(); ++i)
            peaks[i % 2] = std::max(peaks[i % 2], std::fabs(out[i]));
        return peaks;
    }
};

class DeckModeInput : public EngineInputsTest, public ::testing::WithParamInterface<dj::UIPanelDeckMode> {};

TEST_P(DeckModeInput, ALineInputOnDeckBIsHeardOnTheMasterOnlyInExternalSourceMode)
{
    const bool external = GetParam() == dj::DECKMODE_external_source;
    // Without direct recording the deck hears its input mixer as it is.
    struct DirectModeOff {
        DirectModeOff() { set(false); }
        ~DirectModeOff() { set(true); }
        static void set(bool on) { dj::global_settings.record.update([on](dj::cfg_record& r) { r.direct_mode = on; }); }
    } directModeOff;
    // This stores Master on card channel 0 and an input route feeding deck 2 from recording
    // channel 2.
    cardWithRoutes(2, {{AudioElement_Master, 0}, {AudioElement_DeckB, 2, true}}, kMicChannels);
    makeEngine();
    inEngine([&] {
        decks[1]->setDeckMode(GetParam());
        decks[1]->setVolume(100.0f);
    });
    openOutputs();
    BassMicStream* input = nullptr;
    inEngine([&] {
        input = onlyInput();
        ASSERT_NE(input, nullptr);
        EXPECT_EQ(input->route().type, AudioElement_DeckB);
        EXPECT_EQ(snd::mixerOf(input->inputMixer()), decks[1]->liveInputMixerStream());
        EXPECT_EQ(input->isRecording(), external);
    });
    ASSERT_NE(input, nullptr);
    // The input always starts paused (false); only external-source mode then plays it (true).
    EXPECT_EQ(micReports(), external ? (std::vector<bool>{false, true}) : (std::vector<bool>{false}))
        << "started paused, then played in external-source mode";

    const std::vector<float> captured = recordedSine(kDelivered);
    ASSERT_TRUE(fake->deliver(kMicCard, captured.data(), kDelivered));
    // Only in external-source mode is the recording running, so only then can the delivered frames
    // be waited for in the queue.
    if (external) {
        ASSERT_TRUE(waitUntil([&] { return input->queuedFrames() == kDelivered; }));
    }
    // deck volume 100, fade 1, master volume 1, then the volume stage's +3 dB
    const float stage = AudioMixer::kPlusThreeDb;
    const std::array<float, 2> peaks = cardPeaks(4410);
    if (external) {
        // Expected peak = amplitude * g_gain_ratio * kPlusThreeDb, within 1 % of the amplitude.
        EXPECT_NEAR(peaks[0], kLeftAmplitude * g_gain_ratio * stage, 0.01f * kLeftAmplitude);
        EXPECT_NEAR(peaks[1], kRightAmplitude * g_gain_ratio * stage, 0.01f * kRightAmplitude);
    } else {
        EXPECT_EQ(input->queuedFrames(), 0u) << "a paused recording takes nothing";
        EXPECT_LT(peaks[0], 1e-6f);
        EXPECT_LT(peaks[1], 1e-6f);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, DeckModeInput,
                         ::testing::Values(dj::DECKMODE_external_source, dj::DECKMODE_track_player),
                         [](const auto& info) { return info.param == dj::DECKMODE_external_source ? "external" : "track"; });

TEST_F(EngineInputsTest, EnableInputForDeckPlaysAndPausesOnlyThatDecksInputs)
{
    cardWithRoutes(2, {{AudioElement_Master, 0}, {AudioElement_DeckB, 2, true}}, kMicChannels);
    makeEngine();
    openOutputs();
    inEngine([&] {
        BassMicStream* input = onlyInput();
        ASSERT_NE(input, nullptr);
        EXPECT_FALSE(input->isRecording());
        // Deck 1 has no input route, so enabling it leaves deck 2's input paused.
        engine->enableInputForDeck(0, true);
        EXPECT_FALSE(input->isRecording()) << "deck 1 has no input";
        engine->enableInputForDeck(1, true);
        EXPECT_TRUE(input->isRecording());
        engine->enableInputForDeck(1, false);
        EXPECT_FALSE(input->isRecording());
    });
}

TEST_F(EngineInputsTest, InputRoutesWithoutADeckOrMasterTargetAreNotOpened)
{
    // Of the four input routes, Headphones and type 7 have no deck or Master target; Master
    // appears only as an output route, so only the DeckA input should open.
    cardWithRoutes(2, {{AudioElement_Master, 0}, {AudioElement_Headphones, 0, true}, {AudioElement_DeckA, 0, true},
                       {7, 2, true}},
                   kMicChannels);
    makeEngine();
    openOutputs();
    inEngine([&] {
        BassMicStream* input = onlyInput();
        ASSERT_NE(input, nullptr);
        EXPECT_EQ(input->route().type, dj::audio::AudioElement_DeckA);
        EXPECT_EQ(snd::mixerOf(input->inputMixer()), decks[0]->liveInputMixerStream());
    });
}

TEST_F(EngineInputsTest, TheInputsGoWithTheOutputs)
{
    cardWithRoutes(2, {{AudioElement_Master, 0}, {AudioElement_DeckB, 2, true}}, kMicChannels);
    makeEngine();
    openOutputs();
    // This counts the streams open on the recording device: one before CloseMixers, none after,
    // with one BassMicStream instance fewer.
    EXPECT_EQ(fake->openStreams(kMicCard, true), 1);
    const int live = dj::audio::BassMicStream_instance_count.load();
    inEngine([&] { engine->CloseMixers(); });
    EXPECT_EQ(fake->openStreams(kMicCard, true), 0);
    EXPECT_EQ(dj::audio::BassMicStream_instance_count.load(), live - 1);
    inEngine([&] { EXPECT_TRUE(engine->inputStreams().isEmpty()); });
}

TEST_F(EngineInputsTest, MicrophoneVolumeSetsTheInputDevicesOrIsOnlyStored)
{
    makeEngine();
    // This clears the emissions made while the engine was built, so only setMicVolume's report is
    // read below.
    log.take();
    inEngine([&] {
        // With no input stream the call still succeeds and reports 0.7, but getMicVolume keeps
        // reading 0.
        EXPECT_TRUE(engine->setMicVolume(0.7f)) << "no input stream";
        EXPECT_EQ(engine->getMicVolume(), 0.0f);
    });
    std::vector<Emission> sent = log.take("property", dj::AUDIO_mic_volume);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].channel, 0);
    EXPECT_FLOAT_EQ(float(sent[0].value.value<dj::AudioProp>().value), 0.7f);
    // The engine is rebuilt after the card with a recording route is listed, so the second part
    // has an input stream.
    engine.reset();

    cardWithRoutes(2, {{AudioElement_Master, 0}, {AudioElement_DeckB, 2, true}}, kMicChannels);
    makeEngine();
    openOutputs();
    log.take();
    inEngine([&] {
        EXPECT_TRUE(engine->setMicVolume(1.5f));
        // 1.5 reaches the recording device as 1.0.
        EXPECT_FLOAT_EQ(onlyInput()->route().device->getDeviceVolume(), 1.0f) << "clamped";
        EXPECT_TRUE(engine->setMicVolume(0.25f));
        EXPECT_FLOAT_EQ(onlyInput()->route().device->getDeviceVolume(), 0.25f);
        EXPECT_FLOAT_EQ(engine->getMicVolume(), 0.25f);
    });
    sent = log.take("property", dj::AUDIO_mic_volume);
    // One report per call; the second carries 0.25.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_FLOAT_EQ(float(sent[1].value.value<dj::AudioProp>().value), 0.25f);
}

} // namespace
} // namespace orvane::test::engine

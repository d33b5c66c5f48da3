// The line input: its recording procedure on synthetic blocks read back from
// the input mixer (placement, gain, routes outside the device, no
// allocation, a feed that cannot take a block), and the stream on scripted
// recording devices of the fake backend: start, play, pause, a card that is
// gone, an input sent to the Master and Headphones outputs.
#include "audio/engine/io/input_stream.h"

#include "app/base/app_settings.h"
#include "output_test_support.h"
#include "support/allocation_watch.h"


#include <functional>
#include <vector>

namespace orvane::test::audio {
namespace {

using dj::audio::AudioElement;
using dj::audio::AudioElement_DeckA;
using dj::audio::AudioElement_DeckB;
using dj::audio::AudioElement_Headphones;
using dj::audio::AudioElement_Master;
using dj::audio::BassMicStream;
using dj::audio::g_gain_ratio;
using orvane::test::sound::card;
using orvane::test::sound::readFrames;

constexpr const char* kMicId = "alsa:mic:0";
// kOutputRate / 100 frames. The fill test below counts 200 of these periods as two seconds.
constexpr std::uint32_t kPeriodFrames = kOutputRate / 100;  // one 10 ms period

// Sample of frame f, device channel ch: every channel and frame differs.
float recorded(std::uint32_t f, int ch)
{
    // The channel term goes up in steps of 0.01 and the frame term stays under 0.005, so a sample
    // identifies its channel. Frame 49 is the largest in each channel; for example, recorded(49,
    // 1) = 0.0249.
    return 0.01f * float(ch + 1) + 0.0001f * float(f % 50);
}

std::vector<float> recordedBlock(int channels, std::uint32_t frames)
{
    // Interleaved frame by frame, as a recording device delivers its data.
    std::vector<float> v(std::size_t(channels) * frames);
    for (std::uint32_t f = 0; f < frames; ++f)
        for (int ch = 0; ch < channels; ++ch)
            v[std::size_t(f) * std::size_t(channels) + std::size_t(ch)] = recorded(f, ch);
    return v;
}

class InputStreamTest : public OutputTest {
protected:
    void SetUp() override
    {
        OutputTest::SetUp();
        dj::global_settings.sound_params.update([](dj::cfg_sound_params& p) { p.sample_rate = kOutputRate; });
    }
    void TearDown() override
    {
        // Destroys the inputs before the base fixture tears down the backend their streams live
        // on.
        inputs.clear();
        OutputTest::TearDown();
    }
    // A listed recording device "Mic" with `channels` inputs, and its device object.
    QSharedPointer<dj::audio::AudioDevice> mic(int channels)
    {
        // A card with no outputs and `channels` inputs, listed so the layer can see it.
        fake->add(card(kMicId, "Mic", 0, channels));
        list();
        return device(QStringLiteral("Mic"), QString::fromLatin1(kMicId), true);
    }
    BassMicStream& input(dj::audio::AudioElementType type, bool mono, int monoType, int channel,
                         const QSharedPointer<dj::audio::AudioDevice>& on)
    {
        // Each input is kept behind its own pointer, so the returned reference stays valid when
        // the vector grows.
        inputs.push_back(std::make_unique<BassMicStream>(AudioElement(type, mono, monoType, on, channel)));
        return *inputs.back();
    }

    std::vector<std::unique_ptr<BassMicStream>> inputs;
};

// One side of the input mixer's output: the device channel it carries, times
// a factor; channel -1 is silence.
struct Side {
    int channel;
    float factor;
};
constexpr Side kSilent{-1, 0.0f};

struct CallbackCase {
    const char* name;
    int deviceChannels;
    bool mono;
    int monoType;
    int channel;
    Side left;
    Side right;
};

TEST_F(InputStreamTest, RecordingCallbackPlacesTheRouteOnTheInputMixerWithoutAllocating)
{
    const float g = g_gain_ratio;
    // The rows show the mapping. Mono type 2 reads one channel into both sides at half gain. A
    // stereo pair that does not fit repeats the last channel, or the only one. A mono route
    // outside the device reads channel 0. A mono type outside 0 to 2 is silent.
    const CallbackCase cases[] = {
        {"mono type 2 on channel 3 of a 4-channel device", 4, true, 2, 3, {3, g * 0.5f}, {3, g * 0.5f}},
        {"stereo on channels 0 and 1 of a 2-channel device", 2, false, 0, 0, {0, g}, {1, g}},
        {"stereo on channels 2 and 3 of a 4-channel device", 4, false, 0, 2, {2, g}, {3, g}},
        {"stereo on the only channel of a 1-channel device", 1, false, 0, 0, {0, g}, {0, g}},
        {"stereo on the last channel of a 4-channel device", 4, false, 0, 3, {3, g}, {3, g}},
        {"mono left on channel 5 of a 2-channel device reads channel 0", 2, true, 0, 5, {0, g}, kSilent},
        {"mono right on channel -1 of a 2-channel device reads channel 0", 2, true, 1, -1, kSilent, {0, g}},
        {"a mono type outside 0..2 is silent", 2, true, 7, 1, kSilent, kSilent},
    };
    // Pins the exact gain, so the expected values below follow from it.
    EXPECT_EQ(g_gain_ratio, 2.3004088f);
    // One recording device per case.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        fake->add(card("alsa:in" + std::to_string(i) + ":0", "In " + std::to_string(i), 0, cases[i].deviceChannels));
    list();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const CallbackCase& c = cases[i];
        SCOPED_TRACE(c.name);
        const auto on = device(QStringLiteral("In %1").arg(i), QStringLiteral("alsa:in%1:0").arg(i), true);
        BassMicStream& in = input(AudioElement_DeckA, c.mono, c.monoType, c.channel, on);
        ASSERT_TRUE(in.open(kOutputRate));
        // Exactly one period: ASan reports any read past the block.
        const std::vector<float> block = recordedBlock(c.deviceChannels, kPeriodFrames);
        bool kept = false;
        AllocationCounts counts;
        {
            AllocationWatch watch;
            // Called directly with the byte count of the block; the handle argument is 0.
            kept = BassMicStream::RecordingCallback(0, block.data(), std::uint32_t(block.size() * 4), &in);
            // Read inside the scope, before the watch ends.
            counts = watch.counts();
        }
        EXPECT_EQ(counts, AllocationCounts{});
        EXPECT_TRUE(kept);
        // The queue counts frames, whatever the device's channel count.
        EXPECT_EQ(in.queuedFrames(), kPeriodFrames);

        const std::vector<float> out = readFrames(in.inputMixer(), 2, kPeriodFrames);
        ASSERT_EQ(out.size(), std::size_t(kPeriodFrames) * 2);
        auto expected = [](const Side& s, std::uint32_t f) {
            return s.channel < 0 ? 0.0f : recorded(f, s.channel) * s.factor;
        };
        for (std::uint32_t f = 0; f < kPeriodFrames; ++f) {
            ASSERT_NEAR(out[2 * f], expected(c.left, f), 1e-6f) << "frame " << f;
            ASSERT_NEAR(out[2 * f + 1], expected(c.right, f), 1e-6f) << "frame " << f;
        }
    }
}

TEST_F(InputStreamTest, AFeedThatCannotTakeAStereoBlockEndsTheRecordingAMonoOneLosesIt)
{
    const auto device = mic(2);
    BassMicStream& stereo = input(AudioElement_DeckA, false, 0, 0, device);
    BassMicStream& mono = input(AudioElement_DeckB, true, 0, 1, device);
    ASSERT_TRUE(stereo.open(kOutputRate));
    ASSERT_TRUE(mono.open(kOutputRate));
    const std::vector<float> block = recordedBlock(2, kPeriodFrames);
    const auto bytes = std::uint32_t(block.size() * 4);

    // Nobody reads the input mixers: two seconds fill their feeds.
    int stereoCalls = 0;
    bool monoKept = true;
    AllocationCounts counts;
    {
        AllocationWatch watch;
        // Stops at the first refused block, so stereoCalls counts the blocks that were taken.
        while (stereoCalls < 1000 && BassMicStream::RecordingCallback(0, block.data(), bytes, &stereo))
            ++stereoCalls;
        for (int i = 0; i < 300; ++i)
            monoKept = BassMicStream::RecordingCallback(0, block.data(), bytes, &mono) && monoKept;
        counts = watch.counts();
    }
    EXPECT_EQ(counts, AllocationCounts{});
    EXPECT_EQ(stereoCalls, 200) << "two seconds of 10 ms periods went in, the next one failed";
    EXPECT_TRUE(monoKept);
    // 300 blocks went in but only 200 periods are queued: the mono route drops what does not fit
    // and still returns true.
    EXPECT_EQ(mono.queuedFrames(), 200u * kPeriodFrames);
    EXPECT_TRUE(stereo.reportPushFailure());
    // The failure is reported once, and then the flag is cleared.
    EXPECT_FALSE(stereo.reportPushFailure()) << "one line per failure";
    EXPECT_FALSE(mono.reportPushFailure());
}

TEST_F(InputStreamTest, AFailedStereoPushEndsTheRunningRecording)
{
    BassMicStream& in = input(AudioElement_DeckA, false, 0, 0, mic(4));
    ASSERT_TRUE(in.open(kOutputRate));
    ASSERT_TRUE(in.start());
    ASSERT_TRUE(in.play());
    // More than the feed's two seconds, all at once and never read.
    const std::vector<float> captured = recordedBlock(4, 2 * kOutputRate + 4410);
    // The last argument is the frame count: four channels per frame.
    ASSERT_TRUE(fake->deliver(kMicId, captured.data(), std::uint32_t(captured.size() / 4)));
    ASSERT_TRUE(waitUntil([&] { return snd::recordIsActive(in.recording()) == snd::ActiveState::Stopped; }));
    EXPECT_FALSE(in.isRecording());
    EXPECT_TRUE(in.reportPushFailure());
    // Once the recording has ended, play does not start it again.
    EXPECT_FALSE(in.play()) << "an ended recording does not play again";
}

TEST_F(InputStreamTest, StartsPausedAndReportsEachChangeOnce)
{
    BassMicStream& in = input(AudioElement_DeckB, false, 0, 2, mic(4));
    std::vector<bool> reported;
    QObject::connect(&in, &BassMicStream::mic_property_changed, [&](dj::AUDIOEnum p, int channel, QVariant v) {
        EXPECT_EQ(p, dj::AUDIO_mic);
        EXPECT_EQ(channel, 0);
        reported.push_back(v.toBool());
    });
    // Pausing before there is a recording succeeds and sends no signal.
    EXPECT_TRUE(in.pause()) << "no recording yet";
    EXPECT_TRUE(reported.empty());
    ASSERT_TRUE(in.open(kOutputRate));
    ASSERT_TRUE(in.start());
    EXPECT_NE(in.recording(), 0u);
    EXPECT_FALSE(in.isRecording());
    // start creates the recording paused and reports false once.
    EXPECT_EQ(reported, std::vector<bool>{false});

    EXPECT_TRUE(in.play());
    EXPECT_TRUE(in.play());
    EXPECT_TRUE(in.isRecording());
    EXPECT_EQ(reported, (std::vector<bool>{false, true})) << "the second play sends nothing";
    EXPECT_TRUE(in.stop());
    // stop and pause together add a single false report.
    EXPECT_TRUE(in.pause());
    EXPECT_FALSE(in.isRecording());
    EXPECT_EQ(reported, (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(in.start()) << "a started input plays again";
    EXPECT_TRUE(in.isRecording());

    in.close();
    // Closing frees the recording and the input mixer, and leaves no stream open on the card.
    EXPECT_EQ(in.recording(), 0u);
    EXPECT_EQ(in.inputMixer(), 0u);
    EXPECT_EQ(fake->openStreams(kMicId, true), 0);
}

TEST_F(InputStreamTest, ACardThatIsGoneGivesOneErrorAndNoStream)
{
    const auto device = mic(2);
    // The device object was made while the card was listed; the card is then removed from the
    // backend.
    fake->remove(kMicId);
    fake->notifyListChanged();
    BassMicStream& in = input(AudioElement_DeckA, false, 0, 0, device);
    std::vector<dj::UIDJError> errors;
    QObject::connect(&in, &BassMicStream::mic_error, [&](dj::DJErrorEnum e, int channel, QVariant v) {
        EXPECT_EQ(e, dj::DJERROR_audio_device);
        EXPECT_EQ(channel, 0);
        errors.push_back(v.value<dj::UIDJError>());
    });
    EXPECT_FALSE(in.open(kOutputRate));
    ASSERT_EQ(errors.size(), 1u);
    // The error carries the device's name in its text.
    EXPECT_EQ(errors[0], (dj::UIDJError{dj::DJERROR_audio_device, QStringLiteral("Cannot init device: Mic"), 10, 0}));
    EXPECT_EQ(in.inputMixer(), 0u);
}

// Opening sets the buffer of outputs opened next to the update period and the
// minimum buffer of the device that hosts the input's streams.
TEST_F(InputStreamTest, OpeningSetsTheBufferOfOutputsOpenedNext)
{
    const auto device = mic(2);
    const int period = snd::configGet(snd::Config::UpdatePeriodMs);
    const int buffer = snd::configGet(snd::Config::BufferMs);
    ASSERT_TRUE(snd::configSet(snd::Config::UpdatePeriodMs, 40));
    // Sets a known update period and buffer, both saved above and restored after the check.
    ASSERT_TRUE(snd::configSet(snd::Config::BufferMs, 500));
    snd::OutputInfo host;
    ASSERT_TRUE(snd::deviceGetOutputInfo(snd::kNoSoundDevice, host));
    EXPECT_TRUE(input(AudioElement_DeckA, false, 0, 0, device).open(kOutputRate));
    // The 500 ms set above is replaced by the period plus the host's minimum buffer.
    EXPECT_EQ(snd::configGet(snd::Config::BufferMs), 40 + host.minBufferMs);
    // Restored so the tests that follow see the original configuration.
    snd::configSet(snd::Config::UpdatePeriodMs, period);
    snd::configSet(snd::Config::BufferMs, buffer);
}

TEST_F(InputStreamTest, AMasterInputReachesTheMasterAndHeadphoneOutputsOnly)
{
    const auto device = mic(2);
    ASSERT_TRUE(snd::deviceSetClock(snd::kNullOutputDevice, clock));  // the listing set the system clock again
    // Master on channel 0 uses columns 0 and 1; headphones on channel 2 use columns 2 and 3.
    dj::audio::AudioMixer* master = open(route(AudioElement_Master, 0));
    dj::audio::AudioMixer* headphones = open(route(AudioElement_Headphones, 2));
    ASSERT_NE(master, nullptr);
    ASSERT_NE(headphones, nullptr);
    dj::audio::AudioMixer* deckA = open(route(AudioElement_DeckA, 0), nullptr, master->stream());
    ASSERT_NE(deckA, nullptr);
    QVector<dj::audio::AudioMixer*> outputs{master, headphones, deckA};

    BassMicStream& in = input(AudioElement_Master, false, 0, 0, device);
    in.setOutputMixers(&outputs);
    in.setWaiter([this](std::chrono::milliseconds) { render(441); });
    ASSERT_TRUE(in.open(kOutputRate));
    // Splitters are made only for the master and headphone mixers; the deck mixer in the list gets
    // none.
    ASSERT_EQ(in.splitters().size(), 2u);
    EXPECT_EQ(in.splitters()[0]->mixer, master);
    EXPECT_EQ(in.splitters()[1]->mixer, headphones);
    EXPECT_TRUE(in.SplitterArePlaying());

    // A recorded period comes out on both outputs: Master through the volume
    // stage (+3 dB), the headphones as recorded, both times the input gain.
    ASSERT_TRUE(in.start());
    ASSERT_TRUE(in.play());
    const std::vector<float> captured = recordedBlock(2, 4 * kPeriodFrames);
    // Two channels per frame, so the frame count is half the sample count.
    ASSERT_TRUE(fake->deliver(kMicId, captured.data(), std::uint32_t(captured.size() / 2)));
    ASSERT_TRUE(waitUntil([&] { return in.queuedFrames() == 4 * kPeriodFrames; }));
    // The capture starts only once the recorded frames are queued.
    capture();
    const std::vector<float> out = render(4 * kPeriodFrames);
    ASSERT_EQ(out.size(), std::size_t(4 * kPeriodFrames) * kNullChannels);
    float peaks[kNullChannels] = {};
    for (std::size_t i = 0; i < out.size(); ++i)
        peaks[i % kNullChannels] = std::max(peaks[i % kNullChannels], out[i]);
    // Frame 49 of channel 1 is the largest value the right side carries.
    const float loudest = recorded(49, 1) * g_gain_ratio;
    // Columns 0 and 1 are the master, with +3 dB; columns 2 and 3 are the headphones, which pass
    // the values unchanged.
    EXPECT_NEAR(peaks[1], loudest * dj::audio::AudioMixer::kPlusThreeDb, 1e-4f);
    EXPECT_NEAR(peaks[3], loudest, 1e-4f);
    EXPECT_NEAR(peaks[0], recorded(49, 0) * g_gain_ratio * dj::audio::AudioMixer::kPlusThreeDb, 1e-4f);
    EXPECT_NEAR(peaks[2], recorded(49, 0) * g_gain_ratio, 1e-4f);
}

} // namespace
} // namespace orvane::test::audio

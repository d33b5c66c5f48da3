// A sequencer pad on a mixer of the test's own, pulled offline: loading
// (types, lengths, channel counts, hostile files), hits on overlapping and
// reused push streams, the bound on hit streams, the stop and the move to a
// new mixer.
#include "arranger_test_support.h"

#include "audio/deck/arranger_sample.h"
#include "audio/engine/types/dj_error.h"
#include "platform/sound/sound_mixer.h"

#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace orvane::test::deck;
using dj::audio::BassArrangerSample;

// Reports from the pad carry kPadId + 1000, as the load and error checks expect.
constexpr int kPadId = 10002;

BassArrangerSample::Pattern onSteps(std::initializer_list<int> steps)
{
    // Value-initialised, so every step not listed stays 0.
    BassArrangerSample::Pattern p{};
    for (int s : steps)
        p[std::size_t(s)] = 1;
    return p;
}

class Pad : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The pad is closed before its mixer is freed; the mixer member is built before the pad,
        // so it exists when the pad is constructed with it.
        pad.close();
        snd::streamFree(mixer);
    }
    std::vector<float> pull(std::int64_t frames)
    {
        std::vector<float> out(std::size_t(frames) * 2, 0.0f);
        pullMixer(mixer, out);
        return out;
    }
    // Positions are in bytes: one stereo float frame is 8 bytes, so a 44100-frame file has length
    // 44100 * 8.
    std::int64_t position(int stream) const { return snd::channelGetPosition(pad.hitStreams()[stream]); }

    snd::Handle mixer = snd::mixerCreate(kSeqRate, 2, snd::kDecode | snd::kFloat | snd::kNonStop);
    BassArrangerSample pad{kPadId, mixer};
};

TEST_F(Pad, OverlappingHitsUseTwoStreamsAndAFinishedOneIsReused)
{
    ASSERT_TRUE(pad.open(QString::fromStdString(clickWav("pad-1s.wav", kSeqRate).string())));
    EXPECT_EQ(pad.length(), std::uint64_t(kSeqRate) * 8);
    pad.setPattern(onSteps({0, 2}));

    // Step 1's flag is 0 in the pattern, so it creates no stream.
    pad.play(1);
    EXPECT_TRUE(pad.hitStreams().isEmpty()) << "a step whose flag is 0 plays nothing";

    pad.play(0);
    pull(kSeqRate / 10);
    pad.play(2);
    ASSERT_EQ(pad.hitStreams().size(), 2) << "the first hit still sounds";
    const auto both = pull(kSeqRate / 10);
    // By now the first hit is 4410 frames in, past its 64 loud frames, so the first sample of the
    // block is the second hit's 0.8 alone.
    EXPECT_NEAR(both[0], 0.8f, 1e-6f) << "the second hit's click starts the block";

    // Another 48510 frames puts the hits 1.2 s and 1.1 s in, both past the one-second file.
    pull(kSeqRate * 11 / 10);  // both have ended
    EXPECT_EQ(position(0), std::int64_t(pad.length()));
    EXPECT_EQ(position(1), std::int64_t(pad.length()));
    pad.play(0);
    ASSERT_EQ(pad.hitStreams().size(), 2) << "a finished stream takes the hit";
    pull(100);
    // 100 frames after the rewind is 800 bytes; stream 0 stays at its end.
    EXPECT_EQ(position(1), 100 * 8) << "the later-listed finished stream was rewound";
    EXPECT_EQ(position(0), std::int64_t(pad.length()));
}

TEST_F(Pad, LoadsByTypeAndRefusesVideoTypes)
{
    const struct {
        const char* name;
        bool loads;
    } cases[] = {{"Kick.WAV", true}, {"clip.MOV", false}, {"clip.mp4", false}, {"disc.cda", false}};
    for (const auto& c : cases) {
        const fs::path file = clickWav(c.name, 1000);
        EXPECT_EQ(pad.open(QString::fromStdString(file.string())), c.loads) << c.name;
        EXPECT_EQ(pad.isLoaded(), c.loads) << c.name;
        EXPECT_EQ(pad.name(), c.loads ? QFileInfo(c.name).baseName() : QString()) << c.name;
    }
}

TEST_F(Pad, ReportsLoadsAndRefusesSamplesLongerThan31Seconds)
{
    SequencerLog log(&pad);
    // Mono at 8 kHz keeps the files small; the limit is in seconds.
    const fs::path exact = writeWav(
        "pad-31s.wav", 1, 31 * 8000, [](std::int64_t, int) { return 0.1f; }, 8000);
    // 31 s at 8 kHz is 248000 frames; one more second is refused.
    ASSERT_TRUE(pad.open(QString::fromStdString(exact.string()))) << "exactly 31 s is accepted";
    auto reports = log.take();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].code, dj::AUDIO_track_loaded);
    EXPECT_EQ(reports[0].channel, kPadId + 1000);
    EXPECT_EQ(reports[0].value.toString(), QString::fromStdString(exact.string()));
    EXPECT_EQ(pad.channels(), 1.0f);
    EXPECT_EQ(pad.sampleRate(), 8000.0f);

    const fs::path tooLong = writeWav(
        "pad-32s.wav", 1, 32 * 8000, [](std::int64_t, int) { return 0.1f; }, 8000);
    // The failed open also empties the pad that the 31-second file had loaded, clearing its name
    // and path.
    EXPECT_FALSE(pad.open(QString::fromStdString(tooLong.string())));
    EXPECT_FALSE(pad.isLoaded());
    EXPECT_EQ(pad.name(), QString());
    EXPECT_EQ(pad.path(), QString());
    reports = log.take();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].error);
    EXPECT_EQ(reports[0].code, dj::DJERROR_sample);
    EXPECT_EQ(reports[0].channel, kPadId + 1000);
    const auto error = reports[0].value.value<dj::UIDJError>();
    EXPECT_EQ(error.kind, dj::DJERROR_sample);
    EXPECT_EQ(error.text, QStringLiteral("Audio sample too long!"));
    EXPECT_EQ(error.priority, 80);
}

TEST_F(Pad, FilesThatCannotBeReadLeaveThePadEmpty)
{
    // A valid file is loaded first, so each failure below is seen to empty a loaded pad.
    ASSERT_TRUE(pad.open(QString::fromStdString(clickWav("pad-before.wav", 1000).string())));
    const auto header = [](std::uint64_t dataBytes) {
        return snd::detail::wavHeader(snd::SampleFormat{kSeqRate, 2, true}, dataBytes);
    };
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"empty.wav", {}},
        {"garbage.wav", std::vector<unsigned char>(4096, 0x5A)},
        {"no-frames.wav", header(0)},
        {"claims-a-second.wav", header(kSeqRate * 8)},
        {"missing.wav", {}},
    };
    for (const auto& c : cases) {
        const fs::path file = testDir() / c.name;
        if (std::string(c.name) != "missing.wav") {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
        } else {
            fs::remove(file);
        }
        EXPECT_FALSE(pad.open(QString::fromStdString(file.string()))) << c.name;
        EXPECT_FALSE(pad.isLoaded()) << c.name;
        EXPECT_EQ(pad.length(), 0u) << c.name;
        // Even with the step's flag set, an empty pad creates no stream.
        pad.setPattern(onSteps({0}));
        pad.play(0);
        EXPECT_TRUE(pad.hitStreams().isEmpty()) << c.name << ": an empty pad plays nothing";
    }
}

TEST_F(Pad, ASixChannelFilePlaysItsFirstTwoChannelsInTheStereoMixer)
{
    // Channel c holds 0.1 * (c + 1), so the first two channels read 0.1 and 0.2.
    const fs::path file = writeWav("pad-5.1.wav", 6, 4410, [](std::int64_t, int c) { return 0.1f * float(c + 1); });
    ASSERT_TRUE(pad.open(QString::fromStdString(file.string())));
    EXPECT_EQ(pad.channels(), 6.0f);
    pad.setPattern(onSteps({3}));
    pad.play(3);
    ASSERT_EQ(pad.hitStreams().size(), 1);
    const auto out = pull(4410);
    EXPECT_NEAR(out[0], 0.1f, 1e-6f);
    EXPECT_NEAR(out[1], 0.2f, 1e-6f);
    // The last frame, 4409, still holds channel 0's value, so the whole file plays.
    EXPECT_NEAR(out[2 * 4409], 0.1f, 1e-6f);
}

TEST_F(Pad, ALongPadOnEveryStepNeverHoldsMoreThanSixteenStreams)
{
    // 31 s at 8 kHz mono, hit every eighth of a beat at 120 BPM (62.5 ms).
    const fs::path file = writeWav(
        "pad-31s-every.wav", 1, 31 * 8000, [](std::int64_t, int) { return 0.01f; }, 8000);
    ASSERT_TRUE(pad.open(QString::fromStdString(file.string())));
    pad.setPattern(onSteps({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    // 44100 / 16 = 2756 frames, 62.5 ms. Forty hits span 2.5 s of a 31-second file, so no hit ends
    // and finished streams are never reused.
    const std::int64_t stepFrames = kSeqRate / 16;
    int most = 0;
    for (int hit = 0; hit < 40; ++hit) {
        // On the seventeenth hit all sixteen streams are busy; stream 0, started first, is
        // furthest along and is rewound.
        if (hit == BassArrangerSample::kMaxHitStreams) {
            // All sixteen still sound: the oldest, the one that has played longest, takes the hit.
            ASSERT_EQ(pad.hitStreams().size(), BassArrangerSample::kMaxHitStreams);
            const std::int64_t oldest = position(0);
            EXPECT_GT(oldest, position(1));
            pad.play(hit % 16);
            EXPECT_EQ(position(0), 0) << "rewound";
            EXPECT_GT(position(1), 0);
        } else {
            pad.play(hit % 16);
        }
        most = std::max(most, int(pad.hitStreams().size()));
        pull(stepFrames);
    }
    // The count reaches the limit and never exceeds it, even over 40 hits.
    EXPECT_EQ(most, BassArrangerSample::kMaxHitStreams);
}

TEST_F(Pad, StopAndANewMixer)
{
    ASSERT_TRUE(pad.open(QString::fromStdString(clickWav("pad-move.wav", kSeqRate).string())));
    pad.setPattern(onSteps({0}));
    // Two hits in a row on a one-second click need two streams.
    pad.play(0);
    pad.play(0);
    ASSERT_EQ(pad.hitStreams().size(), 2);

    const snd::Handle other = snd::mixerCreate(kSeqRate, 2, snd::kDecode | snd::kFloat | snd::kNonStop);
    pad.replugToNewMixer(other);
    for (const snd::Handle s : pad.hitStreams())
        EXPECT_EQ(snd::mixerOf(s), other);
    std::vector<float> out(200, 0.0f);
    pullMixer(other, out);
    // Both clicks start together, so the first sample is 0.8 + 0.8.
    EXPECT_NEAR(out[0], 1.6f, 1e-5f) << "both hits sound in the new mixer";

    const QVector<snd::Handle> streams = pad.hitStreams();
    pad.stop();
    EXPECT_TRUE(pad.hitStreams().isEmpty());
    EXPECT_TRUE(pad.isLoaded()) << "stop keeps the sample";
    for (const snd::Handle s : streams)
        EXPECT_EQ(snd::channelGetPosition(s), -1) << "freed";
    // A hit after the stop makes a new stream on the mixer the pad was moved to.
    pad.play(0);
    EXPECT_EQ(snd::mixerOf(pad.hitStreams().value(0)), other);
    // Only the second mixer is freed here; TearDown frees the first.
    snd::streamFree(other);
}

}  // namespace

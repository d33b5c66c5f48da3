// The deck's short tempo measurement of a decoded channel (its first 30
// seconds at most, the channel freed afterwards) on drum files written here,
// a short track and silence; and the beat callback's tempo, count and last
// position.
#include "deck_test_support.h"

#include "audio/deck/deck_stream.h"
#include "dsp/beat/drum_pattern.h"
#include "platform/sound/sound_file.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace orvane::test::deck;
using dj::audio::BassStream;

constexpr int kDrumRate = 44100;

// Stereo float WAV of the mono signal.
fs::path monoAsStereo(const std::string& name, const std::vector<float>& signal)
{
    return writeWav(name, 2, std::int64_t(signal.size()),
                    [&signal](std::int64_t f, int) { return signal[std::size_t(f)]; });
}

snd::Handle openDecoding(const fs::path& path)
{
    snd::deviceSet(snd::kNoSoundDevice);
    const snd::Handle h = snd::streamCreateFile(path.string(), snd::kDecode | snd::kPrescan | snd::kFloat);
    EXPECT_NE(h, 0u) << path;
    return h;
}

TEST(DeckShortTempo, TheFirstThirtySecondsGiveTheTempoAndTheChannelIsFreed)
{
    // 30 s at 120 BPM, then 30 s at 90: only the first half is measured.
    std::vector<float> drums = beattest::drumPattern(kDrumRate, 120.0, 30.0).samples;
    const std::vector<float> slower = beattest::drumPattern(kDrumRate, 90.0, 30.0).samples;
    drums.insert(drums.end(), slower.begin(), slower.end());
    const std::vector<float> shortTrack = beattest::drumPattern(kDrumRate, 120.0, 2.0).samples;
    const struct {
        const char* what;
        fs::path file;
        float bpm;
        float tolerance;
    } cases[] = {
        {"120 then 90 BPM", monoAsStereo("short-tempo-120-90.wav", drums), 120.0f, 0.5f},
        {"20 s at 128 BPM", monoAsStereo("short-tempo-128.wav", beattest::drumPattern(kDrumRate, 128.0, 20.0).samples),
         128.0f, 0.5f},
        {"2 s of drums", monoAsStereo("short-tempo-2s.wav", shortTrack), 0.0f, 0.0f},
        {"silence", monoAsStereo("short-tempo-silence.wav", std::vector<float>(10 * kDrumRate, 0.0f)), 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const snd::Handle stream = openDecoding(c.file);
        EXPECT_NEAR(BassStream::getShortBPM(stream), c.bpm, c.tolerance);
        snd::ChannelInfo info;
        EXPECT_FALSE(snd::channelGetInfo(stream, info)) << "freed";
    }
    EXPECT_EQ(BassStream::getShortBPM(0), -1.0f);
}

TEST(DeckShortTempo, TheBeatCallbackKeepsTheTempoOfItsLastTwoBeats)
{
    using dj::audio::BeatProcGetBPM;
    dj::audio::bpm = 0.0;
    dj::audio::cnt = 0;
    dj::audio::prevBeatPos = 0.0;
    const struct {
        double position;
        double bpm;  // after the call
    } calls[] = {
        {0.5, 120.0},                // from the start value 0
        {1.0, 120.0}, {1.0, 120.0},  // the same position again: the tempo stays
        {1.4, 150.0}, {2.4, 60.0},
    };
    unsigned count = 0;
    for (const auto& c : calls) {
        SCOPED_TRACE(c.position);
        BeatProcGetBPM(7, c.position, nullptr);
        EXPECT_DOUBLE_EQ(dj::audio::bpm.load(), c.bpm);
        EXPECT_EQ(dj::audio::cnt.load(), ++count);
        EXPECT_EQ(dj::audio::prevBeatPos.load(), c.position);
    }
}

}  // namespace

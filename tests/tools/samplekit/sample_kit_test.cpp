// The program's drum kits as the build places them in the application
// folder: every file exists and decodes through the sound layer to the
// length of its sound; and the synthesis itself: the same samples on every
// run, within the peak, low sounds low and cymbals high.
#include "drum_kit.h"

#include "platform/sound/sound.h"
#include "platform/sound/sound_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace {

namespace kit = orvane::samplekit;
namespace fs = std::filesystem;

const kit::DrumSound& soundOf(kit::Drum drum)
{
    for (const kit::DrumSound& s : kit::drumKit())
        if (s.drum == drum)
            return s;
    throw std::logic_error("no such drum");
}

// Frames of `file` as the sound layer decodes it; -1 when it does not open.
std::int64_t decodedFrames(const fs::path& file, int& channels, int& rate)
{
    snd::deviceSet(snd::kNoSoundDevice);
    const snd::Handle h = snd::streamCreateFile(file.string(), snd::kDecode | snd::kPrescan | snd::kFloat);
    if (!h)
        return -1;
    snd::ChannelInfo info;
    snd::channelGetInfo(h, info);
    channels = info.channels;
    rate = info.rate;
    std::vector<float> block(4096 * std::size_t(std::max(channels, 1)));
    std::int64_t bytes = 0;
    for (;;) {
        const std::int64_t got = snd::channelGetData(h, block.data(), std::uint32_t(block.size() * 4));
        if (got <= 0)
            break;
        bytes += got;
    }
    snd::streamFree(h);
    return bytes / (4 * std::max(channels, 1));
}

TEST(SampleKit, TheBuildPlacesBothKitsInTheApplicationFolder)
{
    const fs::path app(ORVANE_APP_DIR);
    const struct {
        fs::path file;
        kit::Drum drum;
        std::int64_t tolerance;  // AAC frames may add up to one encoder frame
    } files[] = {
        {app / "Samples" / "HiHat.m4a", kit::Drum::ClosedHat, 1024},
        {app / "Samples" / "Snare.m4a", kit::Drum::Snare, 1024},
        {app / "Samples" / "Kick.m4a", kit::Drum::Kick, 1024},
        {app / "Samples" / "Ride.m4a", kit::Drum::Ride, 1024},
        {app / "Sequencer Samples" / "1 Kick.wav", kit::Drum::Kick, 0},
        {app / "Sequencer Samples" / "2 Snare.wav", kit::Drum::Snare, 0},
        {app / "Sequencer Samples" / "3 Clap.wav", kit::Drum::Clap, 0},
        {app / "Sequencer Samples" / "4 Open HiHat.wav", kit::Drum::OpenHat, 0},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.file.string());
        ASSERT_TRUE(fs::is_regular_file(f.file));
        int channels = 0;
        int rate = 0;
        const std::int64_t frames = decodedFrames(f.file, channels, rate);
        EXPECT_EQ(channels, kit::kChannels);
        EXPECT_EQ(rate, kit::kRate);
        EXPECT_NEAR(double(frames), double(kit::framesOf(soundOf(f.drum))), double(f.tolerance));
    }
}

// Zero crossings per second of the left channel.
double crossingRate(const std::vector<float>& s)
{
    int crossings = 0;
    for (std::size_t i = 2; i < s.size(); i += 2)
        crossings += (s[i - 2] < 0.0f) != (s[i] < 0.0f);
    return crossings / (double(s.size() / 2) / kit::kRate);
}

TEST(SampleKit, SoundsAreRepeatableWithinThePeakAndInTheirRegister)
{
    for (const kit::DrumSound& sound : kit::drumKit()) {
        SCOPED_TRACE(sound.file);
        const auto a = kit::synthesise(sound.drum, kit::framesOf(sound));
        ASSERT_EQ(a.size(), std::size_t(kit::framesOf(sound)) * 2);
        EXPECT_EQ(a, kit::synthesise(sound.drum, kit::framesOf(sound)));
        float peak = 0.0f;
        for (std::size_t i = 0; i < a.size(); i += 2) {
            peak = std::max(peak, std::abs(a[i]));
            ASSERT_EQ(a[i], a[i + 1]) << "both channels equal";
        }
        EXPECT_NEAR(peak, 0.9f, 1e-4f);
        EXPECT_EQ(a[a.size() - 2], 0.0f) << "faded out at the end";
    }
    EXPECT_LT(crossingRate(kit::synthesise(kit::Drum::Kick, 20000)), 400.0);
    EXPECT_GT(crossingRate(kit::synthesise(kit::Drum::ClosedHat, 6000)), 4000.0);
    EXPECT_GT(crossingRate(kit::synthesise(kit::Drum::Ride, 20000)), 2000.0);
}

}  // namespace

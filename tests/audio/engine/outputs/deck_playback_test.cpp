// A real deck plugged into the engine's outputs on the no-sound output
// (manual clock, captured): generated MP3 and FLAC files load on deck 1 and
// play on the Master at the right speed and level; the crossfader factor is
// applied clamped; destroying the engine's
// decks frees every stream the deck made.
#include "engine_outputs_fixture.h"

#include "audio/deck/decoding_ring_buffer.h"
#include "platform/sound/wav_header.h"

#include <QtCore/QCoreApplication>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace orvane::test::engine {
namespace {

namespace fs = std::filesystem;

constexpr double kToneHz = 441.0;
constexpr float kToneAmplitude = 0.9f;

fs::path playbackDir()
{
    static const fs::path dir = [] {
        const fs::path d = fs::temp_directory_path() / "deck-playback";
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// A 5 s stereo tone at the output rate, encoded by the ffmpeg command.
fs::path toneFile(const std::string& name, const std::string& codec)
{
    const fs::path wav = playbackDir() / "tone.wav";
    const std::int64_t frames = 5 * kOutputRate;
    std::ofstream out(wav, std::ios::binary | std::ios::trunc);
    const auto header = snd::detail::wavHeader(snd::SampleFormat{kOutputRate, 2, true}, std::uint64_t(frames) * 8);
    out.write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
    for (std::int64_t f = 0; f < frames; ++f) {
        const float s = kToneAmplitude * float(std::sin(2.0 * M_PI * kToneHz * double(f) / kOutputRate));
        out.write(reinterpret_cast<const char*>(&s), 4);
        out.write(reinterpret_cast<const char*>(&s), 4);
    }
    out.close();
    const fs::path path = playbackDir() / name;
    const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y -i '" + wav.string() + "' " + codec +
                                " '" + path.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return path;
}

class DeckPlaybackTest : public EngineOutputsTest {
protected:
    // The Master's two columns over `frames` rendered frames, after `skip` more.
    std::array<std::vector<float>, 2> masterAfter(std::uint64_t skip, std::uint64_t frames)
    {
        for (std::uint64_t done = 0; done < skip; done += 4410)
            render(4410);
        const std::vector<float> out = render(frames);
        std::array<std::vector<float>, 2> master;
        for (std::size_t f = 0; f < out.size() / kNullChannels; ++f)
            for (std::size_t c = 0; c < 2; ++c)
                master[c].push_back(out[f * kNullChannels + c]);
        return master;
    }
};

TEST_F(DeckPlaybackTest, GeneratedFilesPlayOnTheMasterAtTheirSpeedAndTheDeckLevels)
{
    const std::vector<std::pair<std::string, std::string>> files{{"tone.mp3", "-c:a libmp3lame -b:a 256k"},
                                                                 {"tone.flac", "-c:a flac"}};
    list();  // no card: the no-sound output, Master on columns 0-1
    ASSERT_TRUE(snd::deviceSetClock(snd::kNullOutputDevice, clock));
    makeRealEngine();
    inEngine([this] {
        engine->setMasterVolume(1.0f);
        engine->receivePerformRealInit();
    });
    dj::audio::BassStream* deck = realDecks[0];
    ASSERT_NE(deck, nullptr);
    for (const auto& [name, codec] : files) {
        SCOPED_TRACE(name);
        const fs::path file = toneFile(name, codec);
        dj::AUDIOTrackInfo info;
        info.mediaInfo.path = QString::fromStdString(file.string());
        bool loaded = false;
        inEngine([&] { loaded = deck->OpenStream(info.mediaInfo.path, info); });
        ASSERT_TRUE(loaded);
        dj::audio::BassCircularBuffer* ring = nullptr;
        inEngine([&] { ring = deck->scratcher().getPlayBuffer(); });
        ASSERT_TRUE(orvane::test::audio::waitUntil([&] { return ring->counters().passes >= 2; }));
        inEngine([&] { ASSERT_TRUE(deck->play()); });
        capture();
        const auto master = masterAfter(4410 * 4, 8820);
        ASSERT_EQ(master[0].size(), 8820u);
        // volume 50 %, gain -7.2361 dB, the Master stage at volume 1
        const double expected = kToneAmplitude * 0.5 * std::pow(10.0, -7.2361 / 20.0) * AudioMixer::kPlusThreeDb;
        for (const std::vector<float>& column : master) {
            float peak = 0.0f;
            for (float v : column)
                peak = std::max(peak, std::fabs(v));
            EXPECT_NEAR(peak, expected, expected * 0.03);
            EXPECT_GT(toneShare(column, kToneHz), 0.98);
            EXPECT_LT(toneShare(column, kToneHz * 1.02), 0.5) << "a tone 2 % off explains little";
        }
    }

    inEngine([&] {
        // The crossfader factor is kept as given and applied clamped to 1.
        EXPECT_TRUE(deck->applyFade(1.5f));
        EXPECT_EQ(deck->getFade(), 1.5f);
        ASSERT_FALSE(deck->splitters().empty());
        for (const auto& splitter : deck->splitters()) {
            if (splitter->mixer->route().type == AudioElement_Headphones)
                continue;
            float volume = -1.0f;
            ASSERT_TRUE(snd::channelGetAttribute(splitter->split, snd::Attribute::Volume, volume));
            EXPECT_FLOAT_EQ(volume, 0.5f);
        }
    });

    snd::Handle handles[4] = {};
    inEngine([&] {
        handles[0] = deck->deckMixerStream();
        handles[1] = deck->liveInputMixerStream();
        handles[2] = deck->liveInputStream();
        handles[3] = deck->trackStream();
    });
    engine.reset();
    for (snd::Handle h : handles) {
        ASSERT_NE(h, 0u);
        snd::ChannelInfo channelInfo;
        EXPECT_FALSE(snd::channelGetInfo(h, channelInfo)) << h;
    }
}

} // namespace
} // namespace orvane::test::engine

#pragma once
// The fixture of the engine's command tests: an engine over two real decks
// on the no-sound output (manual clock, captured), the library object over
// the test's home with its analysis entries recorded, generated MP3 files,
// and commands sent through the engine's command entry in its thread.
#include "audio/engine/outputs/engine_outputs_fixture.h"

#include "app/vocabulary/control_value.h"
#include "audio/deck/decoding_ring_buffer.h"
#include "audio/deck/sample_slot.h"
#include "library/db/playlist_database.h"
#include "platform/sound/wav_header.h"

#include <QtCore/QDir>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace orvane::test::engine {

namespace fs = std::filesystem;

struct AnalyzeRequest {
    QString path;
    int channel;
    dj::enAnalyzePriority priority;
};

// A stereo file of tones, one (seconds, hz) segment after the other at the
// output rate, encoded to MP3 by the ffmpeg command.
inline QString toneMp3(const std::string& name, const std::vector<std::pair<double, double>>& segments,
                       float amplitude = 0.9f)
{
    const fs::path dir = fs::temp_directory_path() / "engine-commands";
    fs::create_directories(dir);
    const fs::path wav = dir / (name + ".wav");
    std::int64_t frames = 0;
    for (auto [seconds, hz] : segments)
        frames += std::int64_t(seconds * kOutputRate);
    std::ofstream out(wav, std::ios::binary | std::ios::trunc);
    const auto header = snd::detail::wavHeader(snd::SampleFormat{kOutputRate, 2, true}, std::uint64_t(frames) * 8);
    out.write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
    std::int64_t f = 0;
    for (auto [seconds, hz] : segments) {
        for (const std::int64_t end = f + std::int64_t(seconds * kOutputRate); f < end; ++f) {
            const float s = amplitude * float(std::sin(2.0 * M_PI * hz * double(f) / kOutputRate));
            out.write(reinterpret_cast<const char*>(&s), 4);
            out.write(reinterpret_cast<const char*>(&s), 4);
        }
    }
    out.close();
    const fs::path path = dir / name;
    const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y -i '" + wav.string() +
                                "' -c:a libmp3lame -b:a 192k '" + path.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    fs::remove(wav);
    return QString::fromStdString(path.string());
}

inline dj::control_value pressedValue(double number = 0.0, bool pressed = true)
{
    dj::control_value v;
    v.value = number;
    v.pressed = pressed;
    return v;
}

inline dj::control_value textValue(const QString& text)
{
    dj::control_value v;
    v.text = text;
    return v;
}

class EngineCommandsTest : public EngineOutputsTest {
protected:
    using HPlaylistDatabase = dj::dbase::HPlaylistDatabase;

    void SetUp() override
    {
        EngineOutputsTest::SetUp();
        HPlaylistDatabase::Cleanup(nullptr, nullptr);
        HPlaylistDatabase::getInstance();
        HPlaylistDatabase::setAnalyzeHooks(
            [this](const QString& path, float, int channel, dj::enAnalyzePriority priority) {
                analyzed.push_back({path, channel, priority});
            },
            [this](int channel, bool restart) { restarted.push_back({channel, restart}); });
        // The general options the start-up's general page publishes before
        // the engine exists, as at a first start (the two the engine reads).
        dj::cfg_general general;
        general.scratch_sensitivity = 50;
        general.auto_cue_first_beat = true;
        dj::global_settings.general.set(general);
        list();  // no card: the no-sound output, Master on columns 0-1
        ASSERT_TRUE(snd::deviceSetClock(snd::kNullOutputDevice, clock));
        makeRealEngine([](dj::audio::BassStream& deck) { deck.setGain(0.0f); });
        inEngine([this] {
            engine->setMasterVolume(1.0f);
            engine->receivePerformRealInit();
        });
        log.connectTo(engine.get());
        capture();
        // The decks' sample slots asked for their default kit at start-up;
        // the tests count what the commands ask for, and see none of the
        // kit's waveform reports.
        analyzed.clear();
        waitForSampleScans();
        log.take();
    }
    void TearDown() override
    {
        engine.reset();
        HPlaylistDatabase::setAnalyzeHooks({}, {});
        HPlaylistDatabase::Cleanup(nullptr, nullptr);
        dj::global_settings.general.set(dj::cfg_general{});
        EngineOutputsTest::TearDown();
    }

    dj::dbase::HPlaylistDatabase* library() { return HPlaylistDatabase::getInstance(); }
    dj::audio::BassStream* deck(int id) { return realDecks[std::size_t(id - 1)]; }

    // One command through the engine's command entry, in its thread.
    void command(dj::UIActionEnum action, int channel, dj::control_value value = {})
    {
        inEngine([&] { engine->received_ui_action(action, channel, value); });
    }
    // `load` of the path on the channel; waits until the deck's ring holds
    // decoded audio when the deck took the track.
    void load(int channel, const QString& path)
    {
        command(dj::ACTION_load, channel, textValue(path));
        waitForAudio(channel);
    }
    void waitForAudio(int id)
    {
        dj::audio::BassCircularBuffer* ring = nullptr;
        inEngine([&] { ring = deck(id)->scratcher().getPlayBuffer(); });
        if (ring) {
            ASSERT_TRUE(orvane::test::audio::waitUntil([&] { return ring->counters().passes >= 2; }));
        }
    }
    // Until the sample slots' waveform scans ended; the engine thread then
    // passes on the reports they queued.
    void waitForSampleScans()
    {
        const auto scanning = [this] {
            bool any = false;
            inEngine([&] {
                for (int id : {1, 2}) {
                    for (int n = 1; n <= 4; ++n) {
                        const dj::audio::BassSample3* slot = deck(id)->sampleSlot(n);
                        any = any || (slot && slot->isScanningWaveform());
                    }
                }
            });
            return any;
        };
        ASSERT_TRUE(orvane::test::audio::waitUntil([&] { return !scanning(); }));
        inEngine([] {});
    }
    template <typename T>
    T onDeck(int id, const std::function<T(dj::audio::BassStream&)>& read)
    {
        T result{};
        inEngine([&] { result = read(*deck(id)); });
        return result;
    }
    double position(int id)
    {
        return onDeck<double>(id, [](dj::audio::BassStream& d) { return d.getOriginalSecPosition(); });
    }
    bool playing(int id)
    {
        return onDeck<bool>(id, [](dj::audio::BassStream& d) { return d.isPlaying(); });
    }
    void placeAt(int id, double seconds)
    {
        inEngine([&] { deck(id)->setSecPosition(seconds, 0); });
    }
    // Renders `seconds` of output; returns the Master's left column.
    std::vector<float> renderMaster(double seconds)
    {
        std::vector<float> left;
        const auto frames = std::uint64_t(seconds * kOutputRate);
        for (std::uint64_t done = 0; done < frames; done += 4410) {
            const std::vector<float> out = render(std::min<std::uint64_t>(4410, frames - done));
            for (std::size_t f = 0; f < out.size() / kNullChannels; ++f)
                left.push_back(out[f * kNullChannels]);
        }
        return left;
    }
    // A track of the library's table for the file, with these columns.
    dj::dbase::TrackPtr libraryTrack(const QString& path, const QList<std::pair<int, QString>>& columns)
    {
        auto track = dj::dbase::TrackPtr::create(QFileInfo(path), false, false);
        track->setColumns(columns);
        library()->m_allTracksInsert(path, track);
        return track;
    }

    std::vector<AnalyzeRequest> analyzed;
    std::vector<std::pair<int, bool>> restarted;
};

} // namespace orvane::test::engine

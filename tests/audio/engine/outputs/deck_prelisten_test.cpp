// The headphone prelisten of library files on the no-sound output (manual
// clock, captured; Master on columns 0-1, Headphones on 2-3): a file sent
// with file_prelisten plays once on the headphones and never on the Master,
// limited to the pre-listen time; a new file replaces the last one; an
// empty path, an unreadable file or a file of three channels play nothing;
// a file cut short after its header plays what it holds, then silence.
#include "engine_outputs_fixture.h"

#include "app/base/app_settings.h"
#include "platform/sound/wav_header.h"

#include <cmath>
#include <filesystem>
#include <fstream>

namespace orvane::test::engine {
namespace {

namespace fs = std::filesystem;

fs::path prelistenDir()
{
    static const fs::path dir = [] {
        const fs::path d = fs::temp_directory_path() / "deck-prelisten";
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// A float WAV of `seconds` of a tone of `hz` on every channel; the header
// may claim more data than the file holds (`headerSeconds`).
fs::path toneWav(const std::string& name, double seconds, double hz, int channels = 2, double headerSeconds = 0.0)
{
    const fs::path path = prelistenDir() / name;
    const auto frames = std::int64_t(seconds * kOutputRate);
    const auto claimed = std::int64_t((headerSeconds > 0.0 ? headerSeconds : seconds) * kOutputRate);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const auto header =
        snd::detail::wavHeader(snd::SampleFormat{kOutputRate, channels, true}, std::uint64_t(claimed * channels * 4));
    out.write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
    for (std::int64_t f = 0; f < frames; ++f) {
        const float s = 0.5f * float(std::sin(2.0 * M_PI * hz * double(f) / kOutputRate));
        for (int c = 0; c < channels; ++c)
            out.write(reinterpret_cast<const char*>(&s), 4);
    }
    return path;
}

class DeckPrelistenTest : public EngineOutputsTest {
protected:
    void SetUp() override
    {
        EngineOutputsTest::SetUp();
        saved = dj::global_settings.browser.get();
        list();  // no card: the no-sound output, 4 channels: Master on 0-1, Headphones on 2-3
        ASSERT_TRUE(snd::deviceSetClock(snd::kNullOutputDevice, clock));
        makeRealEngine();
        inEngine([this] {
            engine->receivePerformRealInit();
            engine->setHeadphoneVolume(1.0f);
            engine->setHeadphoneMix(0.0f);  // the prelisten at full level
        });
        deck = realDecks[0];
        ASSERT_NE(deck, nullptr);
        capture();
    }
    void TearDown() override
    {
        dj::global_settings.browser.update([this](dj::cfg_browser& b) { b = saved; });
        EngineOutputsTest::TearDown();
    }
    static void setPrelistenTime(unsigned seconds)
    {
        dj::global_settings.browser.update([seconds](dj::cfg_browser& b) { b.prelisten_time = seconds; });
    }
    void prelisten(const fs::path& file)
    {
        dj::control_value value;
        value.text = QString::fromStdString(file.string());
        inEngine([&] { engine->received_ui_action(dj::ACTION_file_prelisten, 1, value); });
    }
    bool prelistenOnDeck(const QString& path)
    {
        bool result = true;
        inEngine([&] { result = deck->PrelistenTrack(path); });
        return result;
    }

    // What the next `frames` frames bring on the Master (columns 0-1) and on
    // the headphones (2-3): the frames that are not silent and the first and
    // last of them, counted from the start of this call.
    struct Heard {
        std::int64_t masterLoud = 0;
        std::int64_t first = -1;
        std::int64_t last = -1;
        float peak = 0.0f;
        std::vector<float> left;  // headphone column 2
    };
    Heard listen(std::int64_t frames)
    {
        Heard heard;
        for (std::int64_t done = 0; done < frames;) {
            const std::int64_t n = std::min<std::int64_t>(4410, frames - done);
            const std::vector<float> out = render(std::uint64_t(n));
            EXPECT_EQ(out.size(), std::size_t(n) * kNullChannels);
            for (std::int64_t f = 0; f < std::int64_t(out.size() / kNullChannels); ++f) {
                const float* frame = out.data() + f * kNullChannels;
                if (std::fabs(frame[0]) > 1e-6f || std::fabs(frame[1]) > 1e-6f)
                    ++heard.masterLoud;
                heard.left.push_back(frame[2]);
                const float level = std::max(std::fabs(frame[2]), std::fabs(frame[3]));
                heard.peak = std::max(heard.peak, level);
                if (level > 1e-6f) {
                    if (heard.first < 0)
                        heard.first = done + f;
                    heard.last = done + f;
                }
            }
            done += n;
        }
        return heard;
    }

    dj::cfg_browser saved;
    dj::audio::BassStream* deck = nullptr;
};

// The tone's frames are heard from the first to the last; the silent sample
// at the tone's start (sin 0) is not counted, so the span is one frame short.
constexpr std::int64_t kSlack = 2;

TEST_F(DeckPrelistenTest, AFileSentWithFilePrelistenIsHeardOnceOnTheHeadphonesOnly)
{
    setPrelistenTime(30);  // more than the page offers: 15 s at most, and the file is shorter
    prelisten(toneWav("five.wav", 5.0, 441.0));
    const Heard heard = listen(7 * kOutputRate);
    EXPECT_EQ(heard.masterLoud, 0) << "nothing on the Master";
    EXPECT_NEAR(double(heard.last - heard.first + 1), 5.0 * kOutputRate, double(kSlack));
    EXPECT_GT(heard.peak, 0.3f);
    EXPECT_GT(toneShare(std::vector<float>(heard.left.begin() + heard.first + 4410,
                                           heard.left.begin() + heard.first + 4 * kOutputRate),
                        441.0),
              0.98);
}

TEST_F(DeckPrelistenTest, ThePrelistenTimeLimitsALongFileAndIsClampedToThePagesRange)
{
    struct Case {
        unsigned stored;
        double seconds;
    };
    const fs::path file = toneWav("twenty.wav", 20.0, 441.0);
    for (const Case& c : {Case{5, 5.0}, Case{0, 2.0}, Case{4000000000u, 15.0}}) {
        SCOPED_TRACE(c.stored);
        setPrelistenTime(c.stored);
        ASSERT_TRUE(prelistenOnDeck(QString::fromStdString(file.string())));
        const Heard heard = listen(std::int64_t((c.seconds + 1.0) * kOutputRate));
        EXPECT_NEAR(double(heard.last - heard.first + 1), c.seconds * kOutputRate, double(kSlack));
    }
}

TEST_F(DeckPrelistenTest, ANewFileReplacesTheLastAndAnEmptyPathStopsIt)
{
    setPrelistenTime(15);
    ASSERT_TRUE(prelistenOnDeck(QString::fromStdString(toneWav("first.wav", 5.0, 441.0).string())));
    const Heard first = listen(kOutputRate);
    EXPECT_GT(first.peak, 0.3f);
    ASSERT_TRUE(prelistenOnDeck(QString::fromStdString(toneWav("second.wav", 2.0, 882.0).string())));
    const Heard second = listen(4 * kOutputRate);
    EXPECT_LE(second.first, 1) << "at once";
    EXPECT_NEAR(double(second.last - second.first + 1), 2.0 * kOutputRate, double(kSlack)) << "the first is gone";
    EXPECT_GT(toneShare(std::vector<float>(second.left.begin() + 4410, second.left.begin() + kOutputRate), 882.0),
              0.98);

    ASSERT_TRUE(prelistenOnDeck(QString::fromStdString(toneWav("third.wav", 5.0, 441.0).string())));
    EXPECT_GT(listen(4410).peak, 0.3f);
    EXPECT_FALSE(prelistenOnDeck(QString()));
    EXPECT_EQ(listen(kOutputRate).last, -1) << "stopped";
}

TEST_F(DeckPrelistenTest, FilesThatCannotBePlayedPlayNothing)
{
    setPrelistenTime(15);
    const fs::path garbage = prelistenDir() / "garbage.wav";
    std::ofstream(garbage, std::ios::binary | std::ios::trunc) << std::string(5000, 'x');
    for (const fs::path& file : {toneWav("three.wav", 2.0, 441.0, 3), garbage, prelistenDir() / "missing.wav"}) {
        SCOPED_TRACE(file.string());
        ASSERT_TRUE(prelistenOnDeck(QString::fromStdString(toneWav("before.wav", 5.0, 441.0).string())));
        EXPECT_FALSE(prelistenOnDeck(QString::fromStdString(file.string())));
        EXPECT_EQ(listen(kOutputRate).last, -1) << "the last preview is stopped too";
    }
}

TEST_F(DeckPrelistenTest, AFileCutShortPlaysWhatItHoldsThenSilence)
{
    setPrelistenTime(15);
    // The header claims 5 s; the file holds 1 s.
    ASSERT_TRUE(prelistenOnDeck(QString::fromStdString(toneWav("cut.wav", 1.0, 441.0, 2, 5.0).string())));
    const Heard heard = listen(6 * kOutputRate);
    EXPECT_NEAR(double(heard.last - heard.first + 1), 1.0 * kOutputRate, double(kSlack));
    EXPECT_LT(heard.peak, 0.75f) << "no noise";
}

}  // namespace
}  // namespace orvane::test::engine

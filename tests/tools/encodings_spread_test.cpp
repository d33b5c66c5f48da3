// One song with real drums, rendered by FluidSynth from the test corpus
// tool's MIDI file, in the four forms a DJ's collection holds it: the WAV,
// an MP3 at LAME's -V2, an Ogg Vorbis at oggenc's -q5 and the WAV resampled
// to 48 kHz. The library's stored answers (orvane-analyse: the library's
// queue and track table) for the four files agree: tempo within 0.1 BPM,
// first beat within 10 ms, one time signature, one key, loudness within
// 0.1 LU. Measured on the 4/4 drum song below the spreads were 0.005 BPM,
// 1.6 ms and 0.03 LU; other songs of the corpus do not all hold these bounds
// (a 6/8 song's copies differ in first beat and bar length).
#include "platform/sound/file_fixtures.h"
#include "tool_answers.h"

#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace orvane::test::tools::encodings {
namespace {

namespace fs = std::filesystem;
using orvane::test::sound::ffmpeg;
using orvane::test::sound::quoted;

// The small General MIDI sound font that scripts/install-deps.sh installs.
constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr double kSongSeconds = 30.0;

// The largest spread allowed across the four files.
struct SpreadBounds {
    double bpm = 0.1;
    double firstBeatSeconds = 0.010;
    double loudnessLu = 0.1;
};

// A 4/4 song of the corpus, cut to kSongSeconds.
struct Song {
    const char* name;
    double bpm;  // as composed
};

void PrintTo(const Song& song, std::ostream* out) { *out << song.name; }

// The copies besides the WAV itself: file suffix and FFmpeg output options.
struct Copy {
    const char* suffix;
    const char* options;
};
const Copy kCopies[] = {{".mp3", "-codec:a libmp3lame -q:a 2"},
                        {".ogg", "-codec:a libvorbis -q:a 5"},
                        {"-48k.wav", "-ar 48000 -codec:a pcm_s16le"}};

double spreadOf(const std::vector<double>& values)
{
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return *high - *low;
}

// What keeps the song from being rendered here; empty when nothing does.
std::string missingRenderer()
{
    if (QStandardPaths::findExecutable(QStringLiteral("fluidsynth")).isEmpty())
        return "fluidsynth is not installed";
    if (!fs::exists(kSoundFont))
        return std::string("the sound font ") + kSoundFont + " (timgm6mb-soundfont) is not installed";
    return {};
}

class OneSongInFourEncodings : public ::testing::TestWithParam<Song> {
protected:
    void SetUp() override
    {
        const std::string missing = missingRenderer();
        if (missing.empty())
            return;
        // CI installs the renderer (scripts/install-deps.sh): there its lack is a fault.
        if (std::getenv("CI") != nullptr)
            FAIL() << missing << " (scripts/install-deps.sh installs it)";
        GTEST_SKIP() << missing << ": the song is not rendered (scripts/install-deps.sh installs it)";
    }

    // Renders the song into the folder; its WAV file.
    fs::path render(const fs::path& folder) const
    {
        const ProgramRun run = runTool(QStringLiteral(ORVANE_TOOL_TESTPIECES),
                                       {QStringLiteral("--only"), QString::fromLatin1(GetParam().name),
                                        QStringLiteral("--seconds"), QString::number(kSongSeconds),
                                        QStringLiteral("--soundfont"), QString::fromLatin1(kSoundFont),
                                        QString::fromStdString(folder.string())});
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        return folder / (std::string(GetParam().name) + ".wav");
    }
};

TEST_P(OneSongInFourEncodings, StoredGridTempoTimeSignatureKeyAndLoudnessAgree)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path folder = dir.path().toStdString();
    const fs::path wav = render(folder);
    ASSERT_TRUE(fs::exists(wav));
    std::vector<fs::path> files = {wav};
    for (const Copy& copy : kCopies) {
        const fs::path coded = folder / (std::string(GetParam().name) + copy.suffix);
        ASSERT_TRUE(ffmpeg("-i " + quoted(wav) + " " + copy.options + " " + quoted(coded))) << coded;
        files.push_back(coded);
    }

    QStringList arguments{QStringLiteral("--beats")};
    for (const fs::path& file : files)
        arguments.append(QString::fromStdString(file.string()));
    const ProgramRun run = runTool(QStringLiteral(ORVANE_TOOL_ANALYSE), arguments);
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    const std::map<std::string, Answer> stored = storedAnswers(run.out);

    std::vector<double> bpms, firstBeats, loudness;
    std::vector<int> timeSignatures, keys;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const auto found = stored.find(file.string());
        ASSERT_NE(found, stored.end()) << run.out.toStdString();
        const Answer& a = found->second;
        // Each answer is right on its own, so a spread of 0 is no accident.
        EXPECT_NEAR(a.bpm, GetParam().bpm, 0.5);
        ASSERT_GE(a.beats.size(), std::size_t(kSongSeconds * GetParam().bpm / 60.0 * 0.8));
        bpms.push_back(a.bpm);
        firstBeats.push_back(a.beats.front());
        loudness.push_back(a.loudness);
        timeSignatures.push_back(a.timeSignature);
        keys.push_back(a.key);
    }
    RecordProperty("bpm_spread", std::to_string(spreadOf(bpms)));
    RecordProperty("first_beat_spread_ms", std::to_string(1000.0 * spreadOf(firstBeats)));
    RecordProperty("loudness_spread_lu", std::to_string(spreadOf(loudness)));
    const SpreadBounds bounds;
    EXPECT_LE(spreadOf(bpms), bounds.bpm) << run.out.toStdString();
    EXPECT_LE(spreadOf(firstBeats), bounds.firstBeatSeconds) << run.out.toStdString();
    EXPECT_LE(spreadOf(loudness), bounds.loudnessLu) << run.out.toStdString();
    EXPECT_EQ(std::count(timeSignatures.begin(), timeSignatures.end(), timeSignatures.front()), 4)
        << run.out.toStdString();
    EXPECT_EQ(std::count(keys.begin(), keys.end(), keys.front()), 4) << run.out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Songs, OneSongInFourEncodings,
                         ::testing::Values(Song{"piece13-drums-091bpm", 90.6}),
                         [](const ::testing::TestParamInfo<Song>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
} // namespace orvane::test::tools::encodings

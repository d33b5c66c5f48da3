// The library's stored analysis of a file equals what the analysis tools
// report for it: orvane-analyse (the library's queue and track table) against
// orvane-beats --mode straight and orvane-key, on one loud piece as WAV, MP3
// and Ogg Vorbis. The lossy copies decode past full scale, so a path that
// decoded them to 16 bits would clip them and differ. The stored loudness is
// also checked against libebur128 fed the file's float samples.
#include "dsp/beat/drum_pattern.h"
#include "dsp/beat/tempo_summary.h"
#include "dsp/key/key_signals.h"
#include "platform/sound/file_fixtures.h"
#include "platform/sound/handle_owner.h"
#include "platform/sound/sound_file.h"
#include "tool_answers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <map>

#if ORVANE_HAVE_LIBEBUR128
#include <ebur128.h>
#endif

namespace {

namespace fs = std::filesystem;
using orvane::test::sound::ffmpeg;
using orvane::test::sound::quoted;
using orvane::test::tools::Answer;
using orvane::test::tools::beatLines;
using orvane::test::tools::ProgramRun;
using orvane::test::tools::runTool;
using orvane::test::tools::storedAnswers;

constexpr int kRate = 44100;
constexpr double kSeconds = 30.0;

// 120 BPM drums under a C major cadence, driven into a soft limit so that the
// piece peaks near full scale all along (as mastered music does).
fs::path writeLoudPiece(const fs::path& dir)
{
    const beattest::DrumPattern drums = beattest::drumPattern(kRate, 120.0, kSeconds, 0.2);
    const std::vector<float> chords = key_test::render(key_test::majorCadence(60), kSeconds, kRate, 2, 440.0, 2.0);
    std::vector<float> mix(drums.samples.size() * 2);
    float peak = 0.0f;
    for (std::size_t f = 0; f < drums.samples.size(); ++f) {
        for (std::size_t c = 0; c < 2; ++c) {
            const float chord = 2 * f + c < chords.size() ? chords[2 * f + c] : 0.0f;
            mix[2 * f + c] = std::tanh(3.0f * (0.8f * drums.samples[f] + 0.5f * chord));
            peak = std::max(peak, std::fabs(mix[2 * f + c]));
        }
    }
    for (float& x : mix)
        x *= 0.99f / peak;
    const fs::path raw = dir / "loud.f32";
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(mix.data()), std::streamsize(mix.size() * sizeof(float)));
    const fs::path wav = dir / "loud.wav";
    if (!ffmpeg("-f f32le -ar 44100 -ac 2 -i " + quoted(raw) + " -codec:a pcm_s16le " + quoted(wav)))
        ADD_FAILURE() << "ffmpeg could not write " << wav;
    return wav;
}

// The file's samples as 32-bit floats through the sound layer.
using Decoded = orvane::test::sound::FloatDecoded;
Decoded decodeFloat(const fs::path& path)
{
    snd::deviceSet(snd::kNoSoundDevice);
    return orvane::test::sound::decodeFloats(path);
}

// Integrated loudness of the float samples; NaN without the reference library.
double referenceLoudness(const Decoded& d)
{
#if ORVANE_HAVE_LIBEBUR128
    ebur128_state* state = ebur128_init(unsigned(d.channels), unsigned(d.rate), EBUR128_MODE_I);
    ebur128_add_frames_float(state, d.samples.data(), d.samples.size() / std::size_t(d.channels));
    double loudness = 0.0;
    ebur128_loudness_global(state, &loudness);
    ebur128_destroy(&state);
    return loudness;
#else
    (void)d;
    return std::numeric_limits<double>::quiet_NaN();
#endif
}

Answer toolAnswer(const fs::path& file)
{
    Answer a;
    const QString path = QString::fromStdString(file.string());
    const ProgramRun beats = runTool(QStringLiteral(ORVANE_TOOL_BEATS), {QStringLiteral("--mode"), QStringLiteral("straight"), path});
    EXPECT_EQ(beats.code, 0) << beats.err.toStdString();
    const QRegularExpressionMatch tempo =
        QRegularExpression(QStringLiteral("^tempo straight\\t(\\S+)$"), QRegularExpression::MultilineOption)
            .match(beats.out);
    const QRegularExpressionMatch meter =
        QRegularExpression(QStringLiteral("^time signature\\t(\\d+) marks"), QRegularExpression::MultilineOption)
            .match(beats.out);
    EXPECT_TRUE(tempo.hasMatch() && meter.hasMatch()) << beats.out.toStdString();
    a.bpm = tempo.captured(1).toDouble();
    a.timeSignature = dspbeat::FoldBeatsPerBar(meter.captured(1).toInt());
    a.beats = beatLines(beats.out);
    const ProgramRun key = runTool(QStringLiteral(ORVANE_TOOL_KEY), {path});
    EXPECT_EQ(key.code, 0) << key.err.toStdString();
    const QRegularExpressionMatch found =
        QRegularExpression(QStringLiteral("^key: (-?\\d+) "), QRegularExpression::MultilineOption).match(key.out);
    EXPECT_TRUE(found.hasMatch()) << key.out.toStdString();
    a.key = found.captured(1).toInt();
    return a;
}

class StoredAnswerEqualsToolAnswer : public ::testing::TestWithParam<const char*> {
protected:
    static void SetUpTestSuite()
    {
        dir = fs::temp_directory_path() / "stored-and-tool-answers";
        fs::create_directories(dir);
        const fs::path wav = writeLoudPiece(dir);
        files["wav"] = wav;
        files["mp3"] = dir / "loud.mp3";
        files["ogg"] = dir / "loud.ogg";
        if (!ffmpeg("-i " + quoted(wav) + " -codec:a libmp3lame -q:a 2 " + quoted(files["mp3"])) ||
            !ffmpeg("-i " + quoted(wav) + " -codec:a libvorbis -q:a 5 " + quoted(files["ogg"]))) {
            ADD_FAILURE() << "ffmpeg could not encode the piece";
        }
        QStringList arguments{QStringLiteral("--beats")};
        for (const auto& [suffix, file] : files)
            arguments.append(QString::fromStdString(file.string()));
        const ProgramRun run = runTool(QStringLiteral(ORVANE_TOOL_ANALYSE), arguments);
        analyseOut = run.out;
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        stored = storedAnswers(run.out);
    }

    static void TearDownTestSuite()
    {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
        files.clear();
        stored.clear();
    }

    static inline fs::path dir;
    static inline std::map<std::string, fs::path> files;
    static inline std::map<std::string, Answer> stored;
    static inline QString analyseOut;
};

TEST_P(StoredAnswerEqualsToolAnswer, GridKeyAndLoudness)
{
    const fs::path file = files[GetParam()];
    ASSERT_EQ(stored.count(file.string()), 1u) << analyseOut.toStdString();
    const Answer& s = stored[file.string()];
    const Answer t = toolAnswer(file);

    EXPECT_NEAR(s.bpm, 120.0, 0.5);
    EXPECT_NEAR(s.bpm, t.bpm, 0.001);
    EXPECT_EQ(s.key, 3);  // C major
    EXPECT_EQ(s.key, t.key);
    EXPECT_EQ(s.timeSignature, t.timeSignature);
    ASSERT_GE(s.beats.size(), 50u);
    ASSERT_EQ(s.beats.size(), t.beats.size());
    for (std::size_t i = 0; i < s.beats.size(); ++i)
        EXPECT_NEAR(s.beats[i], t.beats[i], 0.0001) << "beat " << i;

    const Decoded decoded = decodeFloat(file);
    float loudest = 0.0f;
    for (float x : decoded.samples)
        loudest = std::max(loudest, std::fabs(x));
    RecordProperty("peak", std::to_string(loudest));
    const double reference = referenceLoudness(decoded);
    if (std::isnan(reference))
        GTEST_SKIP() << "libebur128 is not installed";
    // The stored value is printed with two decimals.
    EXPECT_NEAR(s.loudness, reference, 0.01) << "peak " << loudest;
}

INSTANTIATE_TEST_SUITE_P(Encodings, StoredAnswerEqualsToolAnswer, ::testing::Values("wav", "mp3", "ogg"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace

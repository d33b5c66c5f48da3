// The library's stored analysis of a file equals what the analysis tools
// report for it: orvane-analyse (the library's queue and track table) against
// orvane-beats --mode straight and orvane-key, on one loud piece as WAV, MP3
// and Ogg Vorbis. The lossy copies decode past full scale, so a path that
// decoded them to 16 bits would clip them and differ. The stored loudness is
// also checked against libebur128 fed the file's float samples. Files
// without tonal content are stored with no key, as the key tool answers.
#include "dsp/beat/drum_pattern.h"
#include "dsp/beat/tempo_summary.h"
#include "dsp/key/key_signals.h"
#include "platform/sound/file_fixtures.h"
#include "platform/sound/handle_owner.h"
#include "platform/sound/sound_file.h"
#include "tool_answers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <vector>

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

// 16-bit stereo WAV of the samples (clamped to full scale), through ffmpeg
// from raw samples, so that no conversion adds dither of its own.
fs::path writeSixteenBit(const fs::path& dir, const std::string& name, const std::vector<std::int16_t>& samples)
{
    const fs::path raw = dir / (name + ".s16");
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(samples.data()), std::streamsize(samples.size() * 2));
    const fs::path wav = dir / (name + ".wav");
    if (!ffmpeg("-f s16le -ar 44100 -ac 2 -i " + quoted(raw) + " -codec:a pcm_s16le " + quoted(wav)))
        ADD_FAILURE() << "ffmpeg could not write " << wav;
    return wav;
}

// A file without tonal content (digital silence, 16-bit dither) is stored
// with key -1, which the browser shows as it shows an unanalysed key and
// which still marks the track analysed; orvane-key answers -1 too, for the
// whole file and every block. Quiet music keeps its key.
TEST(StoredKeyOfQuietFiles, SilenceAndDitherHaveNoKeyQuietMusicKeepsIt)
{
    const fs::path dir = fs::temp_directory_path() / "stored-keys-of-quiet-files";
    fs::create_directories(dir);
    constexpr double kQuietSeconds = 12.0;
    const auto samples = std::size_t(2 * kRate * kQuietSeconds);
    std::vector<std::int16_t> silence(samples, 0);
    std::vector<std::int16_t> dither(samples);
    unsigned state = 1;
    for (std::int16_t& s : dither) {
        // TPDF: the sum of two uniform steps of -1, 0 or +1 LSB.
        state = state * 1664525u + 1013904223u;
        const int a = int(state >> 16) % 3 - 1;
        state = state * 1664525u + 1013904223u;
        s = std::int16_t(a + int(state >> 16) % 3 - 1);
    }
    const std::vector<float> cadence = key_test::render(key_test::majorCadence(60), kQuietSeconds, kRate, 2);
    std::vector<std::int16_t> quiet(samples);
    for (std::size_t i = 0; i < samples; ++i)
        quiet[i] = std::int16_t(std::lrint(0.01f * cadence[i] * 32767.0f));  // near -56 dBFS RMS
    struct Case {
        const char* name;
        std::vector<std::int16_t> samples;
        int key;
    };
    const Case cases[] = {{"silence", silence, -1}, {"dither", dither, -1}, {"quiet", quiet, 3}};
    QStringList arguments;
    std::map<std::string, fs::path> files;
    for (const Case& c : cases) {
        files[c.name] = writeSixteenBit(dir, c.name, c.samples);
        arguments.append(QString::fromStdString(files[c.name].string()));
    }
    const ProgramRun run = runTool(QStringLiteral(ORVANE_TOOL_ANALYSE), arguments);
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QString::fromStdString(files[c.name].string());
        // The summary line under the file's path (a file without beats has
        // no BPM, so the key is read on its own).
        const QRegularExpressionMatch line =
            QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(path) +
                                   QStringLiteral("\\n  Bpm [^\\n]*?  Key (-?\\d+) "),
                               QRegularExpression::MultilineOption)
                .match(run.out);
        ASSERT_TRUE(line.hasMatch()) << run.out.toStdString();
        EXPECT_EQ(line.captured(1).toInt(), c.key);
        const ProgramRun key = runTool(QStringLiteral(ORVANE_TOOL_KEY), {QStringLiteral("--timeline"), path});
        EXPECT_EQ(key.code, 0) << key.err.toStdString();
        const QRegularExpressionMatch found =
            QRegularExpression(QStringLiteral("^key: (-?\\d+) \"([^\"]*)\""), QRegularExpression::MultilineOption)
                .match(key.out);
        ASSERT_TRUE(found.hasMatch()) << key.out.toStdString();
        EXPECT_EQ(found.captured(1).toInt(), c.key);
        if (c.key < 0) {
            EXPECT_EQ(found.captured(2), QStringLiteral("-"));
            // Every block of the timeline: time, key -1, "-".
            const QStringList blocks = key.out.section(QStringLiteral("timeline"), 1).split(QLatin1Char('\n'),
                                                                                          Qt::SkipEmptyParts);
            ASSERT_GT(blocks.size(), 20);
            for (const QString& line : blocks.mid(1))
                EXPECT_TRUE(line.contains(QStringLiteral(" -1 \"-\" "))) << line.toStdString();
        }
    }
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

} // namespace

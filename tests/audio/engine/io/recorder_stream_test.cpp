// The master recorder on the no-sound output: a tone fanned into the master
// mixer, rendered on a manual clock, recorded to WAV and MP3 files; splits,
// start errors, encoders and disks that fail mid-recording, an overflowing
// ring, and the sampler recording into a slot.
#include "app/base/app_settings.h"
#include "app/base/settings_manager.h"
#include "audio/deck/sample_slot.h"
#include "audio/engine/io/recorder_stream.h"
#include "audio/engine/io/recorder_thread.h"
#include "audio/engine/io/recording_file_names.h"
#include "audio/engine/io/recording_sample_slot.h"
#include "audio/engine/io/splitter_manager.h"
#include "audio/engine/types/audio_meta_types.h"
#include "audio/engine/types/audio_record.h"
#include "output_test_support.h"
#include "platform/sound/encode_test_support.h"
#include "platform/sound/sound_encode.h"
#include "support/allocation_watch.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>

#include <csignal>
#include <sys/resource.h>

namespace orvane::test::audio::recorder {
namespace {

using dj::audio::AudioElement_DeckA;
using dj::audio::AudioElement_Master;
using dj::audio::AudioMixer;
using dj::audio::BassRecordStream;
using dj::audio::BassRecordThread;
using dj::audio::SplitterManager;
using orvane::test::sound::Bytes;

// The captured Master route carries the mix multiplied by kGain, while the recorder takes it
// before that stage, so file samples are compared with out / kGain.
constexpr float kGain = AudioMixer::kPlusThreeDb;

// The float samples of a WAV file's "data" chunk; empty when there is none.
std::vector<float> wavSamples(const QString& path, int* channels = nullptr)
{
    const Bytes b = orvane::test::sound::readFile(path.toStdString());
    std::vector<float> out;
    // The walk starts past the 12-byte RIFF header (id, size, "WAVE"), at the first chunk.
    std::size_t at = 12;
    while (at + 8 <= b.size()) {
        // Each chunk is a 4-byte id followed by a little-endian 32-bit body size.
        const std::uint32_t size = orvane::test::sound::le32(b, at + 4);
        // In the "fmt " body the channel count is the 16-bit field 2 bytes in, that is at + 8 + 2.
        if (std::equal(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at) + 4, "fmt ") && channels)
            *channels = orvane::test::sound::le16(b, at + 10);
        if (std::equal(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at) + 4, "data")) {
            // The size is clamped to the bytes really present, so a cut-off file yields the
            // samples it holds; dividing by 4 counts 32-bit floats.
            const std::size_t n = std::min<std::size_t>(size, b.size() - at - 8) / 4;
            out.resize(n);
            std::memcpy(out.data(), b.data() + at + 8, n * 4);
            return out;
        }
        // Odd-sized chunks carry one pad byte; for example, a body of 5 bytes moves the cursor by
        // 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return out;
}

// The first two columns of an interleaved capture of `columns` channels.
std::vector<float> stereoOf(const std::vector<float>& capture, int columns)
{
    std::vector<float> out;
    // With columns 4 this keeps capture[0], [1], [4], [5] and so on, and it drops a trailing
    // partial frame; it needs columns >= 2.
    for (std::size_t f = 0; f + std::size_t(columns) <= capture.size(); f += std::size_t(columns)) {
        out.push_back(capture[f]);
        out.push_back(capture[f + 1]);
    }
    return out;
}

QDateTime g_fakeNow;
QDateTime fakeClock()
{
    // Each call returns the current fake time and moves it on by 61 s, so successive split files
    // are named 21h07m05s, 21h08m06s, 21h09m07s.
    QDateTime at = g_fakeNow;
    g_fakeNow = g_fakeNow.addSecs(61);
    return at;
}

// What the recorder reported, from whichever thread.
struct Reports {
    // The mutex guards all three fields, because the slots run directly on whichever thread emits.
    QMutex mutex;
    QStringList errors;
    QList<dj::AudioRecord> records;
    int stopped = 0;

    // After the queued reports of the recorder thread have arrived.
    QStringList errorTexts()
    {
        // Posted events are handled first, and only then are the errors copied under the lock.
        QCoreApplication::processEvents();
        QMutexLocker lock(&mutex);
        return errors;
    }
};

class RecorderTest : public OutputTest {
protected:
    void SetUp() override
    {
        OutputTest::SetUp();
        // Registration lets the QVariant payloads be unpacked as UIDJError and AudioRecord in the
        // slots below.
        dj::registerAudioMetaTypes();
        folder = QString::fromStdString(orvane::test::sound::freshFolder("records"));
        // Format 0 gives WAV files, as the file-name test below shows.
        setRecordSettings(folder, QStringLiteral("rec"), 0, 4194303.0);
        // Encoder and bitrate are cleared, so each test starts with no MP3 settings.
        store()->set_property(dj::SETTINGS_audio, QStringLiteral("record-encoder"), QString());
        store()->set_property(dj::SETTINGS_audio, QStringLiteral("record-bitrate"), QString());
        master = open(route(AudioElement_Master, 0));
        ASSERT_NE(master, nullptr);
        recorder = std::make_unique<BassRecordStream>();
        // The recorder records from this mixer; without one, encodeStart refuses (see
        // WithoutMasterMixerNothingStarts).
        recorder->SetMixer(master);
        // A direct connection runs the slot on the recorder's own thread, which is why every write
        // takes reports.mutex.
        QObject::connect(
            recorder.get(), &BassRecordStream::recorder_property_changed, recorder.get(),
            [this](dj::DJErrorEnum, int, QVariant value) {
                QMutexLocker lock(&reports.mutex);
                reports.errors << value.value<dj::UIDJError>().text;
            },
            Qt::DirectConnection);
        QObject::connect(
            recorder.get(), &BassRecordStream::send_audio_property_changed, recorder.get(),
            [this](dj::AUDIOEnum property, int, QVariant value) {
                QMutexLocker lock(&reports.mutex);
                if (property == dj::AUDIO_record)
                    reports.records << value.value<dj::AudioRecord>();
                if (property == dj::AUDIO_record_stopped)
                    ++reports.stopped;
            },
            Qt::DirectConnection);
    }
    void TearDown() override
    {
        // The recorder is destroyed first, while the master mixer it was given and the streams in
        // OutputTest still exist.
        recorder.reset();
        fan.reset();
        // Undoes the fake clock that the split test installs.
        BassRecordThread::setClock(nullptr);
        OutputTest::TearDown();
    }

    static dj::settings_manager* store() { return dj::settings_manager::instance(); }
    static void setRecordSettings(const QString& dir, const QString& name, int format, double kilobytes)
    {
        dj::global_settings.record.update([&](dj::cfg_record& r) {
            r.directory = dir;
            r.filename = name;
            r.format = format;
            r.file_size = kilobytes;
        });
    }

    // A stereo source playing into the master mixer from now on.
    void play(const std::vector<float>& frames)
    {
        fan = std::make_unique<SplitterManager>();
        // Whenever the splitters wait, 441 frames (10 ms at 44100 Hz) are rendered on the manual
        // clock, so the wait can end.
        fan->setWaiter([this](std::chrono::milliseconds) { render(441); });
        fan->CreateSplitters(source(frames), {master}, AudioElement_DeckA);
        // Capture starts before playing, and the take right after throws away what playback start
        // produced, so later renders return only test frames.
        capture();
        ASSERT_TRUE(fan->PlaySplitters());
        snd::deviceCaptureTake(snd::kNullOutputDevice);
    }
    // Renders in blocks so that the recorder thread keeps up.
    std::vector<float> renderInSteps(int frames, int step = 4410)
    {
        std::vector<float> all;
        // For example, 30000 frames with steps of 4410 give six full blocks (26460 frames) and a
        // last block of 3540.
        for (int done = 0; done < frames; done += step) {
            const std::vector<float> part = render(std::uint64_t(std::min(step, frames - done)));
            all.insert(all.end(), part.begin(), part.end());
            // The pause gives the recorder thread time to drain before the next block.
            QThread::msleep(3);
        }
        return all;
    }
    // Renders until the recorder thread has ended by itself (at most 90 s of
    // audio); the two columns of the Master route rendered.
    std::vector<float> renderUntilTheRecorderStops()
    {
        std::vector<float> out;
        // This is at most 200 rounds of 4410 frames each; each round keeps only the two Master
        // columns of the four-channel capture.
        for (int i = 0; i < 200 && recorder->isThreadRunning(); ++i) {
            const std::vector<float> part = stereoOf(renderInSteps(4410), kNullChannels);
            out.insert(out.end(), part.begin(), part.end());
        }
        // Fails the test if the thread has not ended within waitUntil's deadline.
        EXPECT_TRUE(waitForThreadEnd());
        return out;
    }
    // Waits until the recorder thread has ended by itself.
    bool waitForThreadEnd()
    {
        return waitUntil([this] { return !recorder->isThreadRunning(); });
    }

    QString folder;
    // Owned by OutputTest::mixers, which keeps it alive until teardown.
    AudioMixer* master = nullptr;
    std::unique_ptr<SplitterManager> fan;
    std::unique_ptr<BassRecordStream> recorder;
    Reports reports;
};

// ---------------------------------------------------------------- WAV

class RecordingVolumeTest : public RecorderTest, public ::testing::WithParamInterface<float> {};

TEST_P(RecordingVolumeTest, WavHoldsTheMasterMixBeforeTheVolumeStageTimesTheRecordingVolume)
{
    const float volume = GetParam();
    // The volume is set before start; here it changes only the file, never the output.
    recorder->setRecordingVolume(volume);
    // The source holds 60000 frames and only 30000 are rendered, so it never runs dry during the
    // recording.
    play(sineFrames(60000, 440.0, kOutputRate, 0.2f));
    ASSERT_TRUE(recorder->encodeStart());
    EXPECT_FALSE(recorder->encodeStart()) << "a second start while recording";
    const std::vector<float> out = stereoOf(renderInSteps(30000), kNullChannels);
    ASSERT_TRUE(recorder->encodeStop());
    EXPECT_FALSE(recorder->isThreadRunning());

    const QStringList files = recorder->recordedFiles();
    ASSERT_EQ(files.size(), 1);
    int channels = 0;
    const std::vector<float> got = wavSamples(files[0], &channels);
    EXPECT_EQ(channels, 2);
    // Every frame mixed up to the stop, the last one included.
    ASSERT_EQ(got.size(), out.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        ASSERT_NEAR(got[i], out[i] / kGain * volume, 1e-6f) << "sample " << i;
    // The output itself does not follow the recording volume.
    EXPECT_GT(*std::max_element(out.begin(), out.end()), 0.2f * kGain * 0.99f);
    // The file is not readable by others, while its group may read and write it.
    EXPECT_EQ(QFileInfo(files[0]).permissions() & QFileDevice::ReadOther, 0);
    EXPECT_EQ(QFile::permissions(files[0]) & (QFileDevice::ReadGroup | QFileDevice::WriteGroup),
              QFileDevice::ReadGroup | QFileDevice::WriteGroup);
    // Two reports: the new file with 1 when it opens, then an empty record with 0 when recording
    // ends.
    EXPECT_EQ(reports.records.size(), 2);
    EXPECT_EQ(reports.records.value(0), (dj::AudioRecord{files[0], 1}));
    EXPECT_EQ(reports.records.value(1), (dj::AudioRecord{QString(), 0}));
    EXPECT_EQ(reports.stopped, 1);
    EXPECT_TRUE(reports.errorTexts().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Volumes, RecordingVolumeTest, ::testing::Values(1.0f, 0.5f, 0.0f));

TEST_F(RecorderTest, WithoutMasterMixerNothingStarts)
{
    recorder->SetMixer(nullptr);
    EXPECT_FALSE(recorder->encodeStart());
    EXPECT_FALSE(recorder->isThreadRunning());
    EXPECT_TRUE(recorder->recordedFiles().isEmpty());
}

TEST_F(RecorderTest, SplitsIntoNumberedFilesWithoutGapOrDuplicate)
{
    g_fakeNow = QDateTime(QDate(2026, 3, 3), QTime(21, 7, 5));
    BassRecordThread::setClock(&fakeClock);
    // A name with ".mp3" under format 0 is recorded as .wav, and the stored setting is rewritten
    // to match (checked below).
    setRecordSettings(folder, QStringLiteral("mix.mp3"), 0, 64.0);
    const std::vector<float> in = distinctFrames(40000, 0.2f);
    play(in);
    ASSERT_TRUE(recorder->encodeStart());
    // 24000 stereo float frames are 192000 bytes, and with a 64 KiB cap (65536 bytes) that needs
    // at least three files.
    const std::vector<float> out = stereoOf(renderInSteps(24000, 1024), kNullChannels);
    ASSERT_TRUE(recorder->encodeStop());

    const QStringList files = recorder->recordedFiles();
    ASSERT_GE(files.size(), 3);
    // Each name is the clock time at the file's opening, a running index from 0, then the
    // configured name.
    const QStringList expectedStart{QStringLiteral("2026-03-03_21h07m05s_0mix.wav"),
                                    QStringLiteral("2026-03-03_21h08m06s_1mix.wav"),
                                    QStringLiteral("2026-03-03_21h09m07s_2mix.wav")};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(files[i], QDir(folder).absoluteFilePath(expectedStart[i]));
    EXPECT_EQ(store()->get_property(dj::SETTINGS_audio, QStringLiteral("record-filename")), QStringLiteral("mix.wav"));

    std::vector<float> joined;
    for (const QString& file : files) {
        const std::vector<float> part = wavSamples(file);
        // Each part stays within 64 KiB plus 8192 samples of slack.
        EXPECT_LE(part.size() * 4, 64u * 1024u + 8192u * 4u) << file.toStdString();
        joined.insert(joined.end(), part.begin(), part.end());
    }
    // The joined parts equal every rendered frame, so the split loses or repeats nothing.
    ASSERT_EQ(joined.size(), out.size());
    for (std::size_t i = 0; i < joined.size(); ++i)
        ASSERT_NEAR(joined[i], out[i] / kGain, 1e-6f) << "sample " << i;
    // Only the first file is announced.
    ASSERT_EQ(reports.records.size(), 2);
    EXPECT_EQ(reports.records[0], (dj::AudioRecord{files[0], 1}));
}

TEST(RecordingFileNames, ExtensionFollowsTheFormat)
{
    struct Case {
        const char* name;
        int format;
        const char* expected;
    };
    // The last suffix is replaced ("a.b.c" becomes "a.b.wav"), a missing one is added, and format
    // 7 leaves the name as it is.
    const Case cases[] = {{"mix.mp3", 0, "mix.wav"}, {"mix.wav", 1, "mix.mp3"}, {"rec", 0, "rec.wav"},
                          {"rec", 1, "rec.mp3"},     {"a.b.c", 0, "a.b.wav"},   {"mix.mp3", 7, "mix.mp3"}};
    for (const Case& c : cases)
        EXPECT_EQ(dj::audio::recordingFileNameForFormat(QString::fromUtf8(c.name), c.format),
                  QString::fromUtf8(c.expected))
            << c.name << " format " << c.format;
}

// ---------------------------------------------------------------- MP3

QString lamePath()
{
    return QFileInfo::exists(QStringLiteral("/usr/bin/lame")) ? QStringLiteral("/usr/bin/lame") : QString();
}

// The frequency of a mono-ish signal by its zero crossings.
double zeroCrossingHz(const std::vector<float>& stereo, int rate)
{
    // Only the left channel (stride 2) is tested for sign changes; a cycle has two crossings, so
    // for example 4000 crossings over 2 s give 1000 Hz.
    int crossings = 0;
    for (std::size_t i = 2; i < stereo.size(); i += 2)
        if ((stereo[i - 2] < 0.0f) != (stereo[i] < 0.0f))
            ++crossings;
    return crossings / 2.0 / (double(stereo.size() / 2) / rate);
}

TEST_F(RecorderTest, Mp3ThroughLameDecodesToTheToneAndLength)
{
    if (lamePath().isEmpty())
        GTEST_SKIP() << "no lame";
    // Format 1 gives MP3 through the external encoder set just below.
    setRecordSettings(folder, QStringLiteral("rec"), 1, 4194303.0);
    store()->set_property(dj::SETTINGS_audio, QStringLiteral("record-encoder"), lamePath());
    store()->set_property(dj::SETTINGS_audio, QStringLiteral("record-bitrate"), QStringLiteral("192"));
    play(sineFrames(100000, 1000.0, kOutputRate, 0.2f));
    ASSERT_TRUE(recorder->encodeStart());
    // 88200 frames are 2 s at 44100 Hz.
    const int frames = 88200;
    renderInSteps(frames);
    ASSERT_TRUE(recorder->encodeStop());
    EXPECT_TRUE(reports.errorTexts().isEmpty()) << reports.errorTexts().join(u';').toStdString();

    const QStringList files = recorder->recordedFiles();
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].endsWith(QStringLiteral("_0rec.mp3")));
    EXPECT_EQ(QFile::permissions(files[0]) & (QFileDevice::ReadGroup | QFileDevice::WriteGroup),
              QFileDevice::ReadGroup | QFileDevice::WriteGroup);
    const Bytes raw = orvane::test::sound::decodeWithFfmpeg(files[0].toStdString(), "f32le");
    std::vector<float> decoded(raw.size() / 4);
    std::memcpy(decoded.data(), raw.data(), decoded.size() * 4);
    const long decodedFrames = long(decoded.size() / 2);
    // The decoded length may differ by up to 1152 frames, the sample count of one MPEG-1 Layer III
    // frame.
    EXPECT_LE(std::abs(decodedFrames - frames), 1152) << decodedFrames;
    EXPECT_NEAR(zeroCrossingHz(decoded, kOutputRate), 1000.0, 10.0);
    const float peak = *std::max_element(decoded.begin(), decoded.end());
    // The peak is near the source amplitude of 0.2, without kGain.
    EXPECT_NEAR(peak, 0.2f, 0.03f);
}

// ---------------------------------------------------------------- start errors

struct StartError {
    const char* name;
    int format;
    // When false, the test records into a subfolder named "absent", which does not exist.
    bool folderExists;
    const char* encoder;  // "" none set; "missing": a path without a file
    const char* message;
};

// Lets gtest print a case by its name.
void PrintTo(const StartError& e, std::ostream* os) { *os << e.name; }

class RecorderStartErrorTest : public RecorderTest, public ::testing::WithParamInterface<StartError> {};

TEST_P(RecorderStartErrorTest, ReportsAndEnds)
{
    const StartError& e = GetParam();
    const QString dir = e.folderExists ? folder : folder + QStringLiteral("/absent");
    setRecordSettings(dir, QStringLiteral("rec"), e.format, 4194303.0);
    QString encoder = QString::fromUtf8(e.encoder);
    if (encoder == QStringLiteral("missing")) {
        encoder = folder + QStringLiteral("/no-such-encoder");
    } else if (encoder == QStringLiteral("not-a-program")) {
        // A file that cannot be run (not even by root: no execute bit).
        encoder = QString::fromStdString(orvane::test::sound::freshFolder("encoders")) + QStringLiteral("/lame");
        QFile file(encoder);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
    }
    store()->set_property(dj::SETTINGS_audio, QStringLiteral("record-encoder"), encoder);
    play(distinctFrames(20000));
    // The return value is not checked: each case reports its error from the thread, which then
    // ends by itself.
    recorder->encodeStart();
    ASSERT_TRUE(waitForThreadEnd());
    // Rendering after the end must add no file and no further report.
    renderInSteps(4410);
    recorder->encodeStop();
    // No question about a recording that wrote nothing: a note instead.
    EXPECT_EQ(reports.errorTexts(), (QStringList{QString::fromUtf8(e.message),
                                                 QStringLiteral("The recording wrote no file: there is nothing to save.")}));
    // Without a file there is no stopped report.
    EXPECT_EQ(reports.stopped, 0);
    EXPECT_TRUE(recorder->recordedFiles().isEmpty());
    // The recording folder stays empty; the non-executable encoder lives in a separate "encoders"
    // folder.
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(recorder->isThreadRunning());
}

// Each case's name becomes the test's suffix through the lambda below.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecorderStartErrorTest,
    ::testing::Values(StartError{"missing_folder", 0, false, "", "Recording Error: destination folder not valid!"},
                      StartError{"no_encoder", 1, true, "", "Recording Error: Encoder plugin not set!"},
                      StartError{"missing_encoder", 1, true, "missing",
                                 "Recording Error: Encoder plugin is not correctly set!"},
                      StartError{"encoder_not_a_program", 1, true, "not-a-program",
                                 "Recording Error: the encoder stopped! Recording stopped!"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- failures mid-recording

TEST_F(RecorderTest, EncoderThatExitsEndsTheRecordingWithItsFileListed)
{
    const std::string script = folder.toStdString() + "/short-encoder";
    // Takes 1 MB of its input into the file, then exits.
    orvane::test::sound::writeScript(script, "head -c 1048576 > \"$4\"");
    setRecordSettings(folder, QStringLiteral("rec"), 1, 4194303.0);
    store()->set_property(dj::SETTINGS_audio, QStringLiteral("record-encoder"), QString::fromStdString(script));
    // 600000 frames outlast the script: 1048576 bytes are 131072 stereo float frames, about 2.97
    // s.
    play(distinctFrames(600000, 0.2f));
    ASSERT_TRUE(recorder->encodeStart());
    // 1 MB of stereo float is about 3 s.
    renderUntilTheRecorderStops();
    EXPECT_EQ(reports.errorTexts(),
              QStringList{QStringLiteral("Recording Error: the encoder stopped! Recording stopped!")});
    recorder->encodeStop();
    const QStringList files = recorder->recordedFiles();
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(QFileInfo(files[0]).size(), 1048576);
    // Unlike the start errors, a written file leads to one stopped report.
    EXPECT_EQ(reports.stopped, 1);
}

// The children of this process whose command name is `name`.
std::vector<pid_t> childrenNamed(const std::string& name)
{
    std::vector<pid_t> found;
    QDir proc(QStringLiteral("/proc"));
    for (const QString& entry : proc.entryList(QDir::Dirs)) {
        bool ok = false;
        const pid_t pid = entry.toInt(&ok);
        if (!ok)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The command name is in parentheses and may itself hold spaces or ')', so the first '('
        // and the last ')' bound it.
        const qsizetype open = line.indexOf('(');
        const qsizetype close = line.lastIndexOf(')');
        if (open < 0 || close < 0)
            continue;
        const QByteArray comm = line.mid(open + 1, close - open - 1);
        // After ") " come the state field and then the parent pid, as rest[0] and rest[1].
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        // Zombies (state "Z") are skipped, so a lame that has exited but is not yet reaped does
        // not count.
        if (rest.size() > 1 && rest[1].toInt() == ::getpid() && comm.toStdString() == name && rest[0] != "Z")
            found.push_back(pid);
    }
    return found;
}

TEST_F(RecorderTest, KilledLameEndsTheRecordingWithADecodableFile)
{
    if (lamePath().isEmpty())
        GTEST_SKIP() << "no lame";
    setRecordSettings(folder, QStringLiteral("rec"), 1, 4194303.0);
    store()->set_property(dj::SETTINGS_audio, QStringLiteral("record-encoder"), lamePath());
    play(sineFrames(600000, 1000.0, kOutputRate, 0.2f));
    ASSERT_TRUE(recorder->encodeStart());
    // 2 s are recorded first, so the file already holds frames when lame dies.
    renderInSteps(88200);
    const std::vector<pid_t> lames = childrenNamed("lame");
    ASSERT_EQ(lames.size(), 1u);
    ::kill(lames[0], SIGKILL);
    renderUntilTheRecorderStops();
    EXPECT_EQ(reports.errorTexts(),
              QStringList{QStringLiteral("Recording Error: the encoder stopped! Recording stopped!")});
    recorder->encodeStop();
    const QStringList files = recorder->recordedFiles();
    ASSERT_EQ(files.size(), 1);
    const Bytes raw = orvane::test::sound::decodeWithFfmpeg(files[0].toStdString(), "f32le");
    // ffmpeg still decodes audio from what lame wrote before it was killed.
    EXPECT_GT(raw.size(), 0u);
}

// Lowers the file size limit of the process (SIGXFSZ ignored) for its lifetime.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of killing the
        // process.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = m_saved;
        // Only the soft limit is lowered; the destructor restores the saved pair.
        lowered.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    // Copies would restore the limit and the handler twice.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
};

TEST_F(RecorderTest, FullDiskEndsTheRecordingWithACompleteWav)
{
    // 200000 stereo frames are 1.6 MB of floats, far beyond the 400000-byte limit.
    const std::vector<float> in = distinctFrames(200000, 0.2f);
    play(in);
    std::vector<float> out;
    {
        // The scope lifts the limit before the checks and the teardown write anything.
        const FileSizeLimit limit(400000);
        ASSERT_TRUE(recorder->encodeStart());
        out = renderUntilTheRecorderStops();
        recorder->encodeStop();
    }
    EXPECT_EQ(reports.errorTexts(),
              QStringList{QStringLiteral("Recording Error: the recording could not be written! Recording stopped!")});
    const QStringList files = recorder->recordedFiles();
    ASSERT_EQ(files.size(), 1);
    // The header's sizes describe what reached the disk, which is the mix
    // from its start.
    const Bytes b = orvane::test::sound::readFile(files[0].toStdString());
    // In these files the data chunk's size field is at offset 42 and its samples start at 46.
    ASSERT_GE(b.size(), 46u);
    EXPECT_LE(b.size(), 400000u);
    const std::vector<float> got = wavSamples(files[0]);
    EXPECT_EQ(orvane::test::sound::le32(b, 42), got.size() * 4);
    EXPECT_GT(got.size(), 50000u);
    // What was written is a prefix of the rendered mix, compared below sample by sample from the
    // start.
    ASSERT_LE(got.size(), out.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        ASSERT_NEAR(got[i], out[i] / kGain, 1e-6f) << "sample " << i;
}

TEST_F(RecorderTest, OverflowReportsOnceStopsAndKeepsTheDataBeforeIt)
{
    play(distinctFrames(400000, 0.2f));
    ASSERT_TRUE(recorder->encodeStart());
    // With the loop stopped, nothing drains the ring until it overflows.
    recorder->recorderThread().stop();
    // The ring holds 3,528,000 bytes: 220,500 frames of the four-channel mix.
    const std::vector<float> out = stereoOf(renderInSteps(260000, 8820), kNullChannels);
    // Once resumed, the thread writes what the ring holds, then reports the overflow and ends.
    recorder->recorderThread().resume();
    ASSERT_TRUE(waitForThreadEnd());
    renderInSteps(8820);
    recorder->encodeStop();
    EXPECT_EQ(reports.errorTexts(),
              QStringList{QStringLiteral("Recording Error: recording speed too high! Recording stopped!")});
    const QStringList files = recorder->recordedFiles();
    ASSERT_EQ(files.size(), 1);
    const std::vector<float> got = wavSamples(files[0]);
    // The file holds more than 200000 stereo frames and at most the 220500 that fit in the ring.
    EXPECT_GT(got.size(), 2u * 200000u);
    EXPECT_LE(got.size(), 2u * 220500u);
    for (std::size_t i = 0; i < got.size(); ++i)
        ASSERT_NEAR(got[i], out[i] / kGain, 1e-6f) << "sample " << i;
}

// Stopped, the loop leaves the mix in the ring; what delete_item throws away
// never reaches the file, what stays is written once the loop resumes, and
// the end of the recording writes what came after a second stop.
TEST_F(RecorderTest, StoppedLoopKeepsTheMixInTheRingAndDeleteItemDropsIt)
{
    play(distinctFrames(60000, 0.2f));
    ASSERT_TRUE(recorder->encodeStart());
    BassRecordThread& thread = recorder->recorderThread();
    thread.stop();
    renderInSteps(8820);
    const std::size_t frameBytes = std::size_t(kNullChannels) * sizeof(float);
    // 8820 frames * 16 bytes = 141120 bytes wait in the ring.
    EXPECT_EQ(thread.bufferedBytes(), 8820u * frameBytes) << "every frame of the four-channel mix waits";
    thread.delete_item();
    EXPECT_EQ(thread.bufferedBytes(), 0u);
    const std::vector<float> kept = stereoOf(renderInSteps(4410), kNullChannels);
    EXPECT_EQ(thread.bufferedBytes(), 4410u * frameBytes);
    thread.resume();
    ASSERT_TRUE(waitUntil([&] { return thread.bufferedBytes() == 0; }));
    // The second stop keeps the last block in the ring; encodeStop below still writes it.
    thread.stop();
    const std::vector<float> last = stereoOf(renderInSteps(4410), kNullChannels);
    ASSERT_TRUE(recorder->encodeStop());

    const QStringList files = recorder->recordedFiles();
    ASSERT_EQ(files.size(), 1);
    std::vector<float> expected = kept;
    expected.insert(expected.end(), last.begin(), last.end());
    const std::vector<float> got = wavSamples(files[0]);
    // The file is kept followed by last; the 8820 frames deleted earlier never reach it.
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        ASSERT_NEAR(got[i], expected[i] / kGain, 1e-6f) << "sample " << i;
    EXPECT_TRUE(reports.errorTexts().isEmpty());
}

// A block is stored only while the ring keeps room after it: one that would
// fill the ring to its last sample is refused.
TEST(RecorderRing, ABlockIsStoredOnlyWhileTheRingKeepsRoomAfterIt)
{
    // This thread works with no recorder, so only the ring is exercised.
    BassRecordThread thread;
    constexpr std::uint32_t kRing = std::uint32_t(BassRecordThread::kRingBytes);
    const std::vector<float> block(kRing / sizeof(float), 0.25f);
    // -3 refuses a block that would leave no room after it.
    EXPECT_EQ(thread.insert_item(block.data(), kRing), -3) << "the whole ring";
    EXPECT_EQ(thread.bufferedBytes(), 0u);
    // This block leaves 8 bytes free.
    EXPECT_EQ(thread.insert_item(block.data(), kRing - 8), 0);
    EXPECT_EQ(thread.insert_item(block.data(), 8), -3) << "the last two samples";
    // This sample leaves 4 bytes free, so the ring now holds kRing - 4.
    EXPECT_EQ(thread.insert_item(block.data(), 4), 0) << "one sample, with one to spare";
    EXPECT_EQ(thread.bufferedBytes(), std::size_t(kRing - 4));
    // A null pointer or a zero length gives -1 and stores nothing.
    EXPECT_EQ(thread.insert_item(nullptr, 4), -1);
    EXPECT_EQ(thread.insert_item(block.data(), 0), -1);
}

TEST_F(RecorderTest, RemoveRecordedFilesWaitsForTheRecordingToEnd)
{
    play(distinctFrames(60000));
    ASSERT_TRUE(recorder->encodeStart());
    renderInSteps(8820);
    // Removal is refused while the recording runs, and the file stays.
    EXPECT_FALSE(recorder->removeRecordedFiles());
    const QStringList files = recorder->recordedFiles();
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(files[0]));
    recorder->encodeStop();
    EXPECT_TRUE(QFileInfo::exists(files[0]));
    EXPECT_TRUE(recorder->removeRecordedFiles());
    EXPECT_FALSE(QFileInfo::exists(files[0]));
    // The list still names the files after they are removed.
    EXPECT_EQ(recorder->recordedFiles(), files);
}

TEST_F(RecorderTest, EncodingDspAllocatesNothing)
{
    play(distinctFrames(20000));
    ASSERT_TRUE(recorder->encodeStart());
    // With the loop stopped, the blocks passed in stay in the ring and are not written.
    recorder->recorderThread().stop();
    // Each block is kMaxBlockFrames four-channel frames.
    std::vector<float> block(std::size_t(snd::kMaxBlockFrames) * kNullChannels, 0.1f);
    AllocationCounts counts;
    {
        AllocationWatch watch;
        for (float volume : {1.0f, 0.5f}) {
            recorder->setRecordingVolume(volume);
            for (int i = 0; i < 8; ++i)
                dj::audio::EncodingDSP(0, master->stream(), block.data(), std::uint32_t(block.size() * 4),
                                       recorder.get());
        }
        counts = watch.counts();
    }
    // Both volume values, 1.0 and 0.5, go through without a single allocation.
    EXPECT_EQ(counts, AllocationCounts{});
    // Resuming lets the thread drain the ring before the stop.
    recorder->recorderThread().resume();
    recorder->encodeStop();
}

// ---------------------------------------------------------------- sampler recording

class FakeSlot : public QObject, public dj::audio::RecordingSampleSlot {
    Q_OBJECT
public:
    explicit FakeSlot(int deck) : m_deck(deck) {}
    int deckNumber() const override { return m_deck; }
    QString recordedFile() const override { return m_file; }
    void setRecordedFile(const QString& path) override { m_file = path; }
    snd::Handle recordEncoder() const override { return m_encoder; }
    void setRecordEncoder(snd::Handle encoder) override { m_encoder = encoder; }
    bool isLoaded() const override { return loaded; }
    bool stop() override
    {
        // Counts the calls, so a test can check that starting a recording on a loaded slot stops
        // it first.
        ++stops;
        return true;
    }
    bool open(const QString& path, bool recorded) override
    {
        opened << QPair<QString, bool>(path, recorded);
        return true;
    }
    // The recorder's timer signals reach received_timer_start and received_timer_stop on this
    // object.
    QObject* timerReceiver() override { return this; }

    bool loaded = false;
    int stops = 0;
    QList<QPair<QString, bool>> opened;
    QList<QPair<int, int>> timerStarts;
    QList<int> timerStops;

public slots:
    void received_timer_start(int deck, int ms) { timerStarts << qMakePair(deck, ms); }
    void received_timer_stop(int deck) { timerStops << deck; }

private:
    int m_deck;
    QString m_file;
    snd::Handle m_encoder = 0;
};

class SamplerRecordingTest : public RecorderTest {
protected:
    // A decoding stereo stream read as the deck mixer's split would be.
    snd::Handle deckMix(const std::vector<float>& frames)
    {
        // The same stream as source() but without the EXPECT, because it is also called inside
        // arguments.
        snd::deviceSet(snd::kNoSoundDevice);
        const snd::Handle h = snd::streamCreatePush(kOutputRate, 2, snd::kFloat | snd::kDecode);
        sources.push_back(h);
        snd::streamPutData(h, frames.data(), std::uint32_t(frames.size() * 4));
        return h;
    }
    static void readAll(snd::Handle h)
    {
        std::vector<char> buffer(8192);
        // Reads 8192 bytes at a time until channelGetData returns 0 or less; the read data is what
        // the recording receives, since the file later equals the input.
        while (snd::channelGetData(h, buffer.data(), std::uint32_t(buffer.size())) > 0) {}
    }
};

TEST_F(SamplerRecordingTest, KeptRecordingIsListedAndLoadedIntoItsSlot)
{
    QStringList listed;
    recorder->setLibraryAdder([&](const QString& path) { listed << path; });
    FakeSlot slot(2);
    FakeSlot other(1);
    // A loaded slot is stopped once when recording starts (see stops == 1).
    slot.loaded = true;
    const std::vector<float> in = distinctFrames(22050);
    const snd::Handle mix = deckMix(in);
    ASSERT_TRUE(recorder->recordSampleStart(&slot, mix));
    // A second start into a slot that is recording is refused.
    EXPECT_FALSE(recorder->recordSampleStart(&slot, mix)) << "already recording";
    EXPECT_EQ(slot.stops, 1);
    readAll(mix);
    const QString file = slot.recordedFile();
    EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QStringLiteral("rec_")));
    // The sample file is readable and writable by its group, but not readable by others.
    EXPECT_EQ(QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther),
              QFileDevice::ReadGroup | QFileDevice::WriteGroup);
    // false keeps the recording; true discards it.
    ASSERT_TRUE(recorder->recordSampleStop(&slot, false));
    EXPECT_EQ(slot.recordEncoder(), 0u);
    EXPECT_EQ(listed, QStringList{file});
    EXPECT_EQ(slot.opened, (QList<QPair<QString, bool>>{{file, true}}));
    EXPECT_EQ(recorder->lastFile(), file);
    // Only deck 2's slot gets a 30000 ms timer start and a stop; the other slot gets nothing.
    EXPECT_EQ(slot.timerStarts, (QList<QPair<int, int>>{{2, 30000}}));
    EXPECT_EQ(slot.timerStops, QList<int>{2});
    EXPECT_TRUE(other.timerStarts.isEmpty());
    EXPECT_TRUE(other.timerStops.isEmpty());
    EXPECT_EQ(wavSamples(file), in);
    // Stopping again succeeds but lists nothing a second time.
    EXPECT_TRUE(recorder->recordSampleStop(&slot, false)) << "not recording";
    EXPECT_EQ(listed.size(), 1);

    // Recording again into the slot deletes the earlier file first.
    const QString earlier = folder + QStringLiteral("/earlier.wav");
    // A copy stands in for a slot's earlier recording, which the next start must delete.
    ASSERT_TRUE(QFile::copy(file, earlier));
    slot.setRecordedFile(earlier);
    ASSERT_TRUE(recorder->recordSampleStart(&slot, deckMix(in)));
    EXPECT_FALSE(QFileInfo::exists(earlier));
    recorder->recordSampleStop(&slot, true);
}

TEST_F(SamplerRecordingTest, DiscardedRecordingIsDeleted)
{
    QStringList listed;
    recorder->setLibraryAdder([&](const QString& path) { listed << path; });
    FakeSlot slot(1);
    const snd::Handle mix = deckMix(distinctFrames(4410));
    ASSERT_TRUE(recorder->recordSampleStart(&slot, mix));
    readAll(mix);
    const QString file = slot.recordedFile();
    ASSERT_TRUE(QFileInfo::exists(file));
    // Discarding deletes the file and clears the slot's file and lastFile; nothing is listed or
    // opened.
    recorder->recordSampleStop(&slot, true);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(slot.recordedFile().isEmpty());
    EXPECT_TRUE(recorder->lastFile().isEmpty());
    EXPECT_TRUE(listed.isEmpty());
    EXPECT_TRUE(slot.opened.isEmpty());
}

// A deck's own slot: a recording it keeps is no temporary file any more, so
// the next recording into the slot leaves it where the library lists it.
TEST_F(SamplerRecordingTest, ASlotsKeptRecordingSurvivesItsNextRecording)
{
    recorder->setLibraryAdder([](const QString&) {});
    dj::audio::BassSample3 slot(1, 2);
    const snd::Handle mix = deckMix(distinctFrames(4410));
    ASSERT_TRUE(recorder->recordSampleStart(&slot, mix));
    readAll(mix);
    const QString kept = slot.recordedFile();
    ASSERT_TRUE(recorder->recordSampleStop(&slot, false));
    // After a kept recording the slot is loaded with it under recordingPath, and its recordedFile
    // is cleared, so the next start does not delete it.
    EXPECT_TRUE(slot.isLoaded());
    EXPECT_EQ(slot.recordingPath(), kept);
    EXPECT_TRUE(slot.recordedFile().isEmpty());
    EXPECT_EQ(recorder->lastFile(), kept);

    const snd::Handle again = deckMix(distinctFrames(4410));
    ASSERT_TRUE(recorder->recordSampleStart(&slot, again));
    readAll(again);
    const QString discarded = slot.recordedFile();
    recorder->recordSampleStop(&slot, true);
    EXPECT_TRUE(QFileInfo::exists(kept));
    EXPECT_FALSE(QFileInfo::exists(discarded));
}

TEST_F(SamplerRecordingTest, SlotsStartedInOneSecondGetTheirOwnFiles)
{
    FakeSlot first(1);
    FakeSlot second(2);
    ASSERT_TRUE(recorder->recordSampleStart(&first, deckMix(distinctFrames(441))));
    ASSERT_TRUE(recorder->recordSampleStart(&second, deckMix(distinctFrames(441))));
    // Two starts in the same second still get two different files.
    EXPECT_NE(first.recordedFile(), second.recordedFile());
    recorder->recordSampleStop(&first, true);
    recorder->recordSampleStop(&second, true);

    // The naming rule itself.
    QFile(folder + QStringLiteral("/rec_100.wav")).open(QIODevice::WriteOnly);
    QFile(folder + QStringLiteral("/rec_100_1.wav")).open(QIODevice::WriteOnly);
    // rec_100 and rec_100_1 exist, so the next free name is rec_100_2; for 101 nothing is taken,
    // so the plain name is used.
    EXPECT_EQ(dj::audio::sampleRecordingPath(folder, 100), folder + QStringLiteral("/rec_100_2.wav"));
    EXPECT_EQ(dj::audio::sampleRecordingPath(folder, 101), folder + QStringLiteral("/rec_101.wav"));
}

}  // namespace
}  // namespace orvane::test::audio::recorder

#include "recorder_stream_test.moc"

// The master recording through the engine's command entry: the record
// switch on the no-sound Master route, the save dialog's answers, and the
// error relay that ends a recording that cannot write.
#include "audio/engine/io/recorder_stream.h"
#include "audio/engine/io/vorbis_encode_thread.h"
#include "audio/engine/types/encode_data.h"
#include "audio/engine/types/audio_record.h"
#include "engine_outputs_fixture.h"
#include "platform/sound/encode_test_support.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace orvane::test::engine::recording {
namespace {

// Each test starts on the no-sound Master route, already initialised, with recordings going to a
// fresh folder under the base name "rec" in format 0. TearDown puts the earlier record settings
// back.
class EngineRecordingTest : public EngineOutputsTest {
protected:
    void SetUp() override
    {
        EngineOutputsTest::SetUp();
        folder = QString::fromStdString(orvane::test::sound::freshFolder("engine-records"));
        // The record settings are global, so they are saved before being changed and restored in
        // TearDown, which keeps other tests unaffected.
        saved = dj::global_settings.record.get();
        dj::global_settings.record.update([this](dj::cfg_record& r) {
            r.directory = folder;
            r.filename = QStringLiteral("rec");
            r.format = 0;
            r.file_size = 4194303.0;
        });
        list();  // no card: the no-sound output, Master on 0-1
        ASSERT_TRUE(snd::deviceSetClock(snd::kNullOutputDevice, clock));
        makeEngine();
        inEngine([this] { engine->receivePerformRealInit(); });
        // Reports sent during set-up are dropped so each test's log.take() sees only its own.
        log.take();
    }
    void TearDown() override
    {
        // The engine is destroyed before the settings are restored and the base fixture tears
        // down.
        engine.reset();
        dj::global_settings.record.update([this](dj::cfg_record& r) { r = saved; });
        EngineOutputsTest::TearDown();
    }
    void command(dj::UIActionEnum action, int channel, dj::control_value value = {})
    {
        // Commands run through received_ui_action on the engine thread, the same entry the
        // recording and dialog answers use in every test here.
        inEngine([&] { engine->received_ui_action(action, channel, value); });
    }
    void renderSteps(int steps)
    {
        for (int i = 0; i < steps; ++i) {
            // One step is 4410 frames; the file-size test below counts 8 bytes per frame, so a
            // step adds 35280 bytes to a WAV file.
            render(4410);
            QThread::msleep(3);
        }
    }
    bool recording()
    {
        // Read on the engine thread and copied out, so the result reflects the recorder's state
        // after any queued commands.
        bool running = false;
        inEngine([&] { running = engine->recorder().isThreadRunning(); });
        return running;
    }
    QStringList recordedFiles()
    {
        QStringList files;
        inEngine([&] { files = engine->recorder().recordedFiles(); });
        return files;
    }

    // The property reports of one code among `sent`.
    static std::vector<Emission> matching(const std::vector<Emission>& sent, dj::AUDIOEnum code)
    {
        std::vector<Emission> out;
        std::copy_if(sent.begin(), sent.end(), std::back_inserter(out),
                     [code](const Emission& e) { return e.signal == "property" && e.code == code; });
        return out;
    }

    // Records `steps` steps of the tone into a new recording; its files.
    QStringList recordSteps(int steps)
    {
        // The record command toggles: the first call starts a recording and the second stops it.
        command(dj::ACTION_record, 0);
        renderSteps(steps);
        command(dj::ACTION_record, 0);
        return recordedFiles();
    }
    static dj::control_value answer(int choice)
    {
        dj::control_value value;
        // The dialog's choice travels in the extra field; in these tests 0 deletes, 1 keeps the
        // WAV, 2 compresses and 3 compresses and shares.
        value.extra = choice;
        return value;
    }
    // The statuses of the re-encoder's reports among `sent`.
    static std::vector<dj::AudioEncodeData> encodeReports(const std::vector<Emission>& sent)
    {
        std::vector<dj::AudioEncodeData> out;
        for (const Emission& e : matching(sent, dj::AUDIO_encode_progress))
            out.push_back(e.value.value<dj::AudioEncodeData>());
        return out;
    }
    static bool exists(const QStringList& files)
    {
        // An empty list gives true, since all_of holds for no elements.
        return std::all_of(files.begin(), files.end(), [](const QString& f) { return QFileInfo::exists(f); });
    }

    QString folder;
    dj::cfg_record saved;
};

TEST_F(EngineRecordingTest, RecordTogglesAndTheDeleteAnswerRemovesTheFile)
{
    capture();
    toneIntoDeckOne(0.4f);
    // One record command starts and the next ends it; the checks below expect exactly two record
    // reports, one when recording starts and one when it stops.
    command(dj::ACTION_record, 0);
    EXPECT_TRUE(recording());
    renderSteps(10);
    command(dj::ACTION_record, 0);
    EXPECT_FALSE(recording());

    const std::vector<Emission> sent = log.take();
    const std::vector<Emission> records = matching(sent, dj::AUDIO_record);
    ASSERT_EQ(records.size(), 2u);
    const dj::AudioRecord started = records[0].value.value<dj::AudioRecord>();
    EXPECT_EQ(started.recording, 1);
    // The report sent on stop carries an empty path and recording 0.
    EXPECT_EQ(records[1].value.value<dj::AudioRecord>(), (dj::AudioRecord{QString(), 0}));
    EXPECT_EQ(matching(sent, dj::AUDIO_record_stopped).size(), 1u);

    const QStringList files = recordedFiles();
    ASSERT_EQ(files, QStringList{started.path});
    const orvane::test::sound::Bytes raw = orvane::test::sound::decodeWithFfmpeg(files[0].toStdString(), "f32le");
    std::vector<float> samples(raw.size() / 4);
    std::memcpy(samples.data(), raw.data(), samples.size() * 4);
    // Ten steps of 4410 frames give 44100 frames, and two interleaved channels make 2 × 44100
    // float samples.
    EXPECT_EQ(samples.size(), 2u * 44100u);
    std::vector<float> left;
    // Starting at the middle skips the first half of the recording, and stepping by two takes only
    // the left channel.
    for (std::size_t i = samples.size() / 2; i < samples.size(); i += 2)
        left.push_back(samples[i]);
    EXPECT_GT(toneShare(left, 441.0), 0.99);

    dj::control_value keep;
    keep.extra = 1;
    // Answer 1 keeps the WAV and sends one more record report.
    command(dj::ACTION_encode_start, 0, keep);
    EXPECT_TRUE(QFileInfo::exists(files[0]));
    ASSERT_EQ(log.take("property", dj::AUDIO_record).size(), 1u);

    dj::control_value remove;
    remove.extra = 0;
    // Answer 0 deletes the recorded file.
    command(dj::ACTION_encode_start, 0, remove);
    EXPECT_FALSE(QFileInfo::exists(files[0]));
}

TEST_F(EngineRecordingTest, AMissingFolderIsReportedAndTheRelayEndsTheRecording)
{
    // The folder does not exist, so the recording ends without a stop command; waitUntil polls
    // until the recorder thread has stopped.
    dj::global_settings.record.update([this](dj::cfg_record& r) { r.directory = folder + QStringLiteral("/gone"); });
    command(dj::ACTION_record, 0);
    ASSERT_TRUE(orvane::test::audio::waitUntil([this] { return !recording(); }));
    const std::vector<Emission> sent = log.take();
    EXPECT_TRUE(matching(sent, dj::AUDIO_record_stopped).empty()) << "nothing to save";
    std::vector<Emission> errors;
    std::copy_if(sent.begin(), sent.end(), std::back_inserter(errors),
                 [](const Emission& e) { return e.signal == "error" && e.code == dj::DJERROR_recording; });
    ASSERT_EQ(errors.size(), 1u);
    const dj::UIDJError error = errors[0].value.value<dj::UIDJError>();
    EXPECT_EQ(error, (dj::UIDJError{dj::DJERROR_recording,
                                    QStringLiteral("Recording Error: destination folder not valid!"), 92, 0}));
    // The switch starts a new recording afterwards.
    dj::global_settings.record.update([this](dj::cfg_record& r) { r.directory = folder; });
    command(dj::ACTION_record, 0);
    EXPECT_TRUE(recording());
    renderSteps(2);
    command(dj::ACTION_record, 0);
    // After the folder is restored, a two-step recording leaves exactly one file.
    EXPECT_EQ(recordedFiles().size(), 1);
}

TEST_F(EngineRecordingTest, ClosingTheOutputsEndsTheRecordingWithItsTail)
{
    capture();
    toneIntoDeckOne(0.4f);
    command(dj::ACTION_record, 0);
    renderSteps(5);
    // Closing the outputs during a recording stops it and writes what was rendered up to then.
    inEngine([this] { engine->CloseMixers(); });
    EXPECT_FALSE(recording());
    const QStringList files = recordedFiles();
    ASSERT_EQ(files.size(), 1);
    // 44 + 2 bytes of header, then the five steps whole.
    EXPECT_EQ(QFileInfo(files[0]).size(), 46 + 5 * 4410 * 8);
}

// A recording made and kept while an earlier one is being compressed keeps
// its files when that compression succeeds.
TEST_F(EngineRecordingTest, CompressionReplacesOnlyTheFilesItWasGiven)
{
    capture();
    toneIntoDeckOne(0.4f);
    const QStringList a = recordSteps(20);
    ASSERT_EQ(a.size(), 1);
    // oggPathFor gives the path the compression of A writes, used below to wait for it and to
    // match the reports.
    const QString ogg = dj::audio::VorbisEncodeThread::oggPathFor(a[0]);
    log.take();
    QStringList b;
    // The engine thread stays busy until B is recorded and kept, so the
    // report of A's finished Ogg file waits in its queue until then.
    inEngine([&] {
        // Answer 2 starts compressing A; the wait for its Ogg file happens inside this
        // engine-thread task.
        engine->received_ui_action(dj::ACTION_encode_start, 0, answer(2));
        EXPECT_TRUE(orvane::test::audio::waitUntil([&] { return QFileInfo::exists(ogg); }));
        // B's files are named after a later second than A's.
        QThread::msleep(1100);
        engine->received_ui_action(dj::ACTION_record, 0, {});
        renderSteps(10);
        engine->received_ui_action(dj::ACTION_record, 0, {});
        b = engine->recorder().recordedFiles();
        // B is kept with answer 1 while A's report is still queued.
        engine->received_ui_action(dj::ACTION_encode_start, 0, answer(1));
    });
    // An empty engine-thread task run after the one above, so the queued report of A's finished
    // compression is handled before the checks.
    inEngine([] {});
    ASSERT_EQ(b.size(), 1);
    EXPECT_NE(b, a);
    EXPECT_FALSE(exists(a)) << "the compressed recording's WAV file is gone";
    EXPECT_TRUE(exists(b)) << "the recording kept meanwhile stays";
    EXPECT_TRUE(QFileInfo::exists(ogg));
    const std::vector<Emission> sent = log.take();
    const std::vector<dj::AudioEncodeData> reports = encodeReports(sent);
    ASSERT_FALSE(reports.empty());
    // The last encode report has status 2, no error, the Ogg path and progress 100.
    EXPECT_EQ(reports.back(), (dj::AudioEncodeData{2, dj::UIDJError{}, ogg, 100.0f}));
    const std::vector<Emission> records = matching(sent, dj::AUDIO_record);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().value.value<dj::AudioRecord>(), (dj::AudioRecord{ogg, 0}));
    EXPECT_TRUE(matching(sent, dj::AUDIO_encode_finished).empty()) << "sharing was not asked";
}

TEST_F(EngineRecordingTest, SharingIsOfferedOnlyForACompleteOggFile)
{
    capture();
    toneIntoDeckOne(0.4f);
    // The second pass overwrites the first four bytes of the WAV header with "JUNK", since a file
    // opened ReadWrite starts writing at position 0.
    for (const bool broken : {false, true}) {
        SCOPED_TRACE(broken ? "a damaged recording" : "a sound recording");
        const QStringList files = recordSteps(10);
        ASSERT_EQ(files.size(), 1);
        if (broken) {
            QFile f(files[0]);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            f.write("JUNK");
        }
        const auto oggFiles = [this] {
            // Partial ".part" files are counted too, so a failed compression that leaves one
            // behind changes the count.
            return QDir(folder).entryList({QStringLiteral("*.ogg"), QStringLiteral("*.part")}, QDir::Files);
        };
        const QStringList oggsBefore = oggFiles();
        log.take();
        command(dj::ACTION_encode_start, 0, answer(3));
        std::vector<Emission> sent;
        // Reports are gathered until one has status 2 or more; below, 2 is a finished compression
        // and 3 a failed one.
        ASSERT_TRUE(orvane::test::audio::waitUntil([&] {
            for (Emission& e : log.take())
                sent.push_back(std::move(e));
            const auto reports = encodeReports(sent);
            return !reports.empty() && reports.back().status >= 2;
        }));
        // The log is drained once more after encoding stops so late reports are counted.
        ASSERT_TRUE(orvane::test::audio::waitUntil([&] {
            bool encoding = true;
            inEngine([&] { encoding = engine->recorder().isEncoding(); });
            return !encoding;
        }));
        for (Emission& e : log.take())
            sent.push_back(std::move(e));
        const std::vector<Emission> shared = matching(sent, dj::AUDIO_encode_finished);
        const dj::AudioEncodeData result = encodeReports(sent).back();
        // A damaged WAV gives status 3, keeps its file, adds no Ogg and sends no share report; a
        // sound one gives status 2, removes the WAV, adds one Ogg and sends one share report with
        // its path.
        EXPECT_EQ(result.status, broken ? 3 : 2);
        EXPECT_EQ(exists(files), broken);
        EXPECT_EQ(oggFiles().size(), oggsBefore.size() + (broken ? 0 : 1));
        ASSERT_EQ(shared.size(), broken ? 0u : 1u);
        if (!broken) {
            EXPECT_TRUE(QFileInfo::exists(result.file));
            EXPECT_EQ(shared[0].value.toString(), result.file);
        }
    }
}

TEST_F(EngineRecordingTest, ARefusedCompressionSaysTheFilesAreKeptAndTheRecordingGoesOn)
{
    capture();
    toneIntoDeckOne(0.4f);
    const QStringList a = recordSteps(5);
    // A is finished; a second recording is started and kept running while the compression answer
    // arrives.
    command(dj::ACTION_record, 0);
    ASSERT_TRUE(recording());
    renderSteps(2);
    log.take();
    // Answer 2 during a running recording is refused: exactly one error of kind DJERROR_message
    // saying the files are kept as WAV, and no encode report.
    command(dj::ACTION_encode_start, 0, answer(2));
    renderSteps(2);
    EXPECT_TRUE(recording()) << "the refusal does not end the running recording";
    const std::vector<Emission> sent = log.take();
    std::vector<Emission> errors;
    std::copy_if(sent.begin(), sent.end(), std::back_inserter(errors),
                 [](const Emission& e) { return e.signal == "error"; });
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].code, dj::DJERROR_message);
    const dj::UIDJError error = errors[0].value.value<dj::UIDJError>();
    EXPECT_EQ(error.kind, dj::DJERROR_message);
    EXPECT_TRUE(error.text.contains(QStringLiteral("kept as WAV files"))) << error.text.toStdString();
    EXPECT_TRUE(encodeReports(sent).empty());
    // Stopping the running recording leaves both A's files and the new recording's files on disk.
    command(dj::ACTION_record, 0);
    EXPECT_TRUE(exists(a));
    EXPECT_TRUE(exists(recordedFiles()));
}

}  // namespace
}  // namespace orvane::test::engine::recording

// The master recording through the engine's command entry: the record
// switch on the no-sound Master route, the save dialog's answers, and the
// error relay that ends a recording that cannot write.
#include "audio/engine/io/recorder_stream.h"
#include "audio/engine/types/audio_record.h"
#include "engine_outputs_fixture.h"
#include "platform/sound/encode_test_support.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace orvane::test::engine::recording {
namespace {

class EngineRecordingTest : public EngineOutputsTest {
protected:
    void SetUp() override
    {
        EngineOutputsTest::SetUp();
        folder = QString::fromStdString(orvane::test::sound::freshFolder("engine-records"));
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
        log.take();
    }
    void TearDown() override
    {
        engine.reset();
        dj::global_settings.record.update([this](dj::cfg_record& r) { r = saved; });
        EngineOutputsTest::TearDown();
    }
    void command(dj::UIActionEnum action, int channel, dj::control_value value = {})
    {
        inEngine([&] { engine->received_ui_action(action, channel, value); });
    }
    void renderSteps(int steps)
    {
        for (int i = 0; i < steps; ++i) {
            render(4410);
            QThread::msleep(3);
        }
    }
    bool recording()
    {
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

    QString folder;
    dj::cfg_record saved;
};

TEST_F(EngineRecordingTest, RecordTogglesAndTheDeleteAnswerRemovesTheFile)
{
    capture();
    toneIntoDeckOne(0.4f);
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
    EXPECT_EQ(records[1].value.value<dj::AudioRecord>(), (dj::AudioRecord{QString(), 0}));
    EXPECT_EQ(matching(sent, dj::AUDIO_record_stopped).size(), 1u);

    const QStringList files = recordedFiles();
    ASSERT_EQ(files, QStringList{started.path});
    const orvane::test::sound::Bytes raw = orvane::test::sound::decodeWithFfmpeg(files[0].toStdString(), "f32le");
    std::vector<float> samples(raw.size() / 4);
    std::memcpy(samples.data(), raw.data(), samples.size() * 4);
    EXPECT_EQ(samples.size(), 2u * 44100u);
    std::vector<float> left;
    for (std::size_t i = samples.size() / 2; i < samples.size(); i += 2)
        left.push_back(samples[i]);
    EXPECT_GT(toneShare(left, 441.0), 0.99);

    dj::control_value keep;
    keep.extra = 1;
    command(dj::ACTION_encode_start, 0, keep);
    EXPECT_TRUE(QFileInfo::exists(files[0]));
    ASSERT_EQ(log.take("property", dj::AUDIO_record).size(), 1u);

    dj::control_value remove;
    remove.extra = 0;
    command(dj::ACTION_encode_start, 0, remove);
    EXPECT_FALSE(QFileInfo::exists(files[0]));
}

TEST_F(EngineRecordingTest, AMissingFolderIsReportedAndTheRelayEndsTheRecording)
{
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
    EXPECT_EQ(recordedFiles().size(), 1);
}

TEST_F(EngineRecordingTest, ClosingTheOutputsEndsTheRecordingWithItsTail)
{
    capture();
    toneIntoDeckOne(0.4f);
    command(dj::ACTION_record, 0);
    renderSteps(5);
    inEngine([this] { engine->CloseMixers(); });
    EXPECT_FALSE(recording());
    const QStringList files = recordedFiles();
    ASSERT_EQ(files.size(), 1);
    // 44 + 2 bytes of header, then the five steps whole.
    EXPECT_EQ(QFileInfo(files[0]).size(), 46 + 5 * 4410 * 8);
}

}  // namespace
}  // namespace orvane::test::engine::recording

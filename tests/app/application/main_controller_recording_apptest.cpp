// A master recording from the started program: the main window's record
// switch, sent twice, leaves a WAV file in the recording folder; the dialog
// that asks what becomes of it compresses it into an Ogg file or, closed
// with Escape, keeps it. The output renders on a manual clock, so a
// recording holds what the test let play, however busy the machine.
#include "main_controller_test_support.h"

#include "app/base/app_settings.h"
#include "audio/engine/engine_controller.h"
#include "audio/engine/io/audio_mixer.h"
#include "audio/engine/io/recorder_stream.h"
#include "audio/engine/types/audio_record.h"
#include "support/scripted_modals.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtTest/QTest>

namespace orvane::test::controller {
namespace {

bool recorderRunning()
{
    dj::audio::BassControl* engine = dj::audio::BassControl::instance();
    bool running = false;
    EXPECT_TRUE(QMetaObject::invokeMethod(
        engine, [&] { running = engine->recorder().isThreadRunning(); }, Qt::BlockingQueuedConnection));
    return running;
}

bool waitForRecorder(bool running)
{
    QDeadlineTimer deadline(120000);
    while (recorderRunning() != running) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}

bool waitFor(const std::function<bool()>& condition)
{
    QDeadlineTimer deadline(120000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}

const char* const kDialog = "dj::audio::Encoding_options";

class Recording : public NoSoundOutputTest {
protected:
    // Lets half a second of audio play on the master output, once every
    // frame of it has been rendered (and so taken by the recorder).
    void playHalfASecond()
    {
        dj::audio::BassControl* engine = dj::audio::BassControl::instance();
        int rate = 0;
        ASSERT_TRUE(QMetaObject::invokeMethod(
            engine,
            [&] {
                if (const dj::audio::AudioMixer* master = engine->recorder().mixer())
                    rate = master->rate();
            },
            Qt::BlockingQueuedConnection));
        ASSERT_GT(rate, 0) << "no master output";
        grantOutput(500, rate);
    }
    // Records half a second of audio from the main window's switch.
    void recordHalfASecond(dj::view::resizable_skin_view* window)
    {
        emit window->send_ui_action(dj::ACTION_record, 0, dj::control_value());
        ASSERT_TRUE(waitForRecorder(true));
        playHalfASecond();
        emit window->send_ui_action(dj::ACTION_record, 0, dj::control_value());
        ASSERT_TRUE(waitForRecorder(false));
    }
};

TEST_F(Recording, RecordTwiceFromTheMainWindowLeavesADecodableWav)
{
    // The end of the recording asks what becomes of it: kept.
    orvane::test::ScriptedModals dialog({orvane::test::ScriptedModals::clickButton(kDialog, QStringLiteral("Save"))});
    dj::view::resizable_skin_view* window = start();
    ASSERT_TRUE(window);
    const QDir folder(dj::global_settings.record.get().directory);
    ASSERT_TRUE(folder.exists());
    for (const QString& old : folder.entryList({QStringLiteral("*.wav")}, QDir::Files))
        QFile::remove(folder.absoluteFilePath(old));

    recordHalfASecond(window);
    ASSERT_TRUE(waitFor([&] { return dialog.done() == 1; }));

    const QStringList files = folder.entryList({QStringLiteral("*_0rec.wav")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                                            QStringLiteral("-i"), folder.absoluteFilePath(files[0]),
                                            QStringLiteral("-f"), QStringLiteral("f32le"), QStringLiteral("-")});
    ASSERT_TRUE(ffmpeg.waitForFinished(20000));
    EXPECT_EQ(ffmpeg.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
    // Half a second or more of stereo float.
    EXPECT_GE(ffmpeg.readAllStandardOutput().size(), 44100 * 8 / 2 * 9 / 10);
}

TEST_F(Recording, SaveCompressedReplacesTheWavsByAnOggAndEscapeKeepsThem)
{
    dj::view::resizable_skin_view* window = start();
    ASSERT_TRUE(window);
    const QDir folder(dj::global_settings.record.get().directory);
    ASSERT_TRUE(folder.exists());
    for (const QString& old : folder.entryList({QStringLiteral("*.wav"), QStringLiteral("*.ogg")}, QDir::Files))
        QFile::remove(folder.absoluteFilePath(old));
    QStringList recordPaths;
    QObject::connect(dj::audio::BassControl::instance(), &dj::audio::BassControl::send_audio_property_changed, window,
                     [&](dj::AUDIOEnum property, int, QVariant value) {
                         if (property == dj::AUDIO_record)
                             recordPaths << value.value<dj::AudioRecord>().path;
                     });
    int encodeStarts = 0;
    QObject::connect(window, &dj::view::GUIView::send_ui_action, window,
                     [&](dj::UIActionEnum action, int, dj::control_value) {
                         encodeStarts += action == dj::ACTION_encode_start ? 1 : 0;
                     });
    {
        orvane::test::ScriptedModals dialog(
            {orvane::test::ScriptedModals::clickButton(kDialog, QStringLiteral("Save Compressed"))});
        recordHalfASecond(window);
        ASSERT_TRUE(waitFor([&] { return dialog.done() == 1; }));
        ASSERT_TRUE(waitFor([&] { return !folder.entryList({QStringLiteral("*.ogg")}, QDir::Files).isEmpty(); }));
        ASSERT_TRUE(waitFor([&] { return folder.entryList({QStringLiteral("*.wav")}, QDir::Files).isEmpty(); }));
    }
    const QStringList oggs = folder.entryList({QStringLiteral("*.ogg")}, QDir::Files);
    ASSERT_EQ(oggs.size(), 1);
    EXPECT_TRUE(oggs[0].endsWith(QStringLiteral("_0rec.ogg"))) << oggs[0].toStdString();
    const QString ogg = folder.absoluteFilePath(oggs[0]);
    ASSERT_TRUE(waitFor([&] { return recordPaths.contains(ogg); }));
    EXPECT_EQ(encodeStarts, 1);
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffmpeg"), {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                                             QStringLiteral("-i"), ogg, QStringLiteral("-f"), QStringLiteral("f32le"),
                                             QStringLiteral("-")});
    ASSERT_TRUE(ffprobe.waitForFinished(20000));
    EXPECT_EQ(ffprobe.exitCode(), 0);
    EXPECT_GE(ffprobe.readAllStandardOutput().size(), 44100 * 8 / 2 * 9 / 10);

    // Escape keeps the next recording as it is, after saying where it is.
    {
        orvane::test::ScriptedModals dialog(
            {{kDialog, [](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); }},
             orvane::test::ScriptedModals::answerBox(QMessageBox::Ok)});
        recordHalfASecond(window);
        ASSERT_TRUE(waitFor([&] { return dialog.done() == 2; }));
        ASSERT_EQ(dialog.boxTexts().size(), 1);
        EXPECT_TRUE(dialog.boxTexts()[0].contains(QDir::toNativeSeparators(dj::global_settings.record.get().directory)))
            << dialog.boxTexts()[0].toStdString();
    }
    // The answer is sent, if at all, before the question's call returns,
    // which the wait for the answered box has seen.
    EXPECT_EQ(encodeStarts, 1) << "nothing is sent for a kept recording";
    EXPECT_EQ(folder.entryList({QStringLiteral("*.wav")}, QDir::Files).size(), 1);
    EXPECT_EQ(folder.entryList({QStringLiteral("*.ogg")}, QDir::Files), oggs);
}

}  // namespace
}  // namespace orvane::test::controller

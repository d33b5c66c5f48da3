// A master recording from the started program: the main window's record
// switch, sent twice, leaves a WAV file in the recording folder.
#include "main_controller_test_support.h"

#include "app/base/app_settings.h"
#include "audio/engine/engine_controller.h"
#include "audio/engine/io/recorder_stream.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtTest/QTest>

namespace orvane::test::controller {
namespace {

using Recording = ControllerTest;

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
    QDeadlineTimer deadline(20000);
    while (recorderRunning() != running) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}

TEST_F(Recording, RecordTwiceFromTheMainWindowLeavesADecodableWav)
{
    dj::view::resizable_skin_view* window = start();
    ASSERT_TRUE(window);
    const QDir folder(dj::global_settings.record.get().directory);
    ASSERT_TRUE(folder.exists());
    for (const QString& old : folder.entryList({QStringLiteral("*.wav")}, QDir::Files))
        QFile::remove(folder.absoluteFilePath(old));

    emit window->send_ui_action(dj::ACTION_record, 0, dj::control_value());
    ASSERT_TRUE(waitForRecorder(true));
    QTest::qWait(500);
    emit window->send_ui_action(dj::ACTION_record, 0, dj::control_value());
    ASSERT_TRUE(waitForRecorder(false));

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

}  // namespace
}  // namespace orvane::test::controller

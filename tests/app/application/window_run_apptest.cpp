// The end-to-end run of the program from its main window (tools/e2e), on the
// offscreen screen: a WAV dropped on deck 1, played, heard on the no-sound
// output, faded with the crossfader and the volume fader, the window closed
// through its quit question. The master output is paced by a manual clock
// set before the start-up opens it; the run grants the audio it needs in
// 100 ms steps. A failing step names itself.
#include "main_controller_test_support.h"

#include "e2e/window_run.h"
#include "platform/sound/output_clock.h"
#include "platform/sound/sound.h"
#include "support/test_environment.h"

#include <QtCore/QDir>
#include <QtCore/QTimer>

#include <memory>

namespace orvane::test::controller {
namespace {

using WindowRunTest = NoSoundOutputTest;

TEST_F(WindowRunTest, PlaysADroppedTrackFromTheWindowAndQuitsThroughTheQuestion)
{
    e2e::RunOptions options;
    options.folder = QDir(isolatedRoot()).filePath(QStringLiteral("home"));
    options.clock = clock;
    e2e::WindowRun run(options);

    dj::view::resizable_skin_view* window = start();
    ASSERT_TRUE(window);
    later([&] {
        if (!run.play(window))
            QCoreApplication::exit(2);
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(120000);
    const int code = QCoreApplication::exec();
    ASSERT_TRUE(run.failure().isEmpty()) << run.failure().toStdString() << "\n"
                                         << run.report().join(QLatin1Char('\n')).toStdString();
    controller.reset();  // the shut-down writes the settings
    EXPECT_TRUE(run.checkEnd(code, dj::settings_manager::settings_file_path()))
        << run.failure().toStdString() << "\n"
        << run.report().join(QLatin1Char('\n')).toStdString();
    for (const QString& line : run.report())
        std::printf("%s\n", qPrintable(line));
}

}  // namespace
}  // namespace orvane::test::controller

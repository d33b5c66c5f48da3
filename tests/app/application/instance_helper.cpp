// The other instance in the two-process tests.
//
//   orvane_instance_helper run        runs the program; prints "ready" once it
//                                     is up and "message:<text>" for every
//                                     message; the message "quit" ends it with
//                                     0, "close" closes its main window and
//                                     answers the quit question with Ok
//   orvane_instance_helper exit <n>   runs the program and ends its event
//                                     loop with QCoreApplication::exit(n)
//   orvane_instance_helper send <t>   sends <t> to the running instance;
//                                     0 when it arrived, 3 when no instance
//                                     runs, 4 when it did not arrive
//   orvane_instance_helper edit <v>   runs the program, sets the master
//                                     volume to <v> (0..32767) through the
//                                     engine's command entry, queues a track
//                                     save in the library ("/music/queued.mp3")
//                                     and prints "ready"
//   orvane_instance_helper raise-at <step> <n>
//                                     runs the program and raises the signal
//                                     <n> when the start-up step whose splash
//                                     text begins with <step> begins
//   orvane_instance_helper slow-close runs the program, prints "ready" from its
//                                     event loop; once
//                                     its event loop ends it prints "closing"
//                                     and holds the shut-down for a minute
//   orvane_instance_helper record     runs the program and starts a master
//                                     recording through the engine's command
//                                     entry; prints "file:<path>" and
//                                     "recording" once its first file is open
//   orvane_instance_helper record-question
//                                     as record, then stops the recording
//                                     once its file holds a fifth of a second
//                                     and prints "question" once the question
//                                     about its files is open
#include "app/app_main.h"
#include "app/core/qt_generic_application.h"
#include "app/main_controller.h"
#include "audio/engine/engine_controller.h"
#include "audio/engine/pages/modal_answerer.h"
#include "audio/engine/types/audio_record.h"
#include "library/db/playlist_database.h"

#include <QtCore/QFileInfo>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

namespace {

void say(const QString& line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

void closeMainWindow()
{
    auto* answerer = new orvane::test::ModalAnswerer();  // Ok is the question's default button
    answerer->setParent(QCoreApplication::instance());
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("resizable_skin"))
            window->close();
    }
}

int runProgram(int& argc, char** argv)
{
    return dj::main::run(argc, argv, [](QtGenericApplication& app) {
        QObject::connect(&app, &dj::SingleApplication::messageReceived, &app, [](const QString& message) {
            say(QStringLiteral("message:") + message);
            if (message == QLatin1String("quit"))
                QCoreApplication::exit(0);
            else if (message == QLatin1String("close"))
                closeMainWindow();
        });
        say(QStringLiteral("ready"));
    });
}

int exitWith(int& argc, char** argv, int code)
{
    return dj::main::run(argc, argv, [code](QtGenericApplication& app) {
        QTimer::singleShot(0, &app, [code] { QCoreApplication::exit(code); });
    });
}

int editAndWait(int& argc, char** argv, double volume)
{
    return dj::main::run(argc, argv, [volume](QtGenericApplication&) {
        dj::audio::BassControl* engine = dj::audio::BassControl::instance();
        dj::control_value value;
        value.kind = dj::VALUE_set;
        value.value = volume;
        QMetaObject::invokeMethod(
            engine, [engine, value] { engine->received_ui_action(dj::ACTION_master_volume, 0, value); },
            Qt::BlockingQueuedConnection);
        auto track = dj::dbase::TrackPtr::create(false);
        track->setColumn(dj::dbase::COLUMN_absolute_path, QStringLiteral("/music/queued.mp3"));
        dj::dbase::HPlaylistDatabase::getInstance()->UpdateTracksToSave({track});
        say(QStringLiteral("ready"));
    });
}

int raiseAt(int& argc, char** argv, const QString& step, int number)
{
    dj::main::MainController::setStepObserver([step, number, raised = false](const QString& text) mutable {
        if (!raised && text.startsWith(step)) {
            raised = true;
            std::raise(number);
        }
    });
    return dj::main::run(argc, argv, [](QtGenericApplication&) { say(QStringLiteral("ready")); });
}

int slowClose(int& argc, char** argv)
{
    return dj::main::run(argc, argv, [](QtGenericApplication& app) {
        QObject::connect(&app, &QCoreApplication::aboutToQuit, [] {
            say(QStringLiteral("closing"));
            QThread::sleep(60);
        });
        // Ready once the event loop runs: a signal before it would skip the
        // loop, and with it the held shut-down.
        QTimer::singleShot(0, &app, [] { say(QStringLiteral("ready")); });
    });
}

// The engine's record switch: starts or stops the master recording.
void switchRecording()
{
    dj::audio::BassControl* engine = dj::audio::BassControl::instance();
    QMetaObject::invokeMethod(
        engine, [engine] { engine->received_ui_action(dj::ACTION_record, 0, dj::control_value()); },
        Qt::QueuedConnection);
}

// Calls `done` once `condition` holds, looking every 20 ms.
void whenTrue(std::function<bool()> condition, std::function<void()> done)
{
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, timer, [timer, condition = std::move(condition), done = std::move(done)] {
        if (!condition())
            return;
        timer->stop();
        timer->deleteLater();
        done();
    });
    timer->start(20);
}

// A fifth of a second of stereo float at 48 kHz after the header.
constexpr qint64 kStopBytes = 46 + 48000 * 8 / 5;

int record(int& argc, char** argv, bool ask)
{
    return dj::main::run(argc, argv, [ask](QtGenericApplication& app) {
        QObject::connect(dj::audio::BassControl::instance(), &dj::audio::BassControl::send_audio_property_changed, &app,
                         [ask, told = false](dj::AUDIOEnum property, int, const QVariant& value) mutable {
                             const auto state = value.value<dj::AudioRecord>();
                             if (property != dj::AUDIO_record || told || state.path.isEmpty() || !state.recording)
                                 return;
                             told = true;
                             say(QStringLiteral("file:") + state.path);
                             say(QStringLiteral("recording"));
                             if (!ask)
                                 return;
                             whenTrue([path = state.path] { return QFileInfo(path).size() >= kStopBytes; },
                                      switchRecording);
                             whenTrue(
                                 [] {
                                     QWidget* modal = QApplication::activeModalWidget();
                                     return modal && modal->inherits("dj::audio::Encoding_options");
                                 },
                                 [] { say(QStringLiteral("question")); });
                         });
        switchRecording();
    });
}

int sendText(int& argc, char** argv, const QString& text)
{
    QtGenericApplication app(argc, argv, true);
    if (!app.isRunning())
        return 3;
    return app.sendMessage(text, 5000) ? 0 : 4;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "run") == 0)
        return runProgram(argc, argv);
    if (argc >= 3 && std::strcmp(argv[1], "exit") == 0)
        return exitWith(argc, argv, std::stoi(argv[2]));
    if (argc >= 3 && std::strcmp(argv[1], "send") == 0)
        return sendText(argc, argv, QString::fromUtf8(argv[2]));
    if (argc >= 3 && std::strcmp(argv[1], "edit") == 0)
        return editAndWait(argc, argv, std::stod(argv[2]));
    if (argc >= 4 && std::strcmp(argv[1], "raise-at") == 0)
        return raiseAt(argc, argv, QString::fromUtf8(argv[2]), std::stoi(argv[3]));
    if (argc >= 2 && std::strcmp(argv[1], "slow-close") == 0)
        return slowClose(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "record") == 0)
        return record(argc, argv, false);
    if (argc >= 2 && std::strcmp(argv[1], "record-question") == 0)
        return record(argc, argv, true);
    std::fputs("usage: orvane_instance_helper run | exit <n> | send <text> | edit <volume> | raise-at <step> <n> | "
               "slow-close | record | record-question\n",
               stderr);
    return 2;
}

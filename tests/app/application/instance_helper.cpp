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
#include "app/app_main.h"
#include "app/core/qt_generic_application.h"
#include "audio/engine/pages/modal_answerer.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <cstdio>
#include <cstring>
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
    std::fputs("usage: orvane_instance_helper run | exit <n> | send <text>\n", stderr);
    return 2;
}

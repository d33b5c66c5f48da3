#include "app/app_main.h"

#include "app/base/folders.h"
#include "app/base/settings_manager.h"
#include "app/core/dark_theme.h"
#include "app/core/gui_services.h"
#include "app/core/qt_generic_application.h"
#include "app/core/splash_screen.h"
#include "app/core/startup_resources.h"
#include "app/main_controller.h"
#include "app/signal_shutdown.h"
#include "library/models/browser_model.h"
#include "online/login/chromium_setup.h"
#include "platform/sound/sound_hw.h"

#include <QtCore/QDateTime>
#include <QtCore/QDebug>
#include <QtCore/QFileInfo>
#include <QtCore/QLockFile>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTranslator>
#include <QtGui/QPixmap>
#include <QtWidgets/QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace dj::main {

namespace {

const QString kProduct = QStringLiteral(ORVANE_PRODUCT_NAME);

void sayOnStandardError(const QString& text)
{
    std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

// On standard error and in a box.
void tell(const QString& text)
{
    sayOnStandardError(text);
    show_warning(text);
}

QString noDisplayText(const QString& why)
{
    return kProduct + QStringLiteral(" needs a graphical display (an X11 or Wayland desktop session), and none could "
                                     "be opened: ")
        + why + QStringLiteral(".\nStart it from a desktop session.");
}

// Why no display can be opened, judged from the environment before Qt
// tries; empty when one may be. Platforms other than X11 and Wayland (for
// example "offscreen") need none.
QString missingDisplay(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0)
            return QString();
    }
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    const QStringList platforms = qEnvironmentVariable("QT_QPA_PLATFORM").split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (platforms.isEmpty())
        return x11 || wayland ? QString() : QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set");
    for (const QString& platform : platforms) {
        const QString name = platform.section(QLatin1Char(':'), 0, 0);
        if (name == QLatin1String("xcb") ? x11 : name == QLatin1String("wayland") ? wayland : true)
            return QString();
    }
    return QStringLiteral("the platform \"%1\" has no display to connect to (DISPLAY or WAYLAND_DISPLAY is not set)")
        .arg(platforms.join(QLatin1Char(';')));
}

// While the application object is made: a fatal message there means the
// windowing system could not be opened; it ends the program with a clear
// text instead of an abort.
QtMessageHandler g_previousHandler = nullptr;

void startupMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg) {
        sayOnStandardError(message);
        sayOnStandardError(noDisplayText(QStringLiteral("the windowing system could not be opened")));
        std::_Exit(1);
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
    else
        sayOnStandardError(qFormatLogMessage(type, context, message));
}

std::unique_ptr<QtGenericApplication> makeApplication(int& argc, char** argv)
{
    g_previousHandler = qInstallMessageHandler(startupMessageHandler);
    // The SoundCloud login window's Chromium view needs OpenGL contexts
    // shared between windows, set before the application exists; the shared
    // context itself is made when the login window first needs it.
    dj::online::deferSharedOpenGLContext();
    auto app = std::make_unique<QtGenericApplication>(argc, argv, true);
    qInstallMessageHandler(g_previousHandler);
    return app;
}

// The lock beside the settings file: two processes never use one settings
// file, even when they do not meet as instances (other runtime folders).
// False when another live process holds it (the user was told).
bool lockSettingsFile(QLockFile& lock)
{
    lock.setStaleLockTime(0);  // stale only when its process has ended
    if (lock.tryLock(0))
        return true;
    if (lock.error() != QLockFile::LockFailedError) {
        qDebug() << "The settings lock" << lock.fileName() << "could not be made; going on without it";
        return true;
    }
    qint64 pid = 0;
    QString host;
    QString application;
    lock.getLockInfo(&pid, &host, &application);
    tell(kProduct + QStringLiteral(" is already running with the settings in %1 (process %2 on %3), but it does not "
                                   "answer as an instance of this session.\nClose it and start the program again.")
                        .arg(QFileInfo(lock.fileName()).absolutePath(), QString::number(pid), host));
    return false;
}

} // namespace

int run(int& argc, char** argv, const std::function<void(QtGenericApplication&)>& started)
{
    std::srand(unsigned(QDateTime::currentMSecsSinceEpoch() & 0xFFFF));
    // Debug lines are for developers; QT_LOGGING_RULES="*.debug=true" brings
    // them back (the variable takes precedence over this rule).
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));

    const QString noDisplay = missingDisplay(argc, argv);
    if (!noDisplay.isEmpty()) {
        sayOnStandardError(noDisplayText(noDisplay));
        return 1;
    }
    install_settings_window();
    install_message_boxes();
    // Until this process knows it is the only instance, nothing may write,
    // rename or keep aside the settings file, nor show a box about it.
    settings_manager::set_read_only(true);
    auto app = makeApplication(argc, argv);
    if (app->isRunning()) {
        if (app->sendMessage(QString(), 5000))
            return 0;
        // A first instance that ends while the message goes over leaves its
        // place to this one; one that is alive but does not answer keeps it.
        if (!app->takeOver()) {
            tell(kProduct + QStringLiteral(" is already running but does not answer.\nWait for it, or end it, and "
                                           "start the program again."));
            return 1;
        }
    }
    QLockFile settingsLock(settings_manager::settings_file_path() + QStringLiteral(".lock"));
    if (!lockSettingsFile(settingsLock))
        return 1;
    // From here on the program ends in order when the session or a terminal
    // ends it (the handlers stay until the process ends).
    auto signalShutdown = std::make_unique<SignalShutdown>();
    settings_manager::set_read_only(false);
    app->watchDeviceList();
    apply_dark_theme();
    for (const std::string& line : snd::describeDevices())
        qDebug().noquote() << QString::fromStdString(line);

    const QString suffix =
        settings_manager::instance()->get_property(SETTINGS_general, QStringLiteral("lang-file-sufix"));
    QTranslator translator;
    if (load_translation(translator, suffix, get_application_directory() + QStringLiteral("/locale")))
        QCoreApplication::installTranslator(&translator);

    add_plugin_folder(QCoreApplication::applicationDirPath());

    QCoreApplication::setApplicationVersion(MainController::version());
    register_application_fonts(get_application_directory() + QStringLiteral("/font"));
    // The library's models have no widgets: their notices come here.
    dj::dbase::BrowserModel::setNotImplementedNotice([](const QString& text) {
        QMessageBox box(QMessageBox::Information, QCoreApplication::applicationName(), text);
        box.exec();
    });

    auto* splash = new dj::common::SplashScreen(nullptr, QPixmap(QStringLiteral(":/main/res/splashscreen.png")));
    splash->show();
    QCoreApplication::processEvents();

    auto* controller = new MainController(splash, nullptr);
    QObject::connect(signalShutdown.get(), &SignalShutdown::shutdownRequested, controller,
                     &MainController::requestShutdown);
    int code = 0;
    if (!SignalShutdown::receivedSignal() && controller->show()) {
        if (started)
            started(*app);
        QApplication::setEffectEnabled(Qt::UI_FadeMenu, true);
        // A signal that came before the loop runs: the close that answers
        // it (again, when its byte was already read) has no loop to end.
        if (SignalShutdown::receivedSignal())
            controller->requestShutdown();
        else
            code = app->exec();
    }
    delete controller;
    delete splash;
    signalShutdown.reset();
    app.reset();
    return SignalShutdown::exitCode(code);
}

} // namespace dj::main

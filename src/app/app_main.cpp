#include "app/app_main.h"

#include "app/base/folders.h"
#include "app/base/settings_manager.h"
#include "app/core/dark_theme.h"
#include "app/core/gui_services.h"
#include "app/core/qt_generic_application.h"
#include "app/core/splash_screen.h"
#include "app/core/startup_resources.h"
#include "app/main_controller.h"
#include "platform/sound/sound_hw.h"

#include <QtCore/QDateTime>
#include <QtCore/QDebug>
#include <QtCore/QTranslator>
#include <QtGui/QPixmap>

#include <cstdlib>
#include <memory>

namespace dj::main {

int run(int& argc, char** argv, const std::function<void(QtGenericApplication&)>& started)
{
    std::srand(unsigned(QDateTime::currentMSecsSinceEpoch() & 0xFFFF));

    install_settings_window();
    install_message_boxes();
    // Until this process knows it is the only instance, nothing may write,
    // rename or keep aside the settings file, nor show a box about it.
    settings_manager::set_read_only(true);
    auto app = std::make_unique<QtGenericApplication>(argc, argv, true);
    // A first instance that ends while the message goes over leaves its
    // place to this one.
    if (app->isRunning() && (app->sendMessage(QString(), 5000) || !app->takeOver()))
        return 0;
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

    auto* splash = new dj::common::SplashScreen(nullptr, QPixmap(QStringLiteral(":/main/res/splashscreen.png")));
    splash->show();
    QCoreApplication::processEvents();

    auto* controller = new MainController(splash, nullptr);
    int code = 0;
    if (controller->show()) {
        if (started)
            started(*app);
        QApplication::setEffectEnabled(Qt::UI_FadeMenu, true);
        code = app->exec();
    }
    delete controller;
    delete splash;
    app.reset();
    return code;
}

} // namespace dj::main

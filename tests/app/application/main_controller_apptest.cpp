// The start-up creates the audio engine, puts up the empty main window and
// hands it the role of the activation window; the shut-down releases the
// engine, takes both back and writes the settings.
#include "app/main_controller.h"

#include "app/base/settings_manager.h"
#include "app/application/generic_application.h"
#include "app/core/splash_screen.h"
#include "audio/engine/engine_controller.h"
#include "ui/skin/resizable_skin_view.h"

#include <QtCore/QFile>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace {

using orvane::test::app;

TEST(MainController, ShowFinishesTheSplashOnTheMainWindowAndShutDownWritesTheSettings)
{
    // Removes any earlier settings file, so the checks after the shut-down read only what this run
    // wrote.
    QFile::remove(dj::settings_manager::settings_file_path());
    auto splash = std::make_unique<dj::common::SplashScreen>(
        nullptr, QPixmap(QStringLiteral(":/main/res/splashscreen.png")));
    // A null pixmap means the splash resource failed to load, which would make every later splash
    // check meaningless.
    ASSERT_FALSE(splash->pixmap().isNull());
    EXPECT_EQ(splash->pixmap().size(), QSize(400, 300));
    splash->show();

    // The controller takes the splash so that show() can finish it on the main window; after
    // show() returns true, the splash must be hidden.
    auto controller = std::make_unique<dj::main::MainController>(splash.get(), nullptr);
    ASSERT_TRUE(controller->show());
    // A QPointer becomes null once the window is deleted, which lets the check after the shut-down
    // prove the window is gone.
    QPointer<QWidget> window = controller->main_window();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->objectName(), QStringLiteral("resizable_skin"));
    EXPECT_TRUE(window->isWindow());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(splash->isVisible());
    EXPECT_EQ(app()->activationWindow(), window.data());
    QPointer<dj::audio::BassControl> engine = dj::audio::BassControl::instance();
    EXPECT_TRUE(engine->isRunning()) << "the engine thread runs from the start-up";

    // This change exists only in memory until the shut-down, so finding it in the file proves the
    // shut-down wrote the settings.
    dj::settings_manager::instance()->set_property(dj::SETTINGS_general, QStringLiteral("resolution"),
                                                   QStringLiteral("1280*800"));
    // Destroying the controller runs the shut-down: it releases the engine, clears the activation
    // window and writes the settings file.
    controller.reset();
    EXPECT_FALSE(window);
    EXPECT_FALSE(engine) << "released at the shut-down";
    EXPECT_EQ(app()->activationWindow(), nullptr);
    QFile settings(dj::settings_manager::settings_file_path());
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QByteArray text = settings.readAll();
    EXPECT_TRUE(text.contains("<resolution>1280*800</resolution>"));
    EXPECT_TRUE(text.contains("<master-volume>1</master-volume>")) << text.toStdString();
    EXPECT_TRUE(text.contains("<headphone-volume>1</headphone-volume>"));
}

TEST(MainController, SplashMessagesCarryTheVersionLine)
{
    dj::common::SplashScreen splash(nullptr, QPixmap(QStringLiteral(":/main/res/splashscreen.png")));
    dj::main::MainController controller(&splash, nullptr);
    // The splash text is the version line, a space and a line break, then the message.
    controller.showSplashMessage(QStringLiteral("Loading settings..."));
    EXPECT_EQ(splash.message(), QStringLiteral("Version: 2.0.99 build 4563 \nLoading settings..."));
}

} // namespace

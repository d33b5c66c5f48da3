#include "app/main_controller.h"

#include "app/base/settings_manager.h"
#include "app/core/single_application.h"
#include "app/core/splash_screen.h"
#include "audio/engine/engine_controller.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QWidget>

namespace dj::main {

namespace {

constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 800;

dj::SingleApplication* singleApplication()
{
    return qobject_cast<dj::SingleApplication*>(QCoreApplication::instance());
}

} // namespace

MainController::MainController(dj::common::SplashScreen* splash, QWidget* parent)
    : QThread(parent)
    , m_splash(splash)
{
}

MainController::~MainController()
{
    dj::audio::BassControl::release();
    delete m_mainWindow.data();
    if (dj::SingleApplication* app = singleApplication())
        app->setActivationWindow(nullptr, true);
    settings_manager::release();
}

QString MainController::version()
{
    return QStringLiteral(ORVANE_VERSION_STRING);
}

QWidget* MainController::main_window() const
{
    return m_mainWindow;
}

void MainController::showSplashMessage(const QString& message)
{
    if (!m_splash)
        return;
    m_splash->showMessage(QStringLiteral("Version: %1 \n").arg(version()) + message,
                          Qt::AlignLeft | Qt::AlignBottom, Qt::white);
    QCoreApplication::processEvents();
}

bool MainController::show()
{
    showSplashMessage(QStringLiteral("Creating audio engine..."));
    dj::audio::BassControl::instance();
    showSplashMessage(QStringLiteral("Loading UI..."));
    auto* window = new QWidget(nullptr);
    window->setObjectName(QStringLiteral("resizable_skin"));
    window->setWindowTitle(QStringLiteral(ORVANE_PRODUCT_NAME));
    window->setStyleSheet(QStringLiteral("QWidget#resizable_skin{background:#000000;}"));
    m_mainWindow = window;
    // The window is shown before the splash is finished on it: finishing
    // waits until the window is on screen.
    placeWindow();
    if (m_splash)
        m_splash->finish(window);
    if (dj::SingleApplication* app = singleApplication())
        app->setActivationWindow(window, true);
    dj::audio::BassControl::instance()->init();
    return true;
}

// Centred on the primary screen's available area, at most its size.
void MainController::placeWindow()
{
    QRect area(0, 0, kWindowWidth, kWindowHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    m_mainWindow->resize(qMin(kWindowWidth, area.width()), qMin(kWindowHeight, area.height()));
    QRect frame = m_mainWindow->frameGeometry();
    frame.moveCenter(area.center());
    m_mainWindow->move(frame.topLeft());
    m_mainWindow->show();
}

} // namespace dj::main

#pragma once
// The application controller: main() creates it with the splash screen,
// calls show() (the start-up), runs the event loop and deletes it (the
// shut-down). The start-up so far creates the audio engine, puts up the empty
// main window "resizable_skin" and asks the engine to open its outputs; the
// subsystems join it as they are built.
#include <QtCore/QPointer>
#include <QtCore/QThread>

class QWidget;

namespace dj::common {
class SplashScreen;
}

namespace dj::main {

class MainController : public QThread {
    Q_OBJECT
public:
    MainController(dj::common::SplashScreen* splash, QWidget* parent);
    // The shut-down: releases the audio engine (it stores its volumes),
    // deletes the main window, clears the activation window and releases the
    // settings store, which writes the settings file.
    ~MainController() override;

    // The start-up: shows the main window, finishes the splash on it and
    // makes it the window a second start brings to the front. True.
    bool show();

    // Shows "Version: <version> \n" + `message` on the splash.
    void showSplashMessage(const QString& message);

    QWidget* main_window() const;

    static QString version();

private:
    void placeWindow();

    QPointer<QWidget> m_mainWindow;
    dj::common::SplashScreen* m_splash;
};

} // namespace dj::main
